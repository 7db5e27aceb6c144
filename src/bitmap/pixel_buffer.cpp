/*
 * Holds an image's size and a pending colour and puts off the pixel storage until the pixels are
 * asked for. storage() then has allocate() write that colour everywhere, and release() returns to
 * the storage-free state.
 */
#include "bitmap/pixel_buffer.h"

#include <algorithm>

namespace qf {

namespace {

int32_t clampSide(int32_t side) {
    return std::clamp(side, 0, kMaxBitmapSide);
}

}  // namespace

PixelBuffer::PixelBuffer(int32_t width, int32_t height)
    : width_(clampSide(width)), height_(clampSide(height)) {}

void PixelBuffer::resize(Vec2i size) {
    const int32_t width = clampSide(size.x), height = clampSide(size.y);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    release({0, 0, 0, 255});
}

void PixelBuffer::fill(Color c) {
    if (allocated_.load(std::memory_order_acquire)) {
        std::ranges::fill(pixels_, c);
    } else {
        pending_ = c;
    }
}

void PixelBuffer::allocate() const {
    std::lock_guard lock(allocation_);
    // Checked again under the lock: a second thread that waited here would otherwise assign again
    // and wipe pixels already written.
    if (allocated_.load(std::memory_order_relaxed)) return;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), pending_);
    allocated_.store(true, std::memory_order_release);
}

void PixelBuffer::release(Color pending) {
    // The swap frees the memory, where clear() would keep the capacity.
    std::vector<Color>().swap(pixels_);
    allocated_.store(false, std::memory_order_release);
    pending_ = pending;
}

}  // namespace qf
