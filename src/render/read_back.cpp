#include "render/read_back.h"

#include <algorithm>

#include "platform/gl_context.h"

namespace qf {

void flipRows(std::vector<uint8_t>& rgba, int32_t width, int32_t height) {
    const size_t row = static_cast<size_t>(width) * 4;
    uint8_t* data = rgba.data();
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(data + static_cast<size_t>(top) * row,
                         data + static_cast<size_t>(top + 1) * row,
                         data + static_cast<size_t>(bottom) * row);
}

Picture readFramebuffer(int32_t width, int32_t height) {
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    // A multisampled screen is resolved into the surface first, as showing it would.
    const GLuint screen = screenFramebuffer();
    if (screen != 0) {
        gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, screen);
        gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 0);
        gl.BlitFramebufferEXT(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
    }
    GLint alignment = 4;
    gl.GetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    gl.PixelStorei(GL_PACK_ALIGNMENT, alignment);
    if (screen != 0) bindScreen();
    flipRows(p.rgba, width, height);
    return p;
}

Picture readTexture(GLuint texture) {
    GLint width = 0, height = 0, alignment = 4, previous = 0;
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    gl.GetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!p.rgba.empty()) gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    gl.PixelStorei(GL_PACK_ALIGNMENT, alignment);
    gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    flipRows(p.rgba, width, height);
    return p;
}

}  // namespace qf
