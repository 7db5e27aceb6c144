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
    Vector2IntOperator* position_ = bind<Vector2IntOperator>("position");
    Vector2IntOperator* size_ = bind<Vector2IntOperator>("size");
    ColorOperator* color_ = bind<ColorOperator>("color");
};

}  // namespace qf
