#pragma once

#include "bitmap/bitmap_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"

namespace qf {

// Moves the pixels of input 0 by a map (input 1): an offset map (red and green, 128 = still)
// or a bump map (the slope of its red channel).
class Displace : public BitmapOperator {
public:
    Displace() : BitmapOperator(DEFAULT_BITMAP_SIZE) {}
    int32_t getType() const override { return type_id::Displace; }
    // A map of another size than the image is read at positions clamped into it; an empty
    // map moves nothing.
    void process() override;

private:
    Vector2IntOperator* amount_ = bind<Vector2IntOperator>("amount");
    IntOperator* mode_ = bind<IntOperator>("mode");
    IntOperator* wrap_ = bind<IntOperator>("wrap");
};

}  // namespace qf
