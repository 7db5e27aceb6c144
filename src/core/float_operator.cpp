#include "core/float_operator.h"

#include "core/parameter_record.h"
#include "core/stream_reader.h"

namespace qf {

void FloatOperator::process() {
    if (!dirty_) return;
    if (inputCount() == 1) value_ = scalarValue(input(0));
    clearDirty();
}

float FloatOperator::getValue() {
    process();
    return value_;
}

void FloatOperator::setValue(float v) {
    value_ = v;
    invalidate();
}

void FloatOperator::load(LoadContext& in) {
    switch (readParameterMode(in)) {
        case kConstant: setValue(in.readFixed("a Float constant")); break;
        case kAnimated: readAnimatedComponents(in, {this}); break;
        case kLinked:
            linkOffset_ = in.offset();
            linkIndex_ = in.readInt32("a linked item number");
            break;
        default: break;
    }
}

void FloatOperator::link(const ItemTable& items) {
    linkScalarParameter(this, linkIndex_, linkOffset_, items);
}

FloatOperator* asScalar(Operator* op) { return dynamic_cast<FloatOperator*>(op); }

float scalarValue(Operator* op) {
    FloatOperator* scalar = asScalar(op);
    return scalar ? scalar->getValue() : 0.0f;
}

}  // namespace qf
