#pragma once

#include "core/int_operator.h"
#include "render/render_operator.h"

namespace qf {

// A bitmap's pixels as a GL texture, uploaded whenever the bitmap changed. The texture is kept
// while the operator lives, and deleted early when it has no bitmap input.
class BitmapToRender : public RenderOperator {
public:
    ~BitmapToRender() override;
    int32_t getType() const override { return type_id::BitmapToRender; }

    void process() override;
    GLuint texture() override { return lender_ ? lender_->texture() : bitmapTexture_; }
    // The size of the last uploaded bitmap.
    Vec2i outputSize() override { return {width_, height_}; }

private:
    IntOperator* magFilter_ = bind<IntOperator>("magFilter");
    IntOperator* mipmaps_ = bind<IntOperator>("mipmaps");
    IntOperator* minFilter_ = bind<IntOperator>("minFilter");
    GLuint bitmapTexture_ = 0;
    RenderOperator* lender_ = nullptr;  // whose texture this one shows (DrawingContext::lenders)
};

}  // namespace qf
