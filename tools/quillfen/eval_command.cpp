// quillfen eval: one item's result at a demo time, computed as a frame would compute it.

#include <cmath>
#include <cstdio>

#include "commands.h"
#include "core/demo_context.h"
#include "core/operator_schema.h"
#include "eval_printers.h"
#include "loaded_stream.h"
#include "platform/gl_context.h"
#include "platform/setup_choices.h"
#include "playback/timeline_clip.h"
#include "render/drawing_families.h"

namespace qf::cli {

nlohmann::json jsonNumber(float v) {
    if (std::isfinite(v)) return v;
    return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
}

namespace {

// Whether the item draws with GL: a render operator needs a context before the graph is built.
bool drawsWithGl(const StreamSource& source, int item) {
    const auto graph = loadStream(source, /*precalculate=*/false);
    const Operator* op = graph->item(item);
    if (!op) return false;
    const ClassSpec* spec = findClass(op->getType());
    return spec && (spec->family == Family::Render || spec->family == Family::Scene);
}

}  // namespace

int runEval(const EvalOptions& options) {
    const StreamSource source = openStream(options.stream);
    Resolution screen{640, 480};
    if (!options.size.empty()) screen = parseSizeOption(options.size);
    std::unique_ptr<MainWindow> glContext;
    if (drawsWithGl(source, options.item)) {
        glContext = createHeadlessWindow(screen.width, screen.height);
        DemoContext::instance().setScreenSize(screen.width, screen.height);
        registerDrawingFamilies();
    }
    const auto graph = loadStream(source, /*precalculate=*/true);
    Operator* op = graph->item(options.item);
    if (!op) {
        throw CommandError(source.label + ": there is no item " + std::to_string(options.item) +
                           "; the items are 1 to " + std::to_string(graph->nodeCount()));
    }

    // As the frame loop does: every time listener gets the demo time, then each active clip
    // sets its local time, in track order.
    DemoContext& context = DemoContext::instance();
    context.setTime(options.time);
    for (const TimelineClip* clip : activeClips(context.timeline(), options.time)) {
        clip->apply(options.time);
    }

    const ClassSpec* spec = findClass(op->getType());
    char label[160];
    std::snprintf(label, sizeof label, "item %d (%s) at %g s", options.item, spec->name,
                  options.time);
    EvalRequest request{options,
                        label,
                        {{"item", options.item},
                         {"class", spec->name},
                         {"family", familyName(spec->family)},
                         {"time", options.time}},
                        {screen.width, screen.height}};
    for (auto print : {printScalar, printArray, printBitmap, printMesh, printSpline, printRender}) {
        if (print(op, request)) return 0;
    }
    throw CommandError(source.label + ": item " + std::to_string(options.item) + " is a " +
                       spec->name + " (" + familyName(spec->family) +
                       "); eval cannot show this family yet");
}

}  // namespace qf::cli
