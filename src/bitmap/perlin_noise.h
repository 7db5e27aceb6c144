#pragma once

#include <vector>

#include "bitmap/bitmap_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"

namespace qf {

// Fractal value noise over the image (0..1 on both axes), stretched to the full range between
// its smallest and largest value and coloured from colorLow to colorHigh. An input gives only
// the size.
class PerlinNoise : public BitmapOperator {
public:
    PerlinNoise() : BitmapOperator(256, 256) {}
    int32_t getType() const override { return type_id::PerlinNoise; }
    void process() override;

private:
    IntOperator* persistence_ = bind<IntOperator>("persistence");
    [[maybe_unused]] IntOperator* unused_ = bind<IntOperator>("unused");
    IntOperator* octaves_ = bind<IntOperator>("octaves");
    IntOperator* seed_ = bind<IntOperator>("seed");
    IntOperator* tileable_ = bind<IntOperator>("tileable");
    ColorOperator* colorLow_ = bind<ColorOperator>("colorLow");
    ColorOperator* colorHigh_ = bind<ColorOperator>("colorHigh");

    std::vector<float> values_;  // one per pixel, kept between computations
};

}  // namespace qf
