#pragma once

#include "core/operator.h"
#include "core/parameter_record.h"

namespace qf {

// A scalar: the Float parameter kind, a time source, and a graph node (type id 14) of its own.
// Its value follows its single input when it has exactly one.
class FloatOperator : public Operator {
public:
    int32_t getType() const override { return type_id::FloatOperator; }
    void process() override;
    // Reads a Float parameter record: constant, animated or linked.
    void load(LoadContext& in) override;
    void link(const ItemTable& items) override;

    virtual float getValue();        // process, then the value
    virtual void setValue(float v);  // store, then invalidate (always, even when unchanged)

    int32_t linkIndex() const { return link_.item; }

protected:
    float value_ = 0.0f;

private:
    ParameterLink link_;
};

// The scalar behind an operator, or null when it is not one. Consumers use this on their inputs
// so that a stream wiring, say, a bitmap into a product reads as no value instead of crashing.
FloatOperator* asScalar(Operator* op);
// The value of a scalar input; 0 for an operator that is not a scalar.
float scalarValue(Operator* op);

}  // namespace qf
