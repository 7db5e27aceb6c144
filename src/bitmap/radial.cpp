/*
 * Draws a distance-based colour ramp over whatever startOverInput() left in the buffer. For each
 * pixel the distance to the centre becomes an index k, the curve table turns k into one blend
 * weight per channel, and the mixed colour is composited over the pixel. Parameters are read once
 * before the rows are split, so the threads share only constants and each writes its own rows.
 */
#include "bitmap/radial.h"

#include <algorithm>
#include <cmath>

#include "bitmap/bitmap_math.h"
#include "bitmap/channel_curve_table.h"
#include "bitmap/row_parallel.h"

namespace qf {

using namespace bitmap;

namespace {

// d * 255 / r truncated, or 0 when the quotient is not finite (r = 0).
int32_t ramp(float d, float r) {
    const double q = double(d) * 255.0 / r;
    return std::isfinite(q) ? truncToInt(q) : 0;
}

}  // namespace

void Radial::process() {
    startOverInput();
    spendWork(8 * pixelCount());
    const int32_t mode = mode_->getValue();
    const Vec2i center = center_->getComponents();
    const auto radius = static_cast<float>(radius_->getValue());
    const Color inner = colorInner_->getComponents(), outer = colorOuter_->getComponents();
    const ChannelCurveTable table(curve_->getComponents());
    const int32_t width = buffer_.width(), height = buffer_.height();
    const int32_t cx = scale256(center.x, width), cy = scale256(center.y, height);

    parallelRows(height, width, [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            Color* row = buffer_.row(y);
            const int32_t dy = wrapSub(y, cy);
            const int32_t dy2 = wrapMul(dy, dy);
            for (int32_t x = 0; x < width; ++x) {
                const int32_t dx = wrapSub(x, cx);
                // The squared distance is narrowed to float before and after the root; more
                // precision could move pixels across the d <= radius rim.
                const auto d = static_cast<float>(
                    std::sqrt(double(static_cast<float>(wrapAdd(wrapMul(dx, dx), dy2)))));
                int32_t k = -1;  // -1: transparent; -2: colorOuter as it is
                if (d <= radius) {
                    if (mode == 0 || mode == 2 || mode == 3) k = ramp(d, radius) & 255;
                } else if (mode == 1) {
                    // The distance past the rim is capped at one radius, so everything beyond 2 *
                    // radius gets index 255.
                    k = ramp(static_cast<float>(std::min(d - radius, radius)), radius) & 255;
                } else if (mode == 2) {
                    k = -2;
                } else if (mode != 0) {
                    // Bit 256 tells odd rings from even ones and reverses the odd. With radius
                    // 100, d = 150 gives 382, which has the bit, so k = 255 - 126 = 129; d = 250
                    // gives 637, which lacks it, so k = 125.
                    k = ramp(d, radius);
                    k = (k & 256) ? 255 - (k & 255) : (k & 255);
                }
                if (k == -1) {
                    row[x] = compositeOver(Color{0, 0, 0, 0}, 0, row[x]);
                } else if (k == -2) {
                    row[x] = compositeOver(outer, outer.a, row[x]);
                } else {
                    auto mix = [&](int c, uint8_t a, uint8_t b) {
                        const int32_t w = table.at(c, k);
                        // The weights add up to 255 but the shift divides by 256, so mixing 255
                        // with 255 gives 254.
                        return lowByte((a * (255 - w) + b * w) >> 8);
                    };
                    const Color s{mix(0, inner.r, outer.r), mix(1, inner.g, outer.g),
                                  mix(2, inner.b, outer.b), 0};
                    row[x] = compositeOver(s, mix(3, inner.a, outer.a), row[x]);
                }
            }
        }
    });
    clearDirty();
}

}  // namespace qf
