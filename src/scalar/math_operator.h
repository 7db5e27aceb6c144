#pragma once

#include <cstdint>

#include "core/float_operator.h"

namespace qf {

// Base of the scalar maths nodes. Unlike a plain FloatOperator their record holds only their
// parameters, and they have no link of their own to resolve.
class MathOperator : public FloatOperator {
public:
    void load(LoadContext& in) override { Operator::load(in); }
    void link(const ItemTable& items) override { Operator::link(items); }
};

// x truncated toward zero. NaN and values outside int32 give INT32_MIN, the processor's
// "integer indefinite", without the undefined conversion.
inline int32_t truncateToInt(float x) {
    // 2^31 is exact in float; every float in [-2^31, 2^31) converts without overflow.
    if (x >= -2147483648.0f && x < 2147483648.0f) return static_cast<int32_t>(x);
    return INT32_MIN;
}

}  // namespace qf
