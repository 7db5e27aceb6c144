#pragma once

#include "core/float_operator.h"

namespace qf {

// Base of the scalar maths nodes. Unlike a plain FloatOperator their record holds only their
// parameters, and they have no link of their own to resolve.
class MathOperator : public FloatOperator {
public:
    void load(LoadContext& in) override { Operator::load(in); }
    void link(const ItemTable& items) override { Operator::link(items); }
};

}  // namespace qf
