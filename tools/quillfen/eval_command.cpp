// quillfen eval: one item's result at a demo time, as the player has it in the frame at that
// time: the show opened and brought there as render brings a late start, its music fed.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>

#include "commands.h"
#include "core/graph_loader.h"
#include "core/operator_schema.h"
#include "eval_printers.h"
#include "frame_range.h"
#include "gl_errors.h"
#include "history_reach.h"
#include "node_names.h"
#include "option_checks.h"
#include "option_groups.h"
#include "playback/frame_loop.h"
#include "playback/show_session.h"
#include "render/render_operator.h"
#include "session_options.h"
#include "shell_completion.h"
#include "standard_streams.h"
#include "stream_source.h"
#include "usage.h"

namespace qf::cli {

nlohmann::json jsonNumber(float v) {
    if (std::isfinite(v)) return v;
    return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
}

namespace {

// The item asked for, by number or by name, checked against the stream read without computing
// anything.
int32_t itemAskedFor(const EvalOptions& options, const StreamSource& source, const Graph& graph,
                     const NodeNames& names) {
    const int32_t item = options.node.empty() ? options.item : names.item(options.node);
    if (!graph.item(item)) {
        throw CommandError(source.label + ": there is no item " + std::to_string(item) +
                           "; the items are 1 to " + std::to_string(graph.nodeCount()));
    }
    return item;
}

std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

void checkOptionsFit(const EvalOptions& options, int32_t item, const ClassSchema& schema) {
    const std::string what = "item " + std::to_string(item) + " is a " + familyName(schema.family) +
                             " (" + schema.name + ")";
    if (schema.family == Family::Scene)
        throw CommandError(what + "; eval cannot show this family yet");
    if (!options.samples.empty() && schema.family != Family::Spline)
        throw CommandError("--t samples splines; " + what);
    if (options.out.empty()) return;
    const bool picture = schema.family == Family::Bitmap || schema.family == Family::Render;
    // Standard output takes whichever the item writes.
    const bool toStdout = isStandardStream(options.out);
    const std::string ext = toStdout ? (picture ? ".png" : ".obj") : lowerExtension(options.out);
    if (picture && ext != ".png")
        throw CommandError("--out " + options.out + ": " + what + ", written as a .png");
    if (schema.family == Family::Mesh && ext != ".obj")
        throw CommandError("--out " + options.out + ": " + what + ", written as an .obj");
    if (!picture && schema.family != Family::Mesh)
        throw CommandError("--out writes bitmaps and render items (.png) and meshes (.obj); " +
                           what + ", whose result eval prints");
    const std::filesystem::path folder = std::filesystem::path(options.out).parent_path();
    if (!toStdout && !folder.empty() && !std::filesystem::is_directory(folder))
        throw CommandError("--out " + options.out + ": cannot write: the folder " +
                           folder.string() + " does not exist");
}

struct Item {
    int32_t number;
    const ClassSchema* schema;
    std::string name;  // empty when it has none
};

// The item and its class, from the stream read once without computing anything, so that
// options that do not fit it are refused before the precalculation. The read goes before the
// show is opened for drawing.
Item checkedItem(const EvalOptions& options, const StreamSource& source) {
    try {
        GraphLoader reader(source.bytes, sessionOptions(source, options.display).settings);
        reader.readStream();
        const NodeNames names(source);
        const int32_t item = itemAskedFor(options, source, reader.graph(), names);
        const ClassSchema* schema = findClass(reader.graph().item(item)->getType());
        checkOptionsFit(options, item, *schema);
        return {item, schema, names.of(item)};
    } catch (const StreamError& e) {
        throw CommandError(source.label + ": " + e.what());
    }
}

std::optional<std::filesystem::path> musicOf(const EvalOptions& options) {
    if (options.noAudio) return std::nullopt;
    return std::filesystem::path(options.music);
}

// Brings the show to just before the frame at `frame`, as render brings a late start there:
// the frames before it that its histories reach, run unseen. A render item's frame is then
// drawn by its printer; a CPU item's frame sets the time and computes the histories the clips
// read, as drawing them would.
void runUpTo(ShowSession& session, const FrameRange& frame, Operator& op, bool drawn) {
    prepareFrameState();
    const Replay replay = framesToReplay(session.graph(), frame, {drawn, &op});
    runUnseen(session, frame, replay);
    if (!drawn) StateOnlyFrames(session.graph()).advance(session.feed(), frame.position(0));
}

int runEval(const EvalOptions& options) {
    const std::optional<std::filesystem::path> music = musicOf(options);
    std::vector<std::filesystem::path> inputs = {options.stream};
    if (music) inputs.push_back(*music);
    if (!options.out.empty()) refuseOutputOverInput(options.out, inputs, "--out");
    const StreamSource source = openStream(options.stream);
    inputs.insert(inputs.end(), source.files.begin(), source.files.end());
    if (!options.out.empty()) refuseOutputOverInput(options.out, inputs, "--out");
    const Item item = checkedItem(options, source);

    // Opened as render opens it: the player's defaults unless the display options say
    // otherwise, so the bindings give the show what a viewer with these settings would get.
    const SessionOptions opening = sessionOptions(source, options.display, music);
    refuseFramesBeyondMemory(opening, 1);
    ShowSession session(opening);
    try {
        openSession(session);
        throwOnGlErrors("the show's precalculation", &session.graph());
        refusePastTheEnd("--time", options.time,
                         showEndOf(session, options.noAudio ? std::string() : options.music));
        Operator* op = session.graph().item(item.number);
        const FrameRange frame = FrameRange::at(options.time, RangeOptions{}.fps);
        runUpTo(session, frame, *op, asRender(op) != nullptr);

        char label[160];
        std::snprintf(label, sizeof label, "item %d (%s) at %g s", item.number, item.schema->name,
                      options.time);
        EvalRequest request{options,
                            label,
                            {{"item", item.number},
                             {"class", item.schema->name},
                             {"family", familyName(item.schema->family)},
                             {"time", options.time}},
                            {session.settings().width, session.settings().height},
                            // With the result on standard output, what is said of it goes beside.
                            isStandardStream(options.out) ? stderr : stdout,
                            session,
                            frame.position(0)};
        if (!item.name.empty()) request.result["name"] = item.name;
        for (auto print :
             {printScalar, printArray, printBitmap, printMesh, printSpline, printRender})
            if (print(op, request)) return 0;
    } catch (const std::bad_alloc&) {
        throwOutOfMemory(opening.settings);
    }
    throw CommandError(source.label + ": item " + std::to_string(item.number) + " is a " +
                       item.schema->name + " (" + familyName(item.schema->family) +
                       "); eval cannot show this family yet");
}

RunCommand addEval(CLI::App& command) {
    auto options = std::make_shared<EvalOptions>();
    addStreamArgument(command, options->stream);
    auto* item =
        command.add_option("--item", options->item, "item number of the node (1 = first node)")
            ->check(itemNumber());
    command
        .add_option("--node", options->node,
                    "the node by name: a show source's, or the one `decompile` gives a stream's "
                    "node (`inspect --nodes` lists them)")
        ->excludes(item);
    command.add_option("--time", options->time, "demo time in seconds")
        ->capture_default_str()
        ->check(showTime());
    command.add_flag("--json", options->json, "print one JSON object");
    offerFiles(command.add_option("--out", options->out,
                                  "write the result to this file (bitmaps and render items: PNG, "
                                  "meshes: OBJ; - for standard output)"),
               {".png", ".obj"});
    command.add_option("--t", options->samples, "spline sampling A:B:N (N parameters from A to B)");
    addDisplayOptions(&command, options->display, false);
    addMusicOption(command, options->music);
    command
        .add_flag("--no-audio", options->noAudio,
                  "no music: the show's audio target stays unfed (without it, the music feeds "
                  "it as the player does)")
        ->excludes("--music");
    return [options] {
        if (options->item == 0 && options->node.empty())
            throw UsageError("eval needs --item N or --node NAME: the node to show");
        return runEval(*options);
    };
}

const CommandEntry registered{
    "eval", "Load and precalculate a stream, set a demo time and print one item's result", addEval};

}  // namespace

}  // namespace qf::cli
