/*
 * Serves an Int parameter's value on demand, recomputing from its single input only when dirty.
 */
#include "core/int_operator.h"

#include "base/scalar_math.h"
#include "core/float_operator.h"
#include "core/parameter_record.h"
#include "core/stream_reader.h"

namespace qf {

void IntOperator::process() {
    if (!dirty_) return;
    // Without an input, value_ keeps the constant that setValue stored, even though setValue left
    // the operator dirty.
    if (inputCount() == 1) value_ = roundToInt(scalarValue(input(0)));
    clearDirty();
}

int32_t IntOperator::getValue() {
    process();
    return value_;
}

void IntOperator::setValue(int32_t v) {
    value_ = v;
    invalidate();
}

void IntOperator::load(LoadContext& in) {
    Operator* self = this;
    readParameterRecord(in, &self, 1, link_, [&] { setValue(in.readInt32("an Int constant")); });
}

void IntOperator::link(const ItemTable& items) {
    linkScalarParameter(this, link_, items);
}

}  // namespace qf
