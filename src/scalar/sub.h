#pragma once

#include "scalar/math_operator.h"

namespace qf {

// Input 0 minus input 1; 0 unless there are exactly two inputs.
class Sub : public MathOperator {
public:
    int32_t getType() const override { return type_id::Sub; }
    void process() override;
};

}  // namespace qf
