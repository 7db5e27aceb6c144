#pragma once

#include "bitmap/bitmap_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"

namespace qf {

// Puts its input on a canvas of the size stored in the stream: placed by alignment on a
// background, or repeated over the whole canvas.
class CanvasSize : public BitmapOperator {
public:
    CanvasSize() : BitmapOperator(DEFAULT_BITMAP_SIZE) {}
    int32_t getType() const override { return type_id::CanvasSize; }
    // int32 width, int32 height, then the parameters.
    void load(LoadContext& in) override;
    void process() override;
    void resizeToSource() override {}
    bool sizesItself() const override { return true; }

private:
    // Placement of a smaller input: 0 right (bottom), 1 centre, 2 left (top); of a larger
    // input, the part shown: 0 left (top), 1 centre, 2 right (bottom). Other values act as 0.
    // When tiling: the phase, 0 none, 1 half the input, others the canvas size mod the input.
    IntOperator* alignX_ = addParameter<IntOperator>("alignX");
    IntOperator* alignY_ = addParameter<IntOperator>("alignY");
    IntOperator* tile_ = addParameter<IntOperator>("tile");  // non-zero: repeat the input
    ColorOperator* background_ = addParameter<ColorOperator>("background");
};

}  // namespace qf
