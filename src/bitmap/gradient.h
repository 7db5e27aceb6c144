#pragma once

#include "bitmap/bitmap_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"

namespace qf {

// A linear ramp from colorA at pointA to colorB at pointB, shaped per channel by a curve and
// laid over the input (or transparent black).
class Gradient : public BitmapOperator {
public:
    Gradient() : BitmapOperator(DEFAULT_BITMAP_SIZE) {}
    int32_t getType() const override { return type_id::Gradient; }
    void process() override;

private:
    // 0 clamp, outside transparent; 1 clamp and fold (ends 255, middle 0), outside transparent;
    // 2 clamp, ends extended; 3 mirrored repetition with period 512.
    IntOperator* mode_ = addParameter<IntOperator>("mode");
    Vector2IntOperator* pointA_ = addParameter<Vector2IntOperator>("pointA");  // 1/256 of the size
    Vector2IntOperator* pointB_ = addParameter<Vector2IntOperator>("pointB");  // 1/256 of the size
    ColorOperator* colorA_ = addParameter<ColorOperator>("colorA");
    ColorOperator* curve_ =
        addParameter<ColorOperator>("curve");  // per-channel exponent, 128 linear
    ColorOperator* colorB_ = addParameter<ColorOperator>("colorB");
};

}  // namespace qf
