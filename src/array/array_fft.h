#pragma once

#include "array/array_operator.h"

namespace qf {

// Magnitude spectrum of its input block: a sin² window, a radix-2 complex FFT, and the first
// n / 2 magnitudes (not normalised, not logarithmic). An input whose count is not a power of
// two leaves the previous spectrum in place.
class ArrayFFT : public ArrayOperator {
public:
    ArrayFFT() : ArrayOperator(512) {}
    int32_t getType() const override { return type_id::ArrayFFT; }
    void process() override;
    void resizeToSource() override {}

    const FloatArray& window() const { return window_; }

    // Restores the complex work buffer shared by all spectra to its start-up state (512 zeros).
    static void resetSharedState();

private:
    FloatArray window_;  // sin² weights for the last input count; rebuilt when it changes
};

}  // namespace qf
