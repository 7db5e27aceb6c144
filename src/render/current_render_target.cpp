#include "render/current_render_target.h"

#include "platform/gl_api.h"
#include "render/render_target.h"

namespace qf {

CurrentRenderTarget& CurrentRenderTarget::instance() {
    static CurrentRenderTarget* current = new CurrentRenderTarget;  // kept until the process ends
    return *current;
}

void CurrentRenderTarget::set(RenderTarget* target) {
    if (target_) target_->endTarget();
    target_ = target;
}

void CurrentRenderTarget::restore() {
    if (target_) {
        target_->bindTarget();
        return;
    }
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

Vec2i CurrentRenderTarget::currentSize() const {
    return target_ ? target_->targetSize() : Vec2i{};
}

}  // namespace qf
