#include "array/array_fft.h"

#include <bit>
#include <cmath>
#include <utility>

#include "array/array_limits.h"
#include "base/scalar_math.h"

namespace qf {

namespace {

// Interleaved complex scratch (re, im) shared by every spectrum; only the main thread uses it.
FloatArray& workArray() {
    static FloatArray work(512);
    return work;
}

// sin of a single-precision angle, rounded back to single precision.
float sinf32(float x) {
    return static_cast<float>(std::sin(static_cast<double>(x)));
}

// In-place radix-2 decimation-in-time FFT of n complex values (n a power of two), forward
// sign. The indices are 1-based positions into the interleaved array, as in the classic
// formulation: re at odd positions, im at even ones. All arithmetic is single precision.
void complexFFT(float* data, int32_t n) {
    auto d = [data](int32_t pos) -> float& { return data[pos - 1]; };  // pos 1 is re[0]
    const int32_t nn = 2 * n;

    int32_t j = 1;
    for (int32_t i = 1; i < nn; i += 2) {
        if (j > i) {
            std::swap(d(j), d(i));
            std::swap(d(j + 1), d(i + 1));
        }
        int32_t m = n;
        while (m >= 2 && j > m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }

    const float twoPi = 2.0f * PI;
    int32_t mmax = 2;
    while (nn > mmax) {
        const int32_t istep = 2 * mmax;
        const float theta = -(twoPi / static_cast<float>(mmax));
        const float wtemp = sinf32(theta / 2.0f);
        const float wpr = -2.0f * (wtemp * wtemp);
        const float wpi = sinf32(theta);
        float wr = 1.0f;
        float wi = 0.0f;
        for (int32_t m = 1; m < mmax; m += 2) {
            for (int32_t i = m; i <= nn; i += istep) {
                const int32_t k = i + mmax;
                const float tr = wr * d(k) - wi * d(k + 1);
                const float ti = wr * d(k + 1) + wi * d(k);
                d(k) = d(i) - tr;
                d(k + 1) = d(i + 1) - ti;
                d(i) += tr;
                d(i + 1) += ti;
            }
            const float wrOld = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + wrOld * wpi + wi;
        }
        mmax = istep;
    }
}

}  // namespace

void ArrayFFT::resetSharedState() {
    FloatArray& work = workArray();
    work.resize(0);
    work.resize(512);
}

void ArrayFFT::process() {
    if (!dirty_) return;
    clearDirty();
    if (inputCount() != 1) return;
    ArrayOperator* source = asArray(input(0));
    if (!source) return;
    if (source->isDirty()) source->process();
    const FloatArray& x = source->getArray();
    const int32_t n = x.count();
    // Counts beyond the array cap cannot come from the graph's own operators; refusing them
    // keeps 2n in range.
    if (!isPowerOfTwo(static_cast<uint32_t>(n)) || n > kMaxArrayCount) return;

    // The window, the complex work buffer (shared, sized for the largest block) and the
    // spectrum; a transform costs about n log n steps.
    if (window_.count() != n) holdResultBytes(int64_t{n} * 14);
    spendWork(int64_t{n} * (std::countr_zero(static_cast<uint32_t>(n)) + 4));
    if (window_.count() != n) {
        window_.resize(n);
        for (int32_t i = 0; i < n; ++i) {
            const float s = sinf32(static_cast<float>(i) * PI / static_cast<float>(n));
            window_[i] = s * s;
        }
    }

    FloatArray& work = workArray();
    work.resize(2 * n);
    for (int32_t i = 0; i < n; ++i) {
        work[2 * i] = window_[i] * x[i];
        work[2 * i + 1] = 0.0f;
    }
    complexFFT(work.data(), n);

    array_.resize(n / 2);
    for (int32_t k = 0; k < n / 2; ++k) {
        const float re = work[2 * k];
        const float im = work[2 * k + 1];
        array_[k] = std::sqrt(re * re + im * im);
    }
}

}  // namespace qf
