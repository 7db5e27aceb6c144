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
    IntOperator* mode_ = bind<IntOperator>("mode");
    Vector2IntOperator* pointA_ = bind<Vector2IntOperator>("pointA");
    Vector2IntOperator* pointB_ = bind<Vector2IntOperator>("pointB");
    ColorOperator* colorA_ = bind<ColorOperator>("colorA");
    ColorOperator* curve_ = bind<ColorOperator>("curve");
    ColorOperator* colorB_ = bind<ColorOperator>("colorB");
};

}  // namespace qf
