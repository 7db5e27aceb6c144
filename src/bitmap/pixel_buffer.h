#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "base/color.h"
#include "base/vector.h"
#include "core/field_limits.h"

namespace qf {

// An 8-bit RGBA image: row-major, row 0 on top, pixel (x, y) at y * width + x; each pixel is
// the bytes r, g, b, a (what GL_RGBA / GL_UNSIGNED_BYTE reads).
//
// Storage is allocated at the first access to the pixels (from any thread), already holding
// the colour the image was last filled with: a loaded graph whose bitmaps were never computed
// holds no pixel memory.
class PixelBuffer {
public:
    // Every pixel transparent black (0, 0, 0, 0).
    PixelBuffer(int32_t width, int32_t height);
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    // Same size: nothing happens and the pixels stay. Otherwise the old pixels are dropped and
    // every new pixel is opaque black. Sides are taken in 0..kMaxBitmapSide (a negative side
    // gives an image without storage).
    void resize(Vec2i size);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    Vec2i size() const { return {width_, height_}; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    Color* data() { return storage().data(); }
    const Color* data() const { return storage().data(); }
    std::span<Color> pixels() { return storage(); }
    std::span<const Color> pixels() const { return storage(); }
    Color* row(int32_t y) { return data() + static_cast<size_t>(y) * width_; }
    const Color* row(int32_t y) const { return data() + static_cast<size_t>(y) * width_; }
    Color& at(int32_t x, int32_t y) { return row(y)[x]; }
    const Color& at(int32_t x, int32_t y) const { return row(y)[x]; }

    // Every pixel c (without allocating when there is no storage yet).
    void fill(Color c);

private:
    std::vector<Color>& storage() const {
        if (!allocated_.load(std::memory_order_acquire)) allocate();
        return pixels_;
    }
    void allocate() const;
    void release(Color pending);

    int32_t width_ = 0;
    int32_t height_ = 0;
    mutable std::vector<Color> pixels_;
    mutable std::atomic<bool> allocated_{false};
    mutable std::mutex allocation_;
    Color pending_{0, 0, 0, 0};  // the colour of every pixel once allocated
};

}  // namespace qf
