#pragma once

#include "core/operator.h"
#include "core/parameter_record.h"

namespace qf {

// The Int parameter kind. A linked or animated Int takes its single input's value through
// roundToInt.
class IntOperator : public Operator {
public:
    int32_t getType() const override { return 2; }
    void process() override;
    void load(LoadContext& in) override;
    void link(const ItemTable& items) override;

    virtual int32_t getValue();
    virtual void setValue(int32_t v);

    int32_t linkIndex() const { return link_.item; }

private:
    int32_t value_ = 0;
    ParameterLink link_;
};

}  // namespace qf
