#pragma once

#include "bitmap/bitmap_operator.h"
#include "core/vector_parameters.h"

namespace qf {

// Levels and gamma per channel: inLow..inHigh is stretched to 0..255, bent by the gamma curve
// and mapped to outLow..outHigh.
class AdjustLevel2D : public BitmapOperator {
public:
    AdjustLevel2D() : BitmapOperator(256, 256) {}
    int32_t getType() const override { return type_id::AdjustLevel2D; }
    void process() override;

private:
    ColorOperator* inLow_ = bind<ColorOperator>("inLow");
    ColorOperator* inHigh_ = bind<ColorOperator>("inHigh");
    ColorOperator* gamma_ = bind<ColorOperator>("gamma");
    ColorOperator* outLow_ = bind<ColorOperator>("outLow");
    ColorOperator* outHigh_ = bind<ColorOperator>("outHigh");
};

}  // namespace qf
