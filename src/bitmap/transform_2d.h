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
    Vector2IntOperator* offset_ = addParameter<Vector2IntOperator>("offset");  // 1/256 of the size
    IntOperator* rotation_ = addParameter<IntOperator>("rotation");            // 255 = a full turn
    // Per axis: 256 keeps the size, 0 enlarges 32 times, 512 shrinks 32 times.
    Vector2IntOperator* zoom_ = addParameter<Vector2IntOperator>("zoom");
    Vector2IntOperator* center_ = addParameter<Vector2IntOperator>("center");  // 1/256 of the size
};

}  // namespace qf
