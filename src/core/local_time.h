#pragma once

#include "core/float_operator.h"

namespace qf {

// A scalar whose value is the time: the demo time every frame, or the local time of an active
// clip that reaches it. Registers itself as a time listener for its whole life.
class LocalTime : public FloatOperator {
public:
    LocalTime();
    ~LocalTime() override;
    int32_t getType() const override { return type_id::LocalTime; }
    void load(LoadContext&) override {}
    void link(const ItemTable&) override {}
};

}  // namespace qf
