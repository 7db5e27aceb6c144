#pragma once

#include "base/string.h"
#include "bitmap/bitmap_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"

namespace qf {

// A line of text drawn over the input (or transparent black).
class Text : public BitmapOperator {
public:
    Text() : BitmapOperator(DEFAULT_BITMAP_SIZE) {}
    int32_t getType() const override { return type_id::Text; }
    // position, color, size, the font family (a string), style, hint, range, the text (a
    // string).
    void load(LoadContext& in) override;
    void process() override;

    const String& fontFamily() const { return fontFamily_; }
    const String& text() const { return text_; }

    // The characters drawn for a range (x first, y one past the last) of a text of this
    // length: {start, count}.
    static Vec2i characterRange(Vec2i range, int32_t length);

private:
    Vector2IntOperator* position_ =
        addParameter<Vector2IntOperator>("position");  // 1/256 of the size
    ColorOperator* color_ = addParameter<ColorOperator>("color");
    IntOperator* size_ =
        addParameter<IntOperator>("size");  // em size in 1/256 of the height, points
    IntOperator* style_ =
        addParameter<IntOperator>("style");  // 1 bold, 2 italic, 4 underline, 8 strike
    // 0 one bit per pixel, grid-fitted; 1 one bit per pixel; 2 anti-aliased, grid-fitted;
    // 3 anti-aliased; 4 (and others) anti-aliased, grid-fitted.
    IntOperator* hint_ = addParameter<IntOperator>("hint");
    Vector2IntOperator* range_ = addParameter<Vector2IntOperator>("range");  // characters drawn

    String fontFamily_{""};
    String text_{""};
};

}  // namespace qf
