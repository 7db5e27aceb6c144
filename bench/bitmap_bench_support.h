#pragma once

// What the bitmap benchmarks share: a noisy source image and setters for parameters by index.

#include "bitmap/bitmap_operator.h"
#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"

namespace qf::bench {

// An input image with every byte different from its neighbours.
class Source : public BitmapOperator {
public:
    explicit Source(int32_t side) : BitmapOperator(side, side) {
        uint32_t h = 12345;
        for (Color& c : buffer_.pixels()) {
            h = h * 1664525u + 1013904223u;
            c = Color::fromWord(h);
        }
    }
    int32_t getType() const override { return 0; }
    void process() override { clearDirty(); }
    void resizeToSource() override {}
};

inline void setInt(Operator& op, int32_t i, int32_t v) {
    static_cast<IntOperator*>(op.parameter(i))->setValue(v);
}
inline void setColor(Operator& op, int32_t i, Color c) {
    static_cast<ColorOperator*>(op.parameter(i))->setComponents(c.toWord());
}
inline void setVec2i(Operator& op, int32_t i, int32_t x, int32_t y) {
    static_cast<Vector2IntOperator*>(op.parameter(i))->setComponents({x, y});
}
inline void setFloat(Operator& op, int32_t i, float v) {
    static_cast<FloatOperator*>(op.parameter(i))->setValue(v);
}

}  // namespace qf::bench
