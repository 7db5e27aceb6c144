#pragma once

#include "core/float_operator.h"

namespace qf {

// A scalar whose value is the time: the demo time every frame, or the local time of an active
// clip that reaches it. Listens to its context's time from its load (or listenTo) for the rest
// of its life; one loaded outside an arena has no context and does not listen.
class LocalTime : public FloatOperator {
public:
    ~LocalTime() override;
    int32_t getType() const override { return type_id::LocalTime; }
    // Has no record: loading starts the listening in the context the arena attached.
    void load(LoadContext&) override;
    void link(const ItemTable&) override {}

    // Attaches context and registers as one of its time listeners.
    void listenTo(DemoContext& context);
};

}  // namespace qf
