#pragma once

#include "bitmap/bitmap_operator.h"
#include "core/vector_parameters.h"

namespace qf {

// A flat colour at the size stored in the stream; an input is computed but never sizes it.
class Canvas : public BitmapOperator {
public:
    Canvas() : BitmapOperator(DEFAULT_BITMAP_SIZE) {}
    int32_t getType() const override { return type_id::Canvas; }
    // int32 width, int32 height, then the parameter.
    void load(LoadContext& in) override;
    void process() override;
    void resizeToSource() override {}
    bool sizesItself() const override { return true; }

    ColorOperator& fill() { return *fill_; }

private:
    ColorOperator* fill_ = bind<ColorOperator>("fill");
};

}  // namespace qf
