#pragma once

#include "array/array_operator.h"
#include "core/float_operator.h"
#include "core/int_operator.h"

namespace qf {

// count copies of one value. Also the usual audio target: the music feed writes its samples
// straight into the array and leaves it clean, so they survive until the next change.
class ArrayConstant : public ArrayOperator {
public:
    ArrayConstant() : ArrayOperator(512) {}
    int32_t getType() const override { return type_id::ArrayConstant; }
    void process() override;
    void resizeToSource() override {}
    // Known when the count is a constant.
    int64_t plannedResultBytes() const override;

    IntOperator& count() { return *count_; }
    FloatOperator& value() { return *value_; }

private:
    IntOperator* count_ = bind<IntOperator>("count");
    FloatOperator* value_ = bind<FloatOperator>("value");
};

}  // namespace qf
