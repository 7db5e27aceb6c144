#pragma once

#include "core/vector_parameters.h"
#include "scalar/math_operator.h"

namespace qf {

// Sum of the elements [max(first, 0), min(end, count)) of its array input, in index order:
// the energy of one band of a spectrum, say. Keeps its value without exactly one input or
// when that input is not an array.
class Sum : public MathOperator {
public:
    int32_t getType() const override { return type_id::Sum; }
    void process() override;

    Vector2IntOperator& range() { return *range_; }

private:
    Vector2IntOperator* range_ = bind<Vector2IntOperator>("range");
};

}  // namespace qf
