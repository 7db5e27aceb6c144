#include "render/render_target.h"

#include "core/demo_context.h"
#include "core/field_limits.h"
#include "platform/gl_context.h"
#include "render/drawing_context.h"

namespace qf {

namespace {
bool usableSize(int32_t w, int32_t h) {
    return w > 0 && h > 0 && w <= kMaxTextureSide && h <= kMaxTextureSide;
}
}  // namespace

RenderTarget::~RenderTarget() {
    const DemoContext* show = context();
    if (!show || !show->drawing()) return;
    CurrentRenderTarget& current = show->drawing()->target;
    if (current.get() == this) current.forget();
}

bool RenderTarget::hasDestination() const {
    return mode_->getValue() == 0 || output_;
}

void RenderTarget::process() {
    width_ = width_p_->getValue();
    height_ = height_p_->getValue();
    if (output_) output_->setMultisample(samples_->getValue(), linearFilter_->getValue() != 0);
    clearDirty();
}

void RenderTarget::draw() {
    DrawingContext& drawing = drawingOf(*this);
    if (mode_->getValue() == 1) {
        if (output_ && output_->size() != Vec2i{width_, height_}) output_.reset();
        const int32_t w = width_p_->getValue(), h = height_p_->getValue();
        // A size GL cannot make stays without a texture; binding then leaves the destination
        // as it was.
        if (!output_ && usableSize(w, h)) {
            output_ = drawing.textures.acquire({w, h}, true);
            output_->setMultisample(samples_->getValue(), linearFilter_->getValue() != 0);
        }
    }
    drawing.target.set(this);
    // Clearing without a destination would wipe whatever target happens to be bound.
    if (!hasDestination()) return;
    bindTarget();
    const Color c = clearColor_->getComponents();
    gl.ClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    const int32_t flags = clearFlags_->getValue();
    GLbitfield mask = 0;
    if (flags & 1) mask |= GL_COLOR_BUFFER_BIT;
    if (flags & 2) mask |= GL_DEPTH_BUFFER_BIT;
    gl.Clear(mask);
}

void RenderTarget::bindTarget() {
    if (mode_->getValue() != 0) {
        // Modes other than 0 and 1 never acquire a texture: nothing to bind then.
        if (output_) output_->bind();
        return;
    }
    bindScreen();
    const Vec2i screen = context()->getScreenSize();
    gl.Viewport(0, 0, screen.x, screen.y);
}

void RenderTarget::endTarget() {
    invalidate();
    const DrawingContext& drawing = drawingOf(*this);
    if (mode_->getValue() == 0) {
        drawing.pictureComplete(*this, 0);  // on the window, which is still current
    } else if (output_) {
        output_->resolve(*context());
        drawing.pictureComplete(*this, output_->colorTexture());
    }
}

Vec2i RenderTarget::targetSize() const {
    if (mode_->getValue() != 0) return output_ ? output_->size() : Vec2i{};
    return context()->getScreenSize();
}

}  // namespace qf
