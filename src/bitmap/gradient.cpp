/*
 * Projects each pixel onto the line from A to B, turns the distance from A into a ramp position
 * 0..255, and uses the curve table's entry there as the mixing weight of each channel. The mixed
 * colour is composited over what buffer_ already holds, so startOverInput has to run before the
 * loop.
 */
#include "bitmap/gradient.h"

#include <algorithm>
#include <cmath>

#include "bitmap/bitmap_math.h"
#include "bitmap/channel_curve_table.h"
#include "bitmap/row_parallel.h"

namespace qf {

using namespace bitmap;

void Gradient::process() {
    startOverInput();
    spendWork(8 * pixelCount());
    const int32_t mode = mode_->getValue();
    const Vec2i pa = pointA_->getComponents(), pb = pointB_->getComponents();
    const Color colorA = colorA_->getComponents(), colorB = colorB_->getComponents();
    const ChannelCurveTable table(curve_->getComponents());
    const int32_t width = buffer_.width(), height = buffer_.height();

    const int32_t ax = scale256(pa.x, width), ay = scale256(pa.y, height);
    const int32_t bx = scale256(pb.x, width), by = scale256(pb.y, height);
    const int32_t dx = wrapSub(ax, bx), dy = wrapSub(ay, by);
    const auto len = static_cast<float>(
        std::sqrt(double(static_cast<float>(wrapAdd(wrapMul(dx, dx), wrapMul(dy, dy))))));
    const auto u = static_cast<float>(wrapSub(ay, by));
    const auto v = static_cast<float>(wrapSub(bx, ax));
    const auto norm = static_cast<float>(std::sqrt(double(u) * u + double(v) * v));

    parallelRows(height, width, [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            Color* row = buffer_.row(y);
            const double across = double(wrapSub(y, ay)) * u;
            for (int32_t x = 0; x < width; ++x) {
                // The dot product of (pixel - A) with (B - A), divided by the length, is the
                // distance along the line in pixels. For A = (0, 0) and B = (100, 0), x = 50 gives
                // t = 50 and k = 127.
                const auto t = static_cast<float>((double(wrapSub(x, ax)) * v - across) / norm);
                // Not finite when A = B: then the ramp position is INT32_MIN.
                int32_t k = truncToInt(double(t) * 255.0 / len);
                bool outside = false;
                if (mode == 3) {
                    // Position 300 has bit 256 set and becomes 255 - 44 = 211; -1 becomes 0, so
                    // the ramp has no jump at A.
                    k = (k & 256) ? 255 - (k & 255) : (k & 255);
                } else {
                    if (k < 0) {
                        k = 0;
                        outside = true;
                    } else if (k > 255) {
                        k = 255;
                        outside = true;
                    }
                    // Positions 0 and 255 give 255; 127 and 128 give 1.
                    if (mode == 1) k = 255 - 2 * std::min(k, 255 - k);
                }
                auto mix = [&](int c, uint8_t a, uint8_t b) {
                    const int32_t w = table.at(c, k);
                    return lowByte((a * (255 - w) + b * w) >> 8);
                };
                const Color s{mix(0, colorA.r, colorB.r), mix(1, colorA.g, colorB.g),
                              mix(2, colorA.b, colorB.b), 0};
                // Modes other than 0, 1 and 3 act as 2 and keep the end colour's alpha outside the
                // ramp.
                const uint8_t alpha =
                    outside && (mode == 0 || mode == 1) ? 0 : mix(3, colorA.a, colorB.a);
                row[x] = compositeOver(s, alpha, row[x]);
            }
        }
    });
    clearDirty();
}

}  // namespace qf
