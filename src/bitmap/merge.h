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

    IntOperator* blendMode_ = bind<IntOperator>("blendMode");
    IntOperator* alphaMode_ = bind<IntOperator>("alphaMode");
    IntOperator* clamp_ = bind<IntOperator>("clamp");
    ColorOperator* colorAbove_ = bind<ColorOperator>("colorAbove");
    ColorOperator* colorOther_ = bind<ColorOperator>("colorOther");
    Vector2IntOperator* offset_ = bind<Vector2IntOperator>("offset");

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
