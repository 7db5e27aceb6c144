#pragma once

#include "scalar/math_operator.h"

namespace qf {

// 1 when its single input is strictly above the threshold, else 0; keeps its value without
// exactly one input.
class Threshold : public MathOperator {
public:
    int32_t getType() const override { return type_id::Threshold; }
    void process() override;

    FloatOperator& threshold() { return *threshold_; }

private:
    FloatOperator* threshold_ = bind<FloatOperator>("threshold");
};

}  // namespace qf
