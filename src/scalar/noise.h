#pragma once

#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "scalar/math_operator.h"

namespace qf {

// Stepped noise: a lattice value for the integer part (toward zero) of its input, mapped to
// range.x + (range.y - range.x) * n with n in [-1, 1]. It changes only when the input crosses
// an integer.
class Noise : public MathOperator {
public:
    int32_t getType() const override { return type_id::Noise; }
    void process() override;

    Vector2FloatOperator& range() { return *range_; }
    IntOperator& seed() { return *seed_; }

private:
    Vector2FloatOperator* range_ = bind<Vector2FloatOperator>("range");
    IntOperator* seed_ = bind<IntOperator>("seed");
};

}  // namespace qf
