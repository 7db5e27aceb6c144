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
    IntOperator* alignX_ = bind<IntOperator>("alignX");
    IntOperator* alignY_ = bind<IntOperator>("alignY");
    IntOperator* tile_ = bind<IntOperator>("tile");
    ColorOperator* background_ = bind<ColorOperator>("background");
};

}  // namespace qf
