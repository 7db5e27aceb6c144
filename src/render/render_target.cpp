#include "render/render_target.h"

#include "core/demo_context.h"
#include "core/field_limits.h"
#include "platform/gl_context.h"
#include "render/current_render_target.h"
#include "render/render_texture.h"

namespace qf {

namespace {
bool usableSize(int32_t w, int32_t h) {
    return w > 0 && h > 0 && w <= kMaxTextureSide && h <= kMaxTextureSide;
}
}  // namespace

RenderTarget::~RenderTarget() {
    if (CurrentRenderTarget::instance().get() == this) CurrentRenderTarget::instance().forget();
}

bool RenderTarget::hasDestination() const {
    return mode_->getValue() == 0 || renderTexture_ != nullptr;
}

void RenderTarget::process() {
    width_ = width_p_->getValue();
    height_ = height_p_->getValue();
    if (renderTexture_)
        renderTexture_->setMultisample(samples_->getValue(), linearFilter_->getValue() != 0);
    clearDirty();
}

void RenderTarget::draw() {
    if (mode_->getValue() == 1) {
        if (renderTexture_ && renderTexture_->size() != Vec2i{width_, height_})
            releaseHeld(renderTexture_);
        const int32_t w = width_p_->getValue(), h = height_p_->getValue();
        // A size GL cannot make stays without a texture; binding then leaves the destination
        // as it was.
        if (!renderTexture_ && usableSize(w, h)) {
            renderTexture_ = RenderTexturePool::instance().acquire({w, h}, true);
            renderTexture_->setMultisample(samples_->getValue(), linearFilter_->getValue() != 0);
        }
    }
    CurrentRenderTarget::instance().set(this);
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
        if (renderTexture_) renderTexture_->bind();
        return;
    }
    bindScreen();
    const Vec2i screen = context()->getScreenSize();
    gl.Viewport(0, 0, screen.x, screen.y);
}

void RenderTarget::endTarget() {
    invalidate();
    if (mode_->getValue() != 0 && renderTexture_) renderTexture_->resolve(*context());
}

GLuint RenderTarget::texture() {
    if (!renderTexture_) return 0;
    const GLuint name = renderTexture_->colorTexture();
    if (renderTexture_->useCount == 0) renderTexture_ = nullptr;
    return name;
}

Vec2i RenderTarget::targetSize() const {
    if (mode_->getValue() != 0) return renderTexture_ ? renderTexture_->size() : Vec2i{};
    return context()->getScreenSize();
}

}  // namespace qf
