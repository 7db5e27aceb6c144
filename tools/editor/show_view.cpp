/*
 * Lets the frame loop draw the show into a texture by making a target of its own the program's
 * screen framebuffer while a frame is drawn. The constructor makes that target and clears it to
 * black, so the texture holds a defined picture before the first draw().
 */
#include "show_view.h"

#include <stdexcept>
#include <string>

#include "platform/gl_context.h"
#include "platform/gl_state.h"
#include "playback/frame_loop.h"

namespace qf::editor {

ShowView::ShowView(int32_t width, int32_t height) {
    if (!target_.make(width, height, /*withDepth=*/true))
        throw std::runtime_error("the GL driver cannot draw the show into a " +
                                 std::to_string(width) + "x" + std::to_string(height) +
                                 " texture for the editor");
    GlStateGuard state;
    state.framebuffers();
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, target_.framebuffer());
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

float ShowView::draw(const Graph& graph, AudioFeed* feed, double position) {
    // The show draws "into the window" through the screen binding: for this frame, ours.
    struct Redirect {
        // A member initialiser runs before the constructor's body, so the old screen is read
        // before setScreenFramebuffer() replaces it.
        GLuint previous = screenFramebuffer();
        explicit Redirect(GLuint target) {
            setScreenFramebuffer(target);
            bindScreen();
        }
        ~Redirect() {
            setScreenFramebuffer(previous);
            bindScreen();
        }
    } redirect(target_.framebuffer());
    GlStateGuard state;
    state.viewport();
    gl.Viewport(0, 0, target_.width(), target_.height());
    return drawShowFrameAt(graph, feed, position);
}

// GetTexImage writes all of level 0 at four bytes a pixel, so rgba must have room for width() *
// height() * 4 bytes.
void ShowView::readPixels(uint8_t* rgba) const {
    GlStateGuard state;
    state.texture2D();
    state.pixelStore(GL_PACK_ALIGNMENT, 1);
    gl.BindTexture(GL_TEXTURE_2D, target_.color());
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

}  // namespace qf::editor
