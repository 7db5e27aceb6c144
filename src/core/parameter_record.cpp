/*
 * Turns the animated and linked forms of a parameter record into operator connections: curves are
 * built while the stream is read, whereas a link is only a number until linkScalarParameter looks
 * it up in an item table.
 */
#include "core/parameter_record.h"

#include "core/animation_operator.h"
#include "core/demo_context.h"
#include "core/float_operator.h"
#include "core/stream_reader.h"

namespace qf {

uint8_t readParameterMode(LoadContext& in) {
    return in.readByte("a parameter's mode byte");
}

void readAnimatedComponents(LoadContext& in, std::initializer_list<Operator*> targets) {
    readAnimatedComponents(in, targets.begin(), static_cast<int>(targets.size()));
}

void readAnimatedComponents(LoadContext& in, Operator* const* targets, int count) {
    // All components of one parameter share one time source.
    auto* timeSource = in.arena().make<FloatOperator>();
    in.context().addTimeListener(timeSource);
    for (int i = 0; i < count; ++i) {
        // Loading consumes the curve's bytes, so targets must come in stream order; a fault thrown
        // there leaves the curve uncounted and unconnected.
        auto* curve = in.arena().make<AnimationOperator>();
        curve->load(in);
        ++in.curveCount;
        targets[i]->connect(curve);
        curve->connect(timeSource);
    }
}

int32_t readLinkedItem(LoadContext& in) {
    return in.readInt32("a linked item number");
}

void linkScalarParameter(Operator* parameter, const ParameterLink& link, const ItemTable& items) {
    if (link.item == -1) return;
    Operator* source = items.resolve(link.item, link.offset, "a linked parameter");
    // Checked before connecting, so a wrong kind of node is reported at the link's own offset in
    // the stream.
    if (!asScalar(source)) {
        throw StreamError(link.offset, "a linked parameter names item " +
                                           std::to_string(link.item) +
                                           ", which is not a scalar operator");
    }
    items.connectLinked(parameter, source, link.offset, "a linked parameter");
}

}  // namespace qf
