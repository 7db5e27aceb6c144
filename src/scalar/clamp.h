#pragma once

#include "scalar/math_operator.h"

namespace qf {

// Its single input clamped to [min, max], the lower bound tested first; min without exactly
// one input.
class Clamp : public MathOperator {
public:
    int32_t getType() const override { return type_id::Clamp; }
    void process() override;

    FloatOperator& min() { return *min_; }
    FloatOperator& max() { return *max_; }

private:
    FloatOperator* min_ = bind<FloatOperator>("min");
    FloatOperator* max_ = bind<FloatOperator>("max");
};

}  // namespace qf
