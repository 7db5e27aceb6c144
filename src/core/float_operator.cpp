/*
 * Computes scalars on demand: getValue runs process, which pulls from the input while dirty and
 * otherwise leaves the cached value alone.
 */
#include "core/float_operator.h"

#include "core/parameter_record.h"
#include "core/stream_reader.h"

namespace qf {

void FloatOperator::process() {
    if (!dirty_) return;
    // Without an input the value from setValue stays; with one, it is overwritten here.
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
    Operator* self = this;
    readParameterRecord(in, &self, 1, link_, [&] { setValue(in.readFixed("a Float constant")); });
}

void FloatOperator::link(const ItemTable& items) {
    linkScalarParameter(this, link_, items);
}

FloatOperator* asScalar(Operator* op) {
    return dynamic_cast<FloatOperator*>(op);
}

// Null and non-scalar operators both fail the cast and read as 0.
float scalarValue(Operator* op) {
    FloatOperator* scalar = asScalar(op);
    return scalar ? scalar->getValue() : 0.0f;
}

}  // namespace qf
