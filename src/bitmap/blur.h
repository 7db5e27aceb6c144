#pragma once

#include <vector>

#include "bitmap/bitmap_operator.h"
#include "core/int_operator.h"

namespace qf {

// Separable convolution with a box, triangle or Gaussian kernel, horizontally, vertically or
// both. Without wrap the pixels past an edge are left out and the weights renormalised. A
// radius above kMaxBlurRadius acts as it; a negative radius has no weights at all and gives
// transparent black.
class Blur : public BitmapOperator {
public:
    Blur() : BitmapOperator(256, 256), intermediate_(0, 0) {}
    int32_t getType() const override { return type_id::Blur; }
    void process() override;

    IntOperator& kernel() { return *kernel_; }
    IntOperator& direction() { return *direction_; }
    IntOperator& wrap() { return *wrap_; }
    IntOperator& radius() { return *radius_; }
    IntOperator& strength() { return *strength_; }

private:
    IntOperator* kernel_ = bind<IntOperator>("kernel");
    IntOperator* direction_ = bind<IntOperator>("direction");
    IntOperator* wrap_ = bind<IntOperator>("wrap");
    IntOperator* radius_ = bind<IntOperator>("radius");
    IntOperator* strength_ = bind<IntOperator>("strength");

    PixelBuffer intermediate_;  // the horizontal result when blurring both ways
};

// The kernel's 2 * radius + 1 weights (kernel 0 box, 1 triangle, 2 Gaussian; others box).
std::vector<float> blurKernel(int32_t kernel, int32_t radius);

}  // namespace qf
