#pragma once

#include "core/float_operator.h"
#include "core/int_operator.h"

namespace qf {

// Selects one of its inputs by index; an index past the end (or negative) picks the last one.
class SwitchFloat : public FloatOperator {
public:
    int32_t getType() const override { return type_id::SwitchFloat; }
    void process() override;
    // The record is the index parameter's alone.
    void load(LoadContext& in) override { Operator::load(in); }
    void link(const ItemTable& items) override { Operator::link(items); }

private:
    IntOperator* index_ = bind<IntOperator>("index");
};

}  // namespace qf
