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
    // 0 disc, transparent outside; 1 ring from the rim one radius outwards, transparent inside;
    // 2 disc, colorOuter outside; others disc, then mirrored rings outside.
    IntOperator* mode_ = addParameter<IntOperator>("mode");
    Vector2IntOperator* center_ = addParameter<Vector2IntOperator>("center");  // 1/256 of the size
    IntOperator* radius_ = addParameter<IntOperator>("radius");                // pixels, not scaled
    ColorOperator* colorInner_ = addParameter<ColorOperator>("colorInner");
    ColorOperator* curve_ =
        addParameter<ColorOperator>("curve");  // per-channel exponent, 128 linear
    ColorOperator* colorOuter_ = addParameter<ColorOperator>("colorOuter");
};

}  // namespace qf
