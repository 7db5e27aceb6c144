#include "bitmap/pixel_buffer.h"

#include <algorithm>

namespace qf {

namespace {

int32_t clampSide(int32_t side) {
    return std::clamp(side, 0, kMaxBitmapSide);
}

}  // namespace

PixelBuffer::PixelBuffer(int32_t width, int32_t height)
    : width_(clampSide(width)),
      height_(clampSide(height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), Color{0, 0, 0, 0}) {}

void PixelBuffer::resize(Vec2i size) {
    const int32_t width = clampSide(size.x), height = clampSide(size.y);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    // Release first, so a large image is never held twice.
    std::vector<Color>().swap(pixels_);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Color{0, 0, 0, 255});
}

void PixelBuffer::fill(Color c) {
    std::ranges::fill(pixels_, c);
}

}  // namespace qf
