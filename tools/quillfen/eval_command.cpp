// quillfen eval: one item's result at a demo time, computed as a frame would compute it.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>

#include "commands.h"
#include "core/demo_context.h"
#include "core/graph_loader.h"
#include "core/operator_schema.h"
#include "core/timeline_clip.h"
#include "eval_printers.h"
#include "frame_range.h"
#include "gl_errors.h"
#include "option_checks.h"
#include "option_groups.h"
#include "platform/setup_choices.h"
#include "playback/frame_loop.h"
#include "playback/show_session.h"
#include "session_options.h"
#include "shell_completion.h"
#include "standard_streams.h"
#include "stream_source.h"

namespace qf::cli {

nlohmann::json jsonNumber(float v) {
    if (std::isfinite(v)) return v;
    return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
}

namespace {

// The item's class, from the stream read without computing anything, so that options that do
// not fit it are refused before the precalculation.
const ClassSchema& classOfItem(const StreamSource& source, const Graph& graph, int item) {
    const Operator* op = graph.item(item);
    if (!op) {
        throw CommandError(source.label + ": there is no item " + std::to_string(item) +
                           "; the items are 1 to " + std::to_string(graph.nodeCount()));
    }
    return *findClass(op->getType());
}

std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

void checkOptionsFit(const EvalOptions& options, const ClassSchema& schema) {
    const std::string what = "item " + std::to_string(options.item) + " is a " +
                             familyName(schema.family) + " (" + schema.name + ")";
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

int runEval(const EvalOptions& options) {
    if (!options.out.empty()) refuseOutputOverInput(options.out, {options.stream}, "--out");
    const StreamSource source = openStream(options.stream);
    if (!options.out.empty()) refuseOutputOverInput(options.out, source.files, "--out");
    // The player's defaults unless the display options say otherwise: the bindings then give
    // the show what a viewer with these settings would get.
    const SessionOptions opening = sessionOptions(source, options.display);
    const DisplaySettings& settings = opening.settings;
    const Resolution screen{settings.width, settings.height};
    // Read once here: a CPU item is precalculated from this read; a render item needs the
    // drawing families and a context, and is opened afresh as the player opens a show.
    std::optional<GraphLoader> reader;
    try {
        reader.emplace(source.bytes, settings);
        reader->readStream();
    } catch (const StreamError& e) {
        throw CommandError(source.label + ": " + e.what());
    }
    const ClassSchema& itemClass = classOfItem(source, reader->graph(), options.item);
    checkOptionsFit(options, itemClass);

    std::optional<ShowSession> session;
    std::unique_ptr<Graph> cpuGraph;
    Graph* graph = nullptr;
    if (itemClass.family == Family::Render) {
        reader.reset();  // its graph goes before the session's is loaded
        refuseFramesBeyondMemory(opening, 1);
        session.emplace(opening);
        try {
            openSession(*session);
        } catch (const std::bad_alloc&) {
            throwOutOfMemory(opening.settings);
        }
        graph = &session->graph();
        throwOnGlErrors("the show's precalculation", graph);
    } else {
        try {
            reader->precalculate();
        } catch (const StreamError& e) {
            throw CommandError(source.label + ": " + e.what());
        }
        cpuGraph = reader->release();
        graph = cpuGraph.get();
    }
    Operator* op = graph->item(options.item);

    // As the frame loop does: the position truncated to whole milliseconds, every time
    // listener gets that demo time, then each active clip sets its local time, in track order.
    const float time = demoTimeOfMs(truncateToMs(musicPositionOf(options.time)));
    DemoContext& context = graph->context;
    context.setTime(time);
    for (const TimelineClip* clip : activeClips(context.timeline(), time)) {
        clip->apply(time);
    }

    const ClassSchema* schema = findClass(op->getType());
    char label[160];
    std::snprintf(label, sizeof label, "item %d (%s) at %g s", options.item, schema->name,
                  options.time);
    EvalRequest request{options,
                        label,
                        {{"item", options.item},
                         {"class", schema->name},
                         {"family", familyName(schema->family)},
                         {"time", options.time}},
                        {screen.width, screen.height},
                        // With the result on standard output, what is said of it goes beside.
                        isStandardStream(options.out) ? stderr : stdout,
                        graph};
    try {
        for (auto print :
             {printScalar, printArray, printBitmap, printMesh, printSpline, printRender})
            if (print(op, request)) return 0;
    } catch (const std::bad_alloc&) {
        if (session) throwOutOfMemory(opening.settings);
        throw;
    }
    throw CommandError(source.label + ": item " + std::to_string(options.item) + " is a " +
                       schema->name + " (" + familyName(schema->family) +
                       "); eval cannot show this family yet");
}

RunCommand addEval(CLI::App& command) {
    auto options = std::make_shared<EvalOptions>();
    addStreamArgument(command, options->stream);
    command.add_option("--item", options->item, "item number of the node (1 = first node)")
        ->required()
        ->check(itemNumber());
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
    return [options] { return runEval(*options); };
}

const CommandEntry registered{
    "eval", "Load and precalculate a stream, set a demo time and print one item's result", addEval};

}  // namespace

}  // namespace qf::cli
