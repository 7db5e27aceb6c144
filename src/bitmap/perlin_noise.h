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
    // Octaves beyond this add nothing visible (the lattice coordinates leave the int range);
    // the cap keeps a hostile count from running for hours.
    static constexpr int32_t kMaxOctaves = 64;

    PerlinNoise() : BitmapOperator(256, 256) {}
    int32_t getType() const override { return type_id::PerlinNoise; }
    void process() override;

private:
    IntOperator* persistence_ = addParameter<IntOperator>("persistence");  // amplitude ratio * 255
    [[maybe_unused]] IntOperator* unused_ = addParameter<IntOperator>("unused");  // read, no effect
    IntOperator* octaves_ = addParameter<IntOperator>("octaves");                 // 0..kMaxOctaves
    IntOperator* seed_ = addParameter<IntOperator>("seed");
    IntOperator* tileable_ = addParameter<IntOperator>("tileable");  // 1: repeats seamlessly
    ColorOperator* colorLow_ = addParameter<ColorOperator>("colorLow");
    ColorOperator* colorHigh_ = addParameter<ColorOperator>("colorHigh");

    std::vector<float> values_;  // one per pixel, kept between computations
};

}  // namespace qf
