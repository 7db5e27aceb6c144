#include "render/current_render_target.h"

#include "core/demo_context.h"
#include "platform/gl_api.h"
#include "platform/gl_context.h"
#include "render/render_target.h"

namespace qf {

void CurrentRenderTarget::set(RenderTarget* target) {
    if (target_) target_->endTarget();
    target_ = target;
}

void CurrentRenderTarget::restore(const DemoContext& show) {
    if (target_) {
        target_->bindTarget();
        return;
    }
    // Back to the window, over its whole drawing area: the viewport of the last off-screen
    // texture would otherwise squeeze whatever draws next into that texture's size.
    bindScreen();
    const Vec2i screen = show.getScreenSize();
    gl.Viewport(0, 0, screen.x, screen.y);
}

Vec2i CurrentRenderTarget::currentSize() const {
    return target_ ? target_->targetSize() : Vec2i{};
}

}  // namespace qf
