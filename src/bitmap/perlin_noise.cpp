#include "bitmap/perlin_noise.h"

#include <algorithm>
#include <cmath>

#include "base/lattice_noise.h"
#include "bitmap/bitmap_math.h"
#include "bitmap/row_parallel.h"
#include "core/field_limits.h"

namespace qf {

using namespace bitmap;

namespace {

// The four lattice values around the cell last sampled: along a row, every octave but the
// finest stays in one cell for many pixels, so its hashes are reused instead of recomputed.
struct Cell {
    bool valid = false;
    int32_t ia = 0, ib = 0;
    double n00 = 0, n10 = 0, n01 = 0, n11 = 0;
};

struct Fractal {
    int32_t seed;
    int32_t octaves;
    float persistence;
    float amp0;

    // Bilinear lattice noise, no easing.
    float lattice(float a, float b, Cell& cell) const {
        int32_t ia = truncToInt(a), ib = truncToInt(b);
        if (a < 0.0f) ia = wrapSub(ia, 1);
        if (b < 0.0f) ib = wrapSub(ib, 1);
        float fa = static_cast<float>(double(a) - ia), fb = static_cast<float>(double(b) - ib);
        if (fa < 0.0f) fa = -fa;
        if (fb < 0.0f) fb = -fb;
        if (!cell.valid || cell.ia != ia || cell.ib != ib) {
            const int32_t ia1 = wrapAdd(ia, 1), ib1 = wrapAdd(ib, 1);
            cell = {true,
                    ia,
                    ib,
                    hashNoise3(seed, ia, ib),
                    hashNoise3(seed, ia1, ib),
                    hashNoise3(seed, ia, ib1),
                    hashNoise3(seed, ia1, ib1)};
        }
        const double ga = 1.0 - fa, gb = 1.0 - fb;
        return static_cast<float>(gb * (ga * cell.n00 + fa * cell.n10) +
                                  fb * (ga * cell.n01 + fa * cell.n11));
    }

    // cells: one per octave.
    float sum(float a, float b, Cell* cells) const {
        double total = 0.5;
        float frequency = 1.0f, amplitude = amp0;
        for (int32_t i = 0; i < octaves; ++i) {
            total += double(amplitude) * lattice(frequency * a, frequency * b, cells[i]);
            frequency *= 2.0f;
            amplitude *= persistence;
        }
        return static_cast<float>(total);
    }

    // Blends four shifted copies so the image repeats seamlessly. cells: four sets of one per
    // octave.
    float tiled(float a, float b, Cell* cells) const {
        const double ga = 1.0 - a, gb = 1.0 - b;
        const float a1 = a - 1.0f, b1 = b - 1.0f;
        const size_t n = static_cast<size_t>(std::max(octaves, 0));
        return static_cast<float>(
            sum(a, b, cells) * ga * gb + sum(a1, b, cells + n) * double(a) * gb +
            sum(a1, b1, cells + 2 * n) * double(a) * b + sum(a, b1, cells + 3 * n) * ga * b);
    }
};

}  // namespace

void PerlinNoise::process() {
    pullInput(0);
    resizeToSource();
    const int32_t width = buffer_.width(), height = buffer_.height();
    const float p = static_cast<float>(persistence_->getValue()) / 255.0f;
    const int32_t octaves = std::min(octaves_->getValue(), kMaxPerlinOctaves);
    // Every octave samples the lattice noise once per pixel; the raw values sit beside the image.
    chargeImage(4 + 24 * (std::max(octaves, 0) + 1), 4 * pixelCount());
    const bool tileable = tileable_->getValue() == 1;
    const Color low = colorLow_->getComponents(), high = colorHigh_->getComponents();

    float s = 0.0f;
    for (int32_t i = 0; i <= octaves; ++i) {
        s = static_cast<float>(s + 2.0 * static_cast<float>(std::pow(double(p), i)));
    }
    const Fractal fractal{seed_->getValue(), octaves, p, 1.0f / s};

    const size_t count = size_t(width) * size_t(height);
    if (values_.size() != count) std::vector<float>(count).swap(values_);

    // The coordinates grow by single-precision steps; precomputing them keeps every row
    // independent of the others.
    std::vector<float> columns(static_cast<size_t>(width)), rows(static_cast<size_t>(height));
    const float stepA = 1.0f / static_cast<float>(width), stepB = 1.0f / static_cast<float>(height);
    float a = 0.0f, b = 0.0f;
    for (float& c : columns) {
        c = a;
        a += stepA;
    }
    for (float& r : rows) {
        r = b;
        b += stepB;
    }

    struct Range {
        float max = 0.0f, min = 1.0f;
    };
    std::vector<Range> ranges(static_cast<size_t>(chunkCount(height, width)));
    parallelChunks(height, width, [&](int32_t chunk, int32_t y0, int32_t y1) {
        Range& range = ranges[static_cast<size_t>(chunk)];
        std::vector<Cell> cells(4 * static_cast<size_t>(std::max(octaves, 0)));
        for (int32_t y = y0; y < y1; ++y) {
            float* out = values_.data() + size_t(y) * size_t(width);
            const float rowB = rows[static_cast<size_t>(y)];
            for (int32_t x = 0; x < width; ++x) {
                const float colA = columns[static_cast<size_t>(x)];
                const float v = tileable ? fractal.tiled(colA, rowB, cells.data())
                                         : fractal.sum(colA, rowB, cells.data());
                out[x] = v;
                if (v > range.max) range.max = v;
                if (v < range.min) range.min = v;
            }
        }
    });
    // Combined in row order, so the first of equal extremes wins as in one pass.
    Range total;
    for (const Range& r : ranges) {
        if (r.max > total.max) total.max = r.max;
        if (r.min < total.min) total.min = r.min;
    }

    const float scale = 1.0f / (total.max - total.min);
    parallelRows(height, width, [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            const float* in = values_.data() + size_t(y) * size_t(width);
            Color* out = buffer_.row(y);
            for (int32_t x = 0; x < width; ++x) {
                // Equal extremes make the scale infinite and t NaN: every channel becomes 0.
                const auto t = static_cast<float>((double(in[x]) - total.min) * scale);
                const auto u = static_cast<float>(1.0 - t);
                auto mix = [t, u](uint8_t lo, uint8_t hi) {
                    return lowByte(truncToInt(double(t) * hi + double(u) * lo));
                };
                out[x] = {mix(low.r, high.r), mix(low.g, high.g), mix(low.b, high.b),
                          mix(low.a, high.a)};
            }
        }
    });
    clearDirty();
}

}  // namespace qf
