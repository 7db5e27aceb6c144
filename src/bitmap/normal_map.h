#pragma once

#include "bitmap/bitmap_operator.h"
#include "core/float_operator.h"

namespace qf {

// Heights in the input's red channel to a tangent-space normal map: the normal in r, g, b
// (128 = 0) and the height in alpha.
class NormalMap : public BitmapOperator {
public:
    NormalMap() : BitmapOperator(DEFAULT_BITMAP_SIZE) {}
    int32_t getType() const override { return type_id::NormalMap; }
    // Images narrower (shorter) than 2 pixels have no slope along that axis; strength 0 gives
    // flat normals (0, 0, 1).
    void process() override;

private:
    FloatOperator* strength_ = bind<FloatOperator>("strength");
};

}  // namespace qf
