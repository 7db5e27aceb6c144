#pragma once

#include "array/array_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"

namespace qf {

// Packs a trigger into the ten-element record an interpolator reads:
// [0] trigger value (the input), [1] kind, [2..5] a.xyzw, [6..9] b.xyzw.
class ArrayInterpolationTrigger : public ArrayOperator {
public:
    static constexpr int32_t kRecordSize = 10;

    ArrayInterpolationTrigger() : ArrayOperator(kRecordSize) {}
    int32_t getType() const override { return type_id::ArrayInterpolationTrigger; }
    void process() override;
    void resizeToSource() override {}

    IntOperator& kind() { return *kind_; }
    Vector4FloatOperator& a() { return *a_; }
    Vector4FloatOperator& b() { return *b_; }

private:
    IntOperator* kind_ = bind<IntOperator>("kind");
    Vector4FloatOperator* a_ = bind<Vector4FloatOperator>("a");
    Vector4FloatOperator* b_ = bind<Vector4FloatOperator>("b");
};

}  // namespace qf
