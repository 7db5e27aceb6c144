/*
 * Fills each output pixel with a copy of one input pixel, found by moving the pixel's own position
 * by an amount read from the map; nothing is interpolated. Without a map the base class does the
 * work instead. Rows can run in parallel because they only read the two inputs and write their own
 * part of buffer_.
 */
#include "bitmap/displace.h"

#include <algorithm>

#include "base/scalar_math.h"
#include "bitmap/bitmap_math.h"
#include "bitmap/row_parallel.h"

namespace qf {

using namespace bitmap;

void Displace::process() {
    BitmapOperator* image = pullSourceOrFallBack();
    if (!image) return;
    BitmapOperator* map = pullInput(1);
    if (!map) {
        BitmapOperator::process();
        return;
    }
    chargeImage(4);
    const PixelBuffer& in = image->readPixelBuffer();
    const PixelBuffer& offsets = map->readPixelBuffer();
    const Vec2i amount = amount_->getComponents();
    const int32_t mode = mode_->getValue();
    const bool wrap = wrap_->getValue() == 1;
    const int32_t width = buffer_.width(), height = buffer_.height();
    if (offsets.empty()) {
        std::ranges::copy(in.pixels(), buffer_.pixels().begin());
        clearDirty();
        return;
    }
    const int32_t mw = offsets.width(), mh = offsets.height();
    auto mapAt = [&](int32_t x, int32_t y) -> const Color& {
        return offsets.at(std::min(x, mw - 1), std::min(y, mh - 1));
    };
    // A neighbour index: wrapped with AND (size - 1), or clamped into the image.
    auto neighbour = [wrap](int32_t i, int32_t size) {
        // The AND equals a modulo only when size is a power of two: -1 & 255 is 255.
        if (wrap) return i & (size - 1);
        return std::clamp(i, 0, size - 1);
    };
    const double tenth = 0.1f;

    parallelRows(height, width, [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            Color* out = buffer_.row(y);
            for (int32_t x = 0; x < width; ++x) {
                int32_t gx, gy;
                if (mode == 0) {
                    const Color& m = mapAt(x, y);
                    // With amount 128, a red of 192 reads 64 pixels to the right. The shift rounds
                    // down, so a product of -1 still moves by one pixel while +1 moves by none.
                    gx = wrapAdd(x, wrapMul(amount.x, m.r - 128) >> 7);
                    gy = wrapAdd(y, wrapMul(amount.y, m.g - 128) >> 7);
                } else {
                    const int32_t xl = neighbour(x - 1, width), xr = neighbour(x + 1, width);
                    const int32_t yu = neighbour(y - 1, height), yd = neighbour(y + 1, height);
                    const int32_t slopeX = mapAt(xl, y).r - mapAt(xr, y).r;
                    const int32_t slopeY = mapAt(x, yu).r - mapAt(x, yd).r;
                    const auto sx = static_cast<float>(wrapMul(amount.x, slopeX));
                    const auto sy = static_cast<float>(wrapMul(amount.y, slopeY));
                    // The x axis truncates after subtracting, the y axis before. As tenth is
                    // slightly above 0.1, a product of 10 takes x = 5 to 3 but y = 5 to 4.
                    gx = truncToInt(double(x) - tenth * sx);
                    gy = wrapSub(y, truncToInt(tenth * sy));
                }
                if (wrap) {
                    gx &= width - 1;
                    gy &= height - 1;
                } else {
                    clampInt(gx, 0, width - 1);
                    clampInt(gy, 0, height - 1);
                }
                out[x] = in.at(gx, gy);
            }
        }
    });
    clearDirty();
}

}  // namespace qf
