#pragma once

#include "bitmap/bitmap_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"

namespace qf {

// Rotates, zooms and shifts the input about a centre, with bilinear filtering; the image wraps
// around its edges.
class Transform2D : public BitmapOperator {
public:
    Transform2D() : BitmapOperator(DEFAULT_BITMAP_SIZE) {}
    int32_t getType() const override { return type_id::Transform2D; }
    void process() override;

private:
    Vector2IntOperator* offset_ = bind<Vector2IntOperator>("offset");
    IntOperator* rotation_ = bind<IntOperator>("rotation");
    Vector2IntOperator* zoom_ = bind<Vector2IntOperator>("zoom");
    Vector2IntOperator* center_ = bind<Vector2IntOperator>("center");
};

}  // namespace qf
