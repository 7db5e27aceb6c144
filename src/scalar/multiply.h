#pragma once

#include "scalar/math_operator.h"

namespace qf {

// Product of two or more scalar inputs; with fewer it keeps its value.
class Multiply : public MathOperator {
public:
    int32_t getType() const override { return type_id::Multiply; }
    void process() override;
};

}  // namespace qf
