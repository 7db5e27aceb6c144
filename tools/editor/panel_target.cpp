/*
 * Builds and frees a frame buffer with a colour texture and, on request, one packed depth and
 * stencil texture. make() returns early when the size and the depth choice are unchanged;
 * otherwise it frees the old objects and builds new ones under a state guard. release() goes back
 * to the empty state, from which make() can start again.
 */
#include "panel_target.h"

#include "platform/gl_state.h"

namespace qf::editor {

namespace {

GLuint makeTexture(GLenum filter, GLint format, int32_t width, int32_t height, GLenum layout,
                   GLenum type) {
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // The filter has to be set: GL's default minifying filter reads mipmaps, and with level 0
    // alone the texture would be incomplete.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, layout, type, nullptr);
    return texture;
}

}  // namespace

bool PanelTarget::make(int32_t width, int32_t height, bool withDepth) {
    // A target the driver refused is kept too: asking again at that size returns false without
    // another try.
    if (framebuffer_ && width == width_ && height == height_ && withDepth == (depth_ != 0))
        return complete_;
    // Comes before the sizes are stored, since release() sets them to zero.
    release();
    width_ = width;
    height_ = height;
    GlStateGuard state;
    state.texture2D();
    state.framebuffers();
    color_ = makeTexture(GL_LINEAR, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
    gl.GenFramebuffersEXT(1, &framebuffer_);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
    gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, color_,
                               0);
    if (withDepth) {
        depth_ = makeTexture(GL_NEAREST, GL_DEPTH24_STENCIL8_EXT, width, height,
                             GL_DEPTH_STENCIL_EXT, GL_UNSIGNED_INT_24_8_EXT);
        gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                   depth_, 0);
        gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                   depth_, 0);
    }
    // Without the entry point to ask, the target is taken as complete.
    complete_ = !gl.CheckFramebufferStatusEXT ||
                gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    return complete_;
}

void PanelTarget::release() {
    if (framebuffer_) gl.DeleteFramebuffersEXT(1, &framebuffer_);
    if (color_) gl.DeleteTextures(1, &color_);
    if (depth_) gl.DeleteTextures(1, &depth_);
    framebuffer_ = color_ = depth_ = 0;
    width_ = height_ = 0;
    complete_ = false;
}

}  // namespace qf::editor
