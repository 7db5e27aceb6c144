#pragma once

#include <vector>

#include "bitmap/bitmap_operator.h"
#include "core/int_operator.h"

namespace qf {

// Separable convolution with a box, triangle or Gaussian kernel, horizontally, vertically or
// both. Without wrap the pixels past an edge are left out and the weights renormalised.
class Blur : public BitmapOperator {
public:
    // Radii above this act as this (the kernel would be wider than any image); a negative
    // radius has no weights at all and gives transparent black.
    static constexpr int32_t kMaxRadius = 1024;

    Blur() : BitmapOperator(256, 256), intermediate_(0, 0) {}
    int32_t getType() const override { return type_id::Blur; }
    void process() override;

    IntOperator& kernel() { return *kernel_; }
    IntOperator& direction() { return *direction_; }
    IntOperator& wrap() { return *wrap_; }
    IntOperator& radius() { return *radius_; }
    IntOperator& strength() { return *strength_; }

private:
    IntOperator* kernel_ = addParameter<IntOperator>("kernel");  // 0 box, 1 triangle, 2 Gaussian
    IntOperator* direction_ =
        addParameter<IntOperator>("direction");                  // 0 horizontal, 1 vertical, 2 both
    IntOperator* wrap_ = addParameter<IntOperator>("wrap");      // non-zero: wrap around the edges
    IntOperator* radius_ = addParameter<IntOperator>("radius");  // pixels, 0..kMaxRadius
    IntOperator* strength_ =
        addParameter<IntOperator>("strength");  // gain * 16: 16 keeps brightness

    PixelBuffer intermediate_;  // the horizontal result when blurring both ways
};

// The kernel's 2 * radius + 1 weights (kernel 0 box, 1 triangle, 2 Gaussian; others box).
std::vector<float> blurKernel(int32_t kernel, int32_t radius);

}  // namespace qf
