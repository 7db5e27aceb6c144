#pragma once

#include "bitmap/bitmap_operator.h"

namespace qf {

// Raw pixels stored in the stream. Its size and pixels never change after loading; until then
// it is opaque red, so a missing image shows.
class ExternalBitmapRAW : public BitmapOperator {
public:
    ExternalBitmapRAW();
    int32_t getType() const override { return type_id::ExternalBitmapRAW; }
    // int32 width, int32 height, then width * height * 4 bytes r, g, b, a, row 0 on top.
    void load(LoadContext& in) override;
    void process() override { clearDirty(); }
    void invalidate() override { Operator::invalidate(); }
    void resizeToSource() override {}
    bool sizesItself() const override { return true; }
};

}  // namespace qf
