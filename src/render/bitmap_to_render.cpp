#include "render/bitmap_to_render.h"

#include <algorithm>
#include <vector>

#include "bitmap/bitmap_operator.h"
#include "core/demo_context.h"
#include "core/resource_meter.h"
#include "platform/gl_accepts.h"
#include "platform/gl_errors.h"
#include "platform/gl_helpers.h"
#include "render/drawing_context.h"

namespace qf {

namespace {

// The graphics memory of an RGBA8 texture, with every mipmap level when it has them.
int64_t textureBytes(int32_t w, int32_t h, bool mipmaps) {
    int64_t bytes = 4 * int64_t{w} * h;
    while (mipmaps && (w > 1 || h > 1)) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        bytes += 4 * int64_t{w} * h;
    }
    return bytes;
}

}  // namespace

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
    const GlDrawer drawer(*this);
    // An input of another family counts as none.
    BitmapOperator* bitmap = inputCount() > 0 ? asBitmap(input(0)) : nullptr;
    if (!bitmap) {
        gl.DeleteTextures(1, &bitmapTexture_);
        bitmapTexture_ = 0;
        width_ = height_ = 0;
        holdResultBytes(0);
        return;  // still dirty: an input connected later is uploaded at once
    }
    if (bitmap->isDirty()) bitmap->process();
    if (isDirty()) {
        const PixelBuffer& pixels = bitmap->readPixelBuffer();
        const int32_t w = pixels.width(), h = pixels.height();
        const int64_t bytes = textureBytes(w, h, mipmaps_->getValue() != 0);
        holdResultBytes(bytes);
        spendDrawing(DrawingCost::kPerDraw + bytes / 4 * DrawingCost::kPerPixel);  // the upload
        if (bitmapTexture_ == 0) gl.GenTextures(1, &bitmapTexture_);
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
        const GLint minFilter = mipmaps_->getValue() == 0 ? magFilter : minFilter_->getValue();
        // A filter GL refuses leaves the texture's own (a fresh texture's minification wants
        // mipmaps, so without them it draws untextured).
        if (glAcceptsTextureParameter(GL_TEXTURE_MAG_FILTER, magFilter))
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
        if (glAcceptsTextureParameter(GL_TEXTURE_MIN_FILTER, minFilter))
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glErrorLog().readFlag();  // what is pending is not the upload's
        if (mipmaps_->getValue() != 0) {
            gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                              flipped.data());
        }
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      flipped.data());
        if (const GLenum error = glErrorLog().readFlag(); error != GL_NO_ERROR)
            failMaking(error, "the " + std::to_string(w) + " x " + std::to_string(h) + " texture");
    }
    clearDirty();
    if (bitmapTexture_ != 0) drawingOf(*this).pictureComplete(*this, bitmapTexture_);
}

}  // namespace qf
