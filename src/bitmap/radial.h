#pragma once

#include "bitmap/bitmap_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"

namespace qf {

// A radial ramp from colorInner at the centre to colorOuter at the radius, shaped per channel
// by a curve and laid over the input (or transparent black).
class Radial : public BitmapOperator {
public:
    Radial() : BitmapOperator(DEFAULT_BITMAP_SIZE) {}
    int32_t getType() const override { return type_id::Radial; }
    void process() override;

private:
    IntOperator* mode_ = bind<IntOperator>("mode");
    Vector2IntOperator* center_ = bind<Vector2IntOperator>("center");
    IntOperator* radius_ = bind<IntOperator>("radius");
    ColorOperator* colorInner_ = bind<ColorOperator>("colorInner");
    ColorOperator* curve_ = bind<ColorOperator>("curve");
    ColorOperator* colorOuter_ = bind<ColorOperator>("colorOuter");
};

}  // namespace qf
