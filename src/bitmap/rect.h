#pragma once

#include "bitmap/bitmap_operator.h"
#include "core/vector_parameters.h"

namespace qf {

// A filled rectangle. Without an input the pixels outside keep the colour with alpha 0; with
// one, the colour is laid over the input inside and only alpha changes outside.
class Rect : public BitmapOperator {
public:
    Rect() : BitmapOperator(DEFAULT_BITMAP_SIZE) {}
    int32_t getType() const override { return type_id::Rect; }
    void process() override;

private:
    Vector2IntOperator* position_ =
        addParameter<Vector2IntOperator>("position");  // 1/256 of the size
    // 1/256 of the size, inclusive: (255, 255) from (0, 0) covers the whole image.
    Vector2IntOperator* size_ = addParameter<Vector2IntOperator>("size");
    ColorOperator* color_ = addParameter<ColorOperator>("color");
};

}  // namespace qf
