#include "show_view.h"

#include <stdexcept>
#include <string>

#include "platform/gl_context.h"
#include "platform/gl_state.h"
#include "playback/frame_loop.h"

namespace qf::editor {

ShowView::ShowView(int32_t width, int32_t height) : width_(width), height_(height) {
    GlStateGuard state;
    state.texture2D();
    state.framebuffers();
    gl.GenTextures(1, &color_);
    gl.BindTexture(GL_TEXTURE_2D, color_);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Depth and stencil as the window's drawing area has them.
    gl.GenTextures(1, &depth_);
    gl.BindTexture(GL_TEXTURE_2D, depth_);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8_EXT, width, height, 0, GL_DEPTH_STENCIL_EXT,
                  GL_UNSIGNED_INT_24_8_EXT, nullptr);
    gl.GenFramebuffersEXT(1, &framebuffer_);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
    gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, color_,
                               0);
    gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depth_,
                               0);
    gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D, depth_,
                               0);
    const bool complete =
        !gl.CheckFramebufferStatusEXT ||
        gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    if (complete) {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    state.restore();
    if (!complete) {
        release();
        throw std::runtime_error("the GL driver cannot draw the show into a " +
                                 std::to_string(width) + "x" + std::to_string(height) +
                                 " texture for the editor");
    }
}

ShowView::~ShowView() {
    release();
}

void ShowView::release() {
    if (framebuffer_) gl.DeleteFramebuffersEXT(1, &framebuffer_);
    if (color_) gl.DeleteTextures(1, &color_);
    if (depth_) gl.DeleteTextures(1, &depth_);
    framebuffer_ = color_ = depth_ = 0;
}

float ShowView::draw(const Graph& graph, AudioFeed* feed, double position) {
    // The show draws "into the window" through the screen binding: for this frame, ours.
    struct Redirect {
        GLuint previous = screenFramebuffer();
        explicit Redirect(GLuint target) {
            setScreenFramebuffer(target);
            bindScreen();
        }
        ~Redirect() {
            setScreenFramebuffer(previous);
            bindScreen();
        }
    } redirect(framebuffer_);
    GlStateGuard state;
    state.viewport();
    gl.Viewport(0, 0, width_, height_);
    return drawShowFrameAt(graph, feed, position);
}

void ShowView::readPixels(uint8_t* rgba) const {
    GlStateGuard state;
    state.texture2D();
    state.pixelStore(GL_PACK_ALIGNMENT, 1);
    gl.BindTexture(GL_TEXTURE_2D, color_);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

}  // namespace qf::editor
