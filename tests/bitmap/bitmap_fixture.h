#pragma once

// Helpers for the bitmap tests: a source bitmap with given pixels, parameter setters by
// position, and pixel comparisons.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "bitmap/bitmap_operator.h"
#include "bitmap/row_parallel.h"
#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"

namespace qf::testing {

// Colour and size values usable inside test macros (no braces, whose commas split arguments).
inline Color rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {r, g, b, a};
}
inline Vec2i vec2i(int32_t x, int32_t y) {
    return {x, y};
}

// An input image set by the test; it computes nothing.
class SourceBitmap : public BitmapOperator {
public:
    SourceBitmap(int32_t width, int32_t height) : BitmapOperator(width, height) {}
    int32_t getType() const override { return 0; }
    void process() override { clearDirty(); }
    void resizeToSource() override {}

    // Every pixel from f(x, y).
    SourceBitmap& paint(const std::function<Color(int32_t, int32_t)>& f) {
        for (int32_t y = 0; y < buffer_.height(); ++y)
            for (int32_t x = 0; x < buffer_.width(); ++x) buffer_.at(x, y) = f(x, y);
        return *this;
    }
};

// A deterministic jumble of bytes, different in every channel.
inline Color noisePixel(int32_t x, int32_t y, uint32_t salt = 0) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 salt * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return Color::fromWord(h);
}

inline void setInt(Operator& op, int32_t index, int32_t v) {
    static_cast<IntOperator*>(op.parameter(index))->setValue(v);
}
inline void setFloat(Operator& op, int32_t index, float v) {
    static_cast<FloatOperator*>(op.parameter(index))->setValue(v);
}
inline void setColor(Operator& op, int32_t index, Color c) {
    static_cast<ColorOperator*>(op.parameter(index))->setComponents(c.toWord());
}
inline void setVec2i(Operator& op, int32_t index, int32_t x, int32_t y) {
    static_cast<Vector2IntOperator*>(op.parameter(index))->setComponents({x, y});
}

inline std::vector<Color> pixelsOf(BitmapOperator& op) {
    if (op.isDirty()) op.process();
    const PixelBuffer& b = op.readPixelBuffer();
    return {b.pixels().begin(), b.pixels().end()};
}

inline std::string describe(Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

// The first differing pixel, for a readable failure; empty when all agree.
inline std::string firstDifference(const PixelBuffer& got, const std::vector<Color>& want) {
    if (got.pixels().size() != want.size()) {
        return "size " + std::to_string(got.pixels().size()) + " vs " + std::to_string(want.size());
    }
    for (size_t i = 0; i < want.size(); ++i) {
        if (!(got.pixels()[i] == want[i])) {
            const auto w = static_cast<size_t>(std::max(got.width(), 1));
            return "pixel (" + std::to_string(i % w) + ", " + std::to_string(i / w) + "): got " +
                   describe(got.pixels()[i]) + ", want " + describe(want[i]);
        }
    }
    return "";
}

// Runs the body with the bitmap code on one thread, restoring the default afterwards.
class SingleThreaded {
public:
    SingleThreaded() { setBitmapThreadCount(1); }
    ~SingleThreaded() { setBitmapThreadCount(0); }
};

}  // namespace qf::testing

namespace qf {
inline std::ostream& operator<<(std::ostream& os, const Color& c) {
    return os << testing::describe(c);
}
inline std::ostream& operator<<(std::ostream& os, const Vec2i& v) {
    return os << "(" << v.x << ", " << v.y << ")";
}
}  // namespace qf
