#pragma once

#include "array/array_operator.h"
#include "core/int_operator.h"

namespace qf {

// History of a scalar input: one new value per computation. Mode 0 shifts everything one
// place towards index 0 and appends at the end; mode 1 writes into a ring at a write counter
// shared by every FIFO in ring mode, so two such FIFOs interleave their positions.
class ArrayFIFO : public ArrayOperator {
public:
    ArrayFIFO() : ArrayOperator(512) {}
    int32_t getType() const override { return type_id::ArrayFIFO; }
    void process() override;
    void resizeToSource() override {}
    // Known when the length is a constant.
    int64_t plannedResultBytes() const override;

    IntOperator& length() { return *length_; }
    IntOperator& mode() { return *mode_; }

    // Sets the shared ring write counter back to 0, as at start-up.
    static void resetSharedState();

private:
    IntOperator* length_ = bind<IntOperator>("length");
    IntOperator* mode_ = bind<IntOperator>("mode");
};

}  // namespace qf
