/*
 * Resamples the source image through a rotation, zoom and offset. Each output pixel is mapped back
 * to a source position in 16.16 fixed point, wrapped into the image so that the source tiles, and
 * filtered from four neighbouring pixels. Rows run in parallel because they read only the source
 * and write only their own output.
 */
#include "bitmap/transform_2d.h"

#include <cmath>

#include "base/scalar_math.h"
#include "bitmap/bitmap_math.h"
#include "bitmap/row_parallel.h"

namespace qf {

using namespace bitmap;

namespace {

float zoomFactor(int32_t zoom) {
    // The factor scales source steps, so larger values shrink the picture: zoom 256 gives 2^0 = 1,
    // zoom 0 gives 32 and zoom 512 gives 1/32.
    return static_cast<float>(std::pow(2.0, (1.0 - zoom / 512.0) * 10.0 - 5.0));
}

}  // namespace

void Transform2D::process() {
    BitmapOperator* source = pullSourceOrFallBack();
    if (!source) return;
    chargeImage(12);
    // Indexed below with this image's width and height, so the source must be at least that large.
    const PixelBuffer& in = source->readPixelBuffer();
    const Vec2i offset = offset_->getComponents(), zoom = zoom_->getComponents();
    const Vec2i center = center_->getComponents();
    const int32_t rotation = rotation_->getValue();
    const int32_t width = buffer_.width(), height = buffer_.height();
    if (width == 0 || height == 0) {
        clearDirty();
        return;
    }

    // A rotation of 255 is one full turn.
    const auto angle = static_cast<float>(double(rotation) * 2.0 * double(PI) / 255.0);
    const auto c = static_cast<float>(std::cos(double(angle)));
    const auto s = static_cast<float>(std::sin(double(angle)));
    const float zx = zoomFactor(zoom.x), zy = zoomFactor(zoom.y);
    const int32_t cx = scale256(center.x, width), cy = scale256(center.y, height);
    const int32_t ox = scale256(offset.x, width), oy = scale256(offset.y, height);
    // 16.16 fixed point; the sizes are at most 4096, so these fit in int32.
    const int32_t spanX = width * 65536, spanY = height * 65536;
    // The centre was subtracted from the pixel before rotating and is added back here, together
    // with the offset.
    const int32_t baseU = wrapMul(wrapAdd(ox, cx), 65536), baseV = wrapMul(wrapAdd(oy, cy), 65536);

    parallelRows(height, width, [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            Color* out = buffer_.row(y);
            const auto p = static_cast<float>(wrapSub(y, cy));
            for (int32_t x = 0; x < width; ++x) {
                const auto q = static_cast<float>(wrapSub(x, cx));
                const auto ru = static_cast<float>(double(q) * c - double(p) * s);
                const auto rv = static_cast<float>(double(q) * s + double(p) * c);
                const auto su = static_cast<float>(double(ru) * zx);
                const auto sv = static_cast<float>(double(rv) * zy);
                int32_t u = wrapAdd(baseU, truncToInt(65536.0 * su));
                int32_t v = wrapAdd(baseV, truncToInt(65536.0 * sv));
                if (u < 0) u = wrapAdd(u, spanX);
                if (v < 0) v = wrapAdd(v, spanY);
                // For a power-of-two side the mask is a modulo: at width 256, u = 300 * 65536
                // becomes 44 * 65536.
                u &= spanX - 1;
                v &= spanY - 1;

                // The high 16 bits are the pixel and the low 16 the blend weight towards its
                // neighbour.
                const int32_t ix = u >> 16, iy = v >> 16;
                int32_t fx = u & 65535, fy = v & 65535;
                // No filtering across the right and bottom edges.
                if (ix == width - 1) fx = 0;
                if (iy == height - 1) fy = 0;
                // The neighbour index wraps so the read stays in the image; on the last column and
                // row its weight is 0.
                const int32_t ix1 = (ix + 1) & (width - 1), iy1 = (iy + 1) & (height - 1);
                const Color* top = in.row(iy);
                const Color* bottom = in.row(iy1);
                auto filter = [&](int ch) {
                    const int64_t a = channel(top[ix], ch), b = channel(top[ix1], ch);
                    const int64_t d = channel(bottom[ix], ch), e = channel(bottom[ix1], ch);
                    // Blends along x in both rows, then along y. Each step cuts to 8 bits: halfway
                    // between 0 and 255 gives 127.
                    const int64_t upper = uint8_t((a * (65536 - fx) + b * fx) >> 16);
                    const int64_t lower = uint8_t((d * (65536 - fx) + e * fx) >> 16);
                    return lowByte(static_cast<int32_t>((upper * (65536 - fy) + lower * fy) >> 16));
                };
                out[x] = {filter(0), filter(1), filter(2), filter(3)};
            }
        }
    });
    clearDirty();
}

}  // namespace qf
