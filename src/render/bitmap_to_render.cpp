#include "render/bitmap_to_render.h"

#include <algorithm>
#include <vector>

#include "bitmap/bitmap_operator.h"
#include "core/demo_context.h"
#include "platform/gl_helpers.h"
#include "render/drawing_context.h"

namespace qf {

BitmapToRender::~BitmapToRender() {
    // Only an operator that made a texture calls GL: one that never drew may have no context.
    if (bitmapTexture_ != 0) gl.DeleteTextures(1, &bitmapTexture_);
}

void BitmapToRender::process() {
    // A lent picture needs no bitmap of its own.
    const DemoContext* show = context();
    lender_ = show && show->drawing() ? show->drawing()->lenderOf(*this) : nullptr;
    if (lender_) {
        const Vec2i size = lender_->outputSize();
        width_ = size.x;
        height_ = size.y;
        clearDirty();
        return;
    }
    // An input of another family counts as none.
    BitmapOperator* bitmap = inputCount() > 0 ? asBitmap(input(0)) : nullptr;
    if (!bitmap) {
        gl.DeleteTextures(1, &bitmapTexture_);
        bitmapTexture_ = 0;
        width_ = height_ = 0;
        return;  // still dirty: an input connected later is uploaded at once
    }
    if (bitmap->isDirty()) bitmap->process();
    if (isDirty()) {
        if (bitmapTexture_ == 0) gl.GenTextures(1, &bitmapTexture_);
        const PixelBuffer& pixels = bitmap->readPixelBuffer();
        const int32_t w = pixels.width(), h = pixels.height();
        width_ = w;
        height_ = h;
        // GL's rows run bottom-up: the bitmap's top row goes last.
        std::vector<Color> flipped(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int32_t y = 0; y < h; ++y) {
            const Color* row = pixels.row(h - 1 - y);
            std::copy(row, row + w, flipped.begin() + static_cast<ptrdiff_t>(y) * w);
        }
        gl.BindTexture(GL_TEXTURE_2D, bitmapTexture_);
        const GLint magFilter = magFilter_->getValue();
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
        if (mipmaps_->getValue() == 0) {
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, magFilter);
        } else {
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter_->getValue());
            gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                              flipped.data());
        }
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      flipped.data());
    }
    clearDirty();
    if (bitmapTexture_ != 0) drawingOf(*this).pictureComplete(*this, bitmapTexture_);
}

}  // namespace qf
