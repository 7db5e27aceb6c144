/*
 * Records one scalar per dirty computation, either by shifting the array or by writing at a ring
 * position taken from a counter that all instances share.
 */
#include "array/array_fifo.h"

#include <algorithm>

#include "array/array_limits.h"
#include "core/float_operator.h"

namespace qf {

namespace {

// Ring write position shared by all FIFOs. Unsigned, so a very long run wraps instead of
// overflowing; main thread only.
uint32_t writeCounter = 0;

}  // namespace

void ArrayFIFO::resetSharedState() {
    writeCounter = 0;
}

int64_t ArrayFIFO::plannedResultBytes() const {
    return hasConstantValue(*length_) ? 4 * int64_t{clampArrayCount(length_->getValue())} : 0;
}

void ArrayFIFO::process() {
    if (!dirty_) return;
    clearDirty();
    const int32_t length = clampArrayCount(length_->getValue());
    // A changed length discards the history: the array restarts as zeros.
    if (length != array_.count()) {
        resizeArray(length);
        std::ranges::fill(array_.elements(), 0.0f);
    }
    if (inputCount() != 1) return;
    const float v = scalarValue(input(0));
    const int32_t count = array_.count();
    // An empty array has no back() to write, and the ring's modulo would divide by zero.
    if (count == 0) return;
    spendWork(count);

    switch (mode_->getValue()) {
        case 0: {
            auto e = array_.elements();
            std::shift_left(e.begin(), e.end(), 1);
            e.back() = v;
            break;
        }
        case 1:
            ++writeCounter;
            // The counter is raised before use, so from 0 with four elements the writes land on 1,
            // 2, 3, 0.
            array_[static_cast<int32_t>(writeCounter % static_cast<uint32_t>(count))] = v;
            break;
        default:
            break;
    }
}

}  // namespace qf
