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
    Vector2IntOperator* position_ = bind<Vector2IntOperator>("position");
    ColorOperator* color_ = bind<ColorOperator>("color");
    IntOperator* size_ = bind<IntOperator>("size");
    IntOperator* style_ = bind<IntOperator>("style");
    IntOperator* hint_ = bind<IntOperator>("hint");
    Vector2IntOperator* range_ = bind<Vector2IntOperator>("range");

    String fontFamily_{""};
    String text_{""};
};

}  // namespace qf
