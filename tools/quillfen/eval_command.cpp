// quillfen eval: one item's result at a demo time, computed as a frame would compute it.

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "array/array_operator.h"
#include "commands.h"
#include "core/demo_context.h"
#include "core/float_operator.h"
#include "core/operator_schema.h"
#include "loaded_stream.h"
#include "playback/timeline_clip.h"

namespace qf::cli {

namespace {

// Non-finite floats have no JSON form; they are printed as strings.
nlohmann::json number(float v) {
    if (std::isfinite(v)) return v;
    return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
}

}  // namespace

int runEval(const EvalOptions& options) {
    const StreamSource source = openStream(options.stream);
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
    nlohmann::json result = {{"item", options.item},
                             {"class", spec->name},
                             {"family", familyName(spec->family)},
                             {"time", options.time}};
    if (FloatOperator* scalar = asScalar(op)) {
        const float value = scalar->getValue();
        result["value"] = number(value);
        if (options.json)
            std::printf("%s\n", result.dump().c_str());
        else
            std::printf("item %d (%s) at %g s: %.9g\n", options.item, spec->name, options.time,
                        value);
        return 0;
    }
    if (auto* array = dynamic_cast<ArrayOperator*>(op)) {
        if (array->isDirty()) array->process();
        const FloatArray& values = array->getArray();
        nlohmann::json elements = nlohmann::json::array();
        for (int32_t i = 0; i < values.count(); ++i) elements.push_back(number(values[i]));
        result["count"] = values.count();
        result["elements"] = elements;
        if (options.json) {
            std::printf("%s\n", result.dump().c_str());
        } else {
            std::printf("item %d (%s) at %g s: %d elements\n", options.item, spec->name,
                        options.time, values.count());
            for (int32_t i = 0; i < values.count(); ++i) std::printf("  [%d] %.9g\n", i, values[i]);
        }
        return 0;
    }
    throw CommandError(source.label + ": item " + std::to_string(options.item) + " is a " +
                       spec->name + " (" + familyName(spec->family) +
                       "); eval prints scalars and arrays only for now");
}

}  // namespace qf::cli
