#include "bitmap/blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/scalar_math.h"
#include "bitmap/bitmap_math.h"
#include "bitmap/row_parallel.h"
#include "core/field_limits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// [SECTION] kernel and output conversion
// [SECTION] float passes: any kernel, one pass over rows (horizontal) or columns (vertical)
// [SECTION] integer passes: box and small triangles by running sums
// [SECTION] process

namespace qf {

using namespace bitmap;

namespace {

// Four channels of one pixel, accumulated together: each lane adds in the same order as a
// lone channel would, so the sums are those of the per-channel loop.
typedef float Lanes __attribute__((vector_size(16)));
// The four channels of a pixel as 32-bit integers.
typedef int32_t Ints __attribute__((vector_size(16)));
static_assert(sizeof(Color) == 4);

Ints widen(const Color& c) {
#if defined(__SSE2__)
    const uint32_t word = c.toWord();  // r in the low byte, as the lanes want it
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int32_t>(word));
    return (Ints)_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
#else
    return Ints{c.r, c.g, c.b, c.a};
#endif
}

Lanes toLanes(Color c) {
    return __builtin_convertvector(widen(c), Lanes);
}

struct Pass {
    const float* weights;  // 2 * radius + 1
    int32_t radius;
    bool wrap;
    float strength;
};

// 1 / sum, times strength / 16, rounded to float.
float gain(float weightSum, float strength) {
    const float inverse = 1.0f / weightSum;
    return static_cast<float>(double(inverse) * strength * 0.0625);
}

// float(sum * factor), 255 above 255, truncated; the low 8 bits are stored.
Color toPixel(Lanes sum, float factor) {
    Lanes v = sum * factor;
#if defined(__SSE2__)
    __m128 m = _mm_loadu_ps(reinterpret_cast<const float*>(&v));
    // Lanes above 255 become 255; NaN lanes stay NaN (minps gives its second operand when
    // 255 < lane is false, NaN included).
    m = _mm_min_ps(_mm_set1_ps(255.0f), m);
    // Truncation gives INT32_MIN for NaN and out-of-range lanes, as truncToInt does; the low
    // byte of each lane is packed without saturating anything.
    __m128i q = _mm_and_si128(_mm_cvttps_epi32(m), _mm_set1_epi32(0xff));
    q = _mm_packs_epi32(q, q);
    q = _mm_packus_epi16(q, q);
    return Color::fromWord(static_cast<uint32_t>(_mm_cvtsi128_si32(q)));
#else
    auto one = [](float x) { return lowByte(truncToInt(x > 255.0f ? 255.0f : x)); };
    return {one(v[0]), one(v[1]), one(v[2]), one(v[3])};
#endif
}

// One output pixel from the samples at = source positions lo..hi (before masking), by the
// direct rule: used at the clipped edges.
template <class Sample>
Color edgePixel(const Pass& pass, int32_t center, int32_t extent, Sample sample) {
    int32_t lo = center - pass.radius, k0 = 0;
    if (lo < 0 && !pass.wrap) {
        k0 = -lo;
        lo = 0;
    }
    int32_t hi = center + pass.radius;
    if (hi >= extent && !pass.wrap) hi = extent - 1;
    float weightSum = 0.0f;
    Lanes sum{0, 0, 0, 0};
    for (int32_t i = lo; i <= hi; ++i) {
        const float w = pass.weights[k0 + i - lo];
        weightSum += w;
        sum += w * toLanes(sample(i & (extent - 1)));
    }
    return toPixel(sum, gain(weightSum, pass.strength));
}

// Whether output position c along an axis of the given extent needs the clipped rule.
bool clipped(const Pass& pass, int32_t c, int32_t extent) {
    return !pass.wrap && (c - pass.radius < 0 || c + pass.radius >= extent);
}

float fullWeightSum(const Pass& pass) {
    float s = 0.0f;
    for (int32_t k = 0; k <= 2 * pass.radius; ++k) s += pass.weights[k];
    return s;
}

// sums[x] = the sum over k = 0 .. taps - 1 of w[k] * p[x + k * stride], for x < count, each
// lane added in kernel order from zero. Two pixels share one 8-lane register where the
// processor has AVX: the same multiplies and adds per lane, so the same floats.
void weightedSumsBy4(const float* w, int32_t taps, const Lanes* p, int32_t stride, int32_t count,
                     Lanes* sums) {
    for (int32_t x = 0; x < count; ++x) {
        Lanes sum{0, 0, 0, 0};
        const Lanes* c = p + x;
        for (int32_t k = 0; k < taps; ++k) sum += w[k] * c[k * stride];
        sums[x] = sum;
    }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void weightedSumsBy8(const float* w, int32_t taps, const Lanes* p,
                                                    int32_t stride, int32_t count, Lanes* sums) {
    typedef float Lanes8 __attribute__((vector_size(32)));
    int32_t x = 0;
    // Eight pixels at a time: four independent sums keep the adder busy.
    for (; x + 8 <= count; x += 8) {
        Lanes8 s0{0, 0, 0, 0, 0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
        const Lanes* c = p + x;
        for (int32_t k = 0; k < taps; ++k) {
            const Lanes* row = c + k * stride;
            Lanes8 v0, v1, v2, v3;
            std::memcpy(&v0, row, sizeof v0);
            std::memcpy(&v1, row + 2, sizeof v1);
            std::memcpy(&v2, row + 4, sizeof v2);
            std::memcpy(&v3, row + 6, sizeof v3);
            const float wk = w[k];
            s0 += wk * v0;
            s1 += wk * v1;
            s2 += wk * v2;
            s3 += wk * v3;
        }
        std::memcpy(sums + x, &s0, sizeof s0);
        std::memcpy(sums + x + 2, &s1, sizeof s1);
        std::memcpy(sums + x + 4, &s2, sizeof s2);
        std::memcpy(sums + x + 6, &s3, sizeof s3);
    }
    for (; x + 2 <= count; x += 2) {
        Lanes8 sum{0, 0, 0, 0, 0, 0, 0, 0};
        const Lanes* c = p + x;
        for (int32_t k = 0; k < taps; ++k) {
            Lanes8 v;
            std::memcpy(&v, c + k * stride, sizeof v);
            sum += w[k] * v;
        }
        std::memcpy(sums + x, &sum, sizeof sum);
    }
    weightedSumsBy4(w, taps, p + x, stride, count - x, sums + x);
}

const bool hasAvx = __builtin_cpu_supports("avx");
#endif

void weightedSums(const float* w, int32_t taps, const Lanes* p, int32_t stride, int32_t count,
                  Lanes* sums) {
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx) {
        weightedSumsBy8(w, taps, p, stride, count, sums);
        return;
    }
#endif
    weightedSumsBy4(w, taps, p, stride, count, sums);
}

void horizontalRows(const PixelBuffer& src, PixelBuffer& dst, const Pass& pass, int32_t y0,
                    int32_t y1) {
    const int32_t width = src.width(), r = pass.radius, taps = 2 * r + 1;
    const float fullGain = gain(fullWeightSum(pass), pass.strength);
    // The row with r samples of margin on both sides, each taken at (i AND (W - 1)).
    std::vector<Lanes> padded(static_cast<size_t>(width + 2 * r));
    std::vector<Lanes> sums(static_cast<size_t>(width));
    // Outputs xa .. xb - 1 see the whole kernel.
    const int32_t xa = pass.wrap ? 0 : std::min(r, width);
    const int32_t xb = pass.wrap ? width : std::max(xa, width - r);
    for (int32_t y = y0; y < y1; ++y) {
        const Color* in = src.row(y);
        Color* out = dst.row(y);
        for (int32_t j = 0; j < width + 2 * r; ++j) {
            padded[static_cast<size_t>(j)] = toLanes(in[(j - r) & (width - 1)]);
        }
        weightedSums(pass.weights, taps, padded.data() + xa, 1, xb - xa, sums.data());
        for (int32_t x = xa; x < xb; ++x)
            out[x] = toPixel(sums[static_cast<size_t>(x - xa)], fullGain);
        auto sample = [in](int32_t i) { return in[i]; };
        for (int32_t x = 0; x < xa; ++x) out[x] = edgePixel(pass, x, width, sample);
        for (int32_t x = xb; x < width; ++x) out[x] = edgePixel(pass, x, width, sample);
    }
}

// Columns are taken in blocks: a block's samples for all the rows of the range are converted
// to floats once, then every output pixel sums its column in kernel order from that strip.
void verticalRows(const PixelBuffer& src, PixelBuffer& dst, const Pass& pass, int32_t y0,
                  int32_t y1) {
    constexpr int32_t kBlock = 32;  // columns per strip
    const int32_t width = src.width(), height = src.height(), r = pass.radius;
    const int32_t first = y0 - r, stripRows = y1 - y0 + 2 * r;  // strip row t: position first + t
    std::vector<Lanes> strip(static_cast<size_t>(stripRows) * kBlock);
    Lanes sums[kBlock];
    for (int32_t x0 = 0; x0 < width; x0 += kBlock) {
        const int32_t columns = std::min(kBlock, width - x0);
        for (int32_t t = 0; t < stripRows; ++t) {
            const int32_t i = first + t;
            if (!pass.wrap && (i < 0 || i >= height)) continue;  // never read
            const Color* in = src.row(i & (height - 1)) + x0;
            Lanes* s = strip.data() + static_cast<size_t>(t) * kBlock;
            for (int32_t x = 0; x < columns; ++x) s[x] = toLanes(in[x]);
        }
        for (int32_t y = y0; y < y1; ++y) {
            // The rows used, their weights and the weight sum are the same for the whole row.
            int32_t lo = y - r, k0 = 0;
            if (lo < 0 && !pass.wrap) {
                k0 = -lo;
                lo = 0;
            }
            int32_t hi = y + r;
            if (hi >= height && !pass.wrap) hi = height - 1;
            float weightSum = 0.0f;
            for (int32_t i = lo; i <= hi; ++i) weightSum += pass.weights[k0 + i - lo];
            const float factor = gain(weightSum, pass.strength);
            const float* w = pass.weights + k0;
            const int32_t count = hi - lo + 1;
            const Lanes* column = strip.data() + static_cast<size_t>(lo - first) * kBlock;
            Color* out = dst.row(y) + x0;
            weightedSums(w, count, column, kBlock, columns, sums);
            for (int32_t x = 0; x < columns; ++x) out[x] = toPixel(sums[x], factor);
        }
    }
}

// Integer weights make every partial sum of the rule an integer. While those stay below 2^24
// they are exact in single precision, so integer sums in any order give the same floats, and
// running sums replace the per-tap loops. Box sums stay below 255 * (2 * 1024 + 1); triangle
// sums reach 255 * (r + 1)^2, exact up to r = 255.
constexpr int32_t kMaxExactTriangleRadius = 255;

// toPixel of the integer sum (exact as a float).
Color narrow(Ints sum, float factor) {
    return toPixel(__builtin_convertvector(sum, Lanes), factor);
}

bool integerWeights(int32_t kernel, int32_t radius) {
    return kernel != 2 && (kernel != 1 || radius <= kMaxExactTriangleRadius);
}

// The gain of every output position along an axis: the full kernel's inside, the clipped
// weight sums (accumulated in kernel order) near the edges without wrap.
std::vector<float> positionGains(const Pass& pass, int32_t extent) {
    const float full = gain(fullWeightSum(pass), pass.strength);
    std::vector<float> gains(static_cast<size_t>(extent), full);
    for (int32_t c = 0; c < extent; ++c) {
        if (!clipped(pass, c, extent)) continue;
        int32_t lo = c - pass.radius, k0 = 0;
        if (lo < 0) {
            k0 = -lo;
            lo = 0;
        }
        const int32_t hi = std::min(c + pass.radius, extent - 1);
        float weightSum = 0.0f;
        for (int32_t i = lo; i <= hi; ++i) weightSum += pass.weights[k0 + i - lo];
        gains[static_cast<size_t>(c)] = gain(weightSum, pass.strength);
    }
    return gains;
}

// The triangle of radius r is a box of r + 1 taps convolved with itself. With sample(i) the
// pixel at position i AND (extent - 1) (zero past an edge without wrap; an extent that is not
// a power of two folds some positions inside the image onto others) and t the output position:
//   box:      S(t + 1) = S(t) + sample(t + r + 1) - sample(t - r)
//   triangle: S(t + 1) = S(t) + D(t),
//             D(t + 1) = D(t) + sample(t + r + 2) - 2 sample(t + 1) + sample(t - r),
// where D(t) is the box sum starting at t + 1 minus the one starting at t - r.
struct IntegerPass {
    bool triangle;
    int32_t radius;
    bool wrap;

    int32_t weight(int32_t k) const { return triangle ? std::min(k, 2 * radius - k) + 1 : 1; }
};

void integerHorizontalRows(const PixelBuffer& src, PixelBuffer& dst, const IntegerPass& pass,
                           const std::vector<float>& gains, int32_t y0, int32_t y1) {
    const int32_t width = src.width(), r = pass.radius;
    // padded[j] is the sample at position j - r - 1, for positions -r - 1 .. width + r + 1.
    std::vector<Ints> padded(static_cast<size_t>(width + 2 * r + 3));
    for (int32_t y = y0; y < y1; ++y) {
        const Color* in = src.row(y);
        Color* out = dst.row(y);
        for (int32_t j = 0; j < width + 2 * r + 3; ++j) {
            const int32_t i = j - r - 1;
            padded[static_cast<size_t>(j)] =
                !pass.wrap && (i < 0 || i >= width) ? Ints{0, 0, 0, 0} : widen(in[i & (width - 1)]);
        }
        const Ints* p = padded.data() + r + 1;  // p[i]: the sample at position i
        Ints sum{0, 0, 0, 0};
        for (int32_t k = 0; k <= 2 * r; ++k) sum += pass.weight(k) * p[k - r];
        if (pass.triangle) {
            Ints delta{0, 0, 0, 0};
            for (int32_t b = 0; b <= r; ++b) delta += p[1 + b] - p[b - r];
            for (int32_t x = 0; x < width; ++x) {
                out[x] = narrow(sum, gains[static_cast<size_t>(x)]);
                sum += delta;
                delta += p[x + r + 2] - 2 * p[x + 1] + p[x - r];
            }
        } else {
            for (int32_t x = 0; x < width; ++x) {
                out[x] = narrow(sum, gains[static_cast<size_t>(x)]);
                sum += p[x + r + 1] - p[x - r];
            }
        }
    }
}

// Rows are walked top to bottom with one running sum per column, so every step reads whole
// source rows in order.
void integerVerticalRows(const PixelBuffer& src, PixelBuffer& dst, const IntegerPass& pass,
                         const std::vector<float>& gains, int32_t y0, int32_t y1) {
    const int32_t width = src.width(), height = src.height(), r = pass.radius;
    const std::vector<Color> zeros(static_cast<size_t>(width), Color{0, 0, 0, 0});
    auto row = [&](int32_t i) {
        return !pass.wrap && (i < 0 || i >= height) ? zeros.data() : src.row(i & (height - 1));
    };
    std::vector<Ints> sums(static_cast<size_t>(width), Ints{0, 0, 0, 0});
    std::vector<Ints> deltas(static_cast<size_t>(pass.triangle ? width : 0), Ints{0, 0, 0, 0});
    for (int32_t k = 0; k <= 2 * r; ++k) {
        const Color* in = row(y0 - r + k);
        const int32_t w = pass.weight(k);
        for (int32_t x = 0; x < width; ++x) sums[static_cast<size_t>(x)] += w * widen(in[x]);
    }
    if (pass.triangle) {
        for (int32_t b = 0; b <= r; ++b) {
            const Color* plus = row(y0 + 1 + b);
            const Color* minus = row(y0 - r + b);
            for (int32_t x = 0; x < width; ++x) {
                deltas[static_cast<size_t>(x)] += widen(plus[x]) - widen(minus[x]);
            }
        }
    }
    Ints* s = sums.data();
    Ints* d = deltas.data();
    for (int32_t y = y0; y < y1; ++y) {
        const float g = gains[static_cast<size_t>(y)];
        Color* out = dst.row(y);
        if (pass.triangle) {
            const Color* far = row(y + r + 2);
            const Color* mid = row(y + 1);
            const Color* back = row(y - r);
            for (int32_t x = 0; x < width; ++x) {
                out[x] = narrow(s[x], g);
                s[x] += d[x];
                d[x] += widen(far[x]) - 2 * widen(mid[x]) + widen(back[x]);
            }
        } else {
            const Color* plus = row(y + r + 1);
            const Color* minus = row(y - r);
            for (int32_t x = 0; x < width; ++x) {
                out[x] = narrow(s[x], g);
                s[x] += widen(plus[x]) - widen(minus[x]);
            }
        }
    }
}

}  // namespace

std::vector<float> blurKernel(int32_t kernel, int32_t radius) {
    const int32_t taps = 2 * radius + 1;
    std::vector<float> w(static_cast<size_t>(std::max(taps, 0)), 1.0f);
    if (kernel == 1) {
        for (int32_t i = 0; i < taps; ++i) {
            w[static_cast<size_t>(i)] = static_cast<float>(i < radius    ? i + 1
                                                           : i == radius ? radius + 1
                                                                         : 2 * radius - i + 1);
        }
    } else if (kernel == 2) {
        const float sigma = static_cast<float>(radius) / 3.0f;
        const float norm = sigma * std::sqrt(2.0f * PI);
        for (int32_t i = 0; i < taps; ++i) {
            const auto d = static_cast<float>((i - radius) * (i - radius));
            w[static_cast<size_t>(i)] = std::exp(-d / (2.0f * sigma * sigma)) / norm;
        }
    }
    return w;
}

void Blur::process() {
    BitmapOperator* source = pullSourceOrFallBack();
    if (!source) return;
    const int32_t kernel = kernel_->getValue(), direction = direction_->getValue();
    const int32_t radius = std::min(radius_->getValue(), kMaxBlurRadius);
    const bool wrap = wrap_->getValue() != 0;
    const auto strength = static_cast<float>(strength_->getValue());
    // Exact box and triangle kernels cost a few steps a pixel whatever the radius; the others
    // read 2 * radius + 1 taps a pixel in each pass.
    const int64_t passes = direction == 2 ? 2 : 1;
    const int64_t taps = integerWeights(kernel, std::max(radius, 0)) ? 4 : 2 * int64_t{radius} + 1;
    chargeImage(1 + passes * taps * 4, direction == 2 ? 4 * pixelCount() : 0);
    if (intermediate_.size() != buffer_.size()) intermediate_.resize(buffer_.size());

    const PixelBuffer& in = source->readPixelBuffer();
    const int32_t width = buffer_.width(), height = buffer_.height();
    if (width == 0 || height == 0 || direction < 0 || direction > 2) {
        clearDirty();
        return;
    }
    if (radius < 0) {
        // No weights: every sum is 0 / 0.
        buffer_.fill({0, 0, 0, 0});
        clearDirty();
        return;
    }
    const std::vector<float> weights = blurKernel(kernel, radius);
    const Pass pass{weights.data(), radius, wrap, strength};
    if (integerWeights(kernel, radius)) {
        const IntegerPass exact{kernel == 1, radius, wrap};
        const std::vector<float> columnGains = positionGains(pass, width);
        const std::vector<float> rowGains = positionGains(pass, height);
        auto horizontal = [&](const PixelBuffer& from, PixelBuffer& to) {
            parallelRows(height, width + 2 * radius, [&](int32_t y0, int32_t y1) {
                integerHorizontalRows(from, to, exact, columnGains, y0, y1);
            });
        };
        auto vertical = [&](const PixelBuffer& from, PixelBuffer& to) {
            parallelRows(height, width, [&](int32_t y0, int32_t y1) {
                integerVerticalRows(from, to, exact, rowGains, y0, y1);
            });
        };
        if (direction != 1) horizontal(in, direction == 0 ? buffer_ : intermediate_);
        if (direction != 0) vertical(direction == 1 ? in : intermediate_, buffer_);
        clearDirty();
        return;
    }
    auto horizontal = [&](const PixelBuffer& from, PixelBuffer& to) {
        parallelRows(height, width * (2 * radius + 1),
                     [&](int32_t y0, int32_t y1) { horizontalRows(from, to, pass, y0, y1); });
    };
    auto vertical = [&](const PixelBuffer& from, PixelBuffer& to) {
        parallelRows(height, width * (2 * radius + 1),
                     [&](int32_t y0, int32_t y1) { verticalRows(from, to, pass, y0, y1); });
    };
    if (direction == 0) {
        horizontal(in, buffer_);
    } else if (direction == 1) {
        vertical(in, buffer_);
    } else {
        horizontal(in, intermediate_);
        vertical(intermediate_, buffer_);
    }
    clearDirty();
}

}  // namespace qf
