#pragma once

#include "bitmap/bitmap_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"

namespace qf {

// Layers its inputs like a paint program: input 0 is the background, each further input is
// laid over the result so far, centred and shifted by offset, through one of 15 blend
// functions and one of 7 alpha treatments. The image has the size of input 0.
class Merge : public BitmapOperator {
public:
    Merge() : BitmapOperator(DEFAULT_BITMAP_SIZE) {}
    int32_t getType() const override { return type_id::Merge; }
    void process() override;

    // The working alphas blend function 0 reads: the result alpha and the layer alpha as last
    // set. Alpha treatments 1 and 6 leave them as they were (0 in a fresh object).
    struct WorkingAlphas {
        int32_t result = 0;
        int32_t layer = 0;
    };

private:
    void layOver(const PixelBuffer& base, const PixelBuffer& layer, PixelBuffer& destination);

    // 0 alpha-weighted mix, 1 multiply, 2 screen, 3 overlay, 4 dodge, 5 add, 6 subtract,
    // 7 and, 8 or, 9 xor, 10 remainder, 11 darken, 12 lighten, 13 difference, 14 compare
    IntOperator* blendMode_ = addParameter<IntOperator>("blendMode");
    IntOperator* alphaMode_ = addParameter<IntOperator>("alphaMode");  // 0..6
    IntOperator* clamp_ = addParameter<IntOperator>("clamp");  // non-zero: clamp, else low 8 bits
    ColorOperator* colorAbove_ =
        addParameter<ColorOperator>("colorAbove");  // compare: base brighter
    ColorOperator* colorOther_ = addParameter<ColorOperator>("colorOther");    // compare: otherwise
    Vector2IntOperator* offset_ = addParameter<Vector2IntOperator>("offset");  // pixels

    // Kept between computations: an out-of-range mode reuses the last valid one.
    int32_t blend_ = 0;
    int32_t alphaTreatment_ = 0;
    bool clampChannels_ = false;
    Color above_{0, 0, 0, 255};
    Color other_{0, 0, 0, 255};
    Vec2i shift_{0, 0};
    WorkingAlphas alphas_;
};

}  // namespace qf
