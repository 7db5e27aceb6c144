#include "core/parameter_record.h"

#include "core/demo_context.h"
#include "core/float_operator.h"
#include "core/stream_reader.h"
#include "scalar/animation_operator.h"

namespace qf {

uint8_t readParameterMode(LoadContext& in) { return in.readByte("a parameter's mode byte"); }

void readAnimatedComponents(LoadContext& in, std::initializer_list<Operator*> targets) {
    readAnimatedComponents(in, targets.begin(), static_cast<int>(targets.size()));
}

void readAnimatedComponents(LoadContext& in, Operator* const* targets, int count) {
    // All components of one parameter share one time source.
    auto* timeSource = in.arena().make<FloatOperator>();
    DemoContext::instance().addTimeListener(timeSource);
    for (int i = 0; i < count; ++i) {
        auto* curve = in.arena().make<AnimationOperator>();
        curve->load(in);
        ++in.curveCount;
        targets[i]->connect(curve);
        curve->connect(timeSource);
    }
}

void linkScalarParameter(Operator* parameter, int32_t linkIndex, size_t offset,
                         const ItemTable& items) {
    if (linkIndex == -1) return;
    Operator* source = items.resolve(linkIndex, offset, "a linked parameter");
    if (!asScalar(source)) {
        throw StreamError(offset, "a linked parameter names item " + std::to_string(linkIndex) +
                                      ", which is not a scalar operator");
    }
    items.connectChecked(parameter, source, offset, "a linked parameter");
}

}  // namespace qf
