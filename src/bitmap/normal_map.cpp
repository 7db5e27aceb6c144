/*
 * Turns red-channel differences between adjacent pixels into a vector with a fixed z, normalizes
 * it and packs it into bytes. Strength sets z: the larger it is, the smaller z and the steeper the
 * normals.
 */
#include "bitmap/normal_map.h"

#include <cmath>

#include "bitmap/bitmap_math.h"
#include "bitmap/row_parallel.h"

namespace qf {

using namespace bitmap;

namespace {

// Maps -1 to 1, 0 to 128 and 1 to 255.
uint8_t toByte(float component) {
    return lowByte(truncToInt(double(component) * 127.0 + 128.0));
}

}  // namespace

void NormalMap::process() {
    BitmapOperator* source = pullSourceOrFallBack();
    if (!source) return;
    chargeImage(8);
    const PixelBuffer& in = source->readPixelBuffer();
    const float k = 256.0f / strength_->getValue();
    const int32_t width = buffer_.width(), height = buffer_.height();
    // Neighbours are taken modulo W - 1 and H - 1, so the last row and column are never read.
    const int32_t mx = width - 1, my = height - 1;

    parallelRows(height, width, [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            Color* out = buffer_.row(y);
            for (int32_t x = 0; x < width; ++x) {
                // (x + mx) % mx is x itself, so this is the pixel minus its right neighbour; dy is
                // the lower neighbour minus the pixel.
                const int32_t dx =
                    mx > 0 ? in.at((x + mx) % mx, y).r - in.at((x + 1) % mx, y).r : 0;
                const int32_t dy =
                    my > 0 ? in.at(x, (y + 1) % my).r - in.at(x, (y + my) % my).r : 0;
                Vec3 n{static_cast<float>(dx), static_cast<float>(dy), k};
                // Normalizing an infinite z would give NaN.
                if (std::isinf(k)) n = {0.0f, 0.0f, 1.0f};
                n.normalize();
                // Keeps z positive, so a negative strength reverses only x and y.
                if (k < 0.0f) n = -n;
                out[x] = {toByte(n.x), toByte(n.y), toByte(n.z), in.at(x, y).r};
            }
        }
    });
    clearDirty();
}

}  // namespace qf
