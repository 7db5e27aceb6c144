/*
 * Builds projection and viewing matrices on the CPU and multiplies them into whichever matrix is
 * current, so the caller selects the matrix mode first. It also uploads textures with their
 * mipmaps. Tightly packed RGBA bytes are halved here level by level, each level made from the one
 * above it, while other formats are left to the driver.
 */
#include "platform/gl_helpers.h"

#include <algorithm>
#include <cmath>

#include "platform/gl_state.h"

namespace qf {

void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    gl.Ortho(left, right, bottom, top, -1.0, 1.0);
}

void gluPerspective(GLdouble fovyDegrees, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    const GLdouble radians = fovyDegrees / 2.0 * M_PI / 180.0;
    const GLdouble deltaZ = zFar - zNear;
    const GLdouble sine = std::sin(radians);
    // Degenerate requests leave the matrix unchanged, as GLU does.
    if (deltaZ == 0.0 || sine == 0.0 || aspect == 0.0) return;
    // The cotangent of half the field of view is the vertical scale: 90 degrees gives 1, and an
    // aspect of 2 then gives a horizontal scale of 0.5.
    const GLdouble cotangent = std::cos(radians) / sine;
    GLfloat m[16] = {};
    m[0] = static_cast<GLfloat>(cotangent / aspect);
    m[5] = static_cast<GLfloat>(cotangent);
    // The array is column-major, so m[11] = -1 makes w equal to -z. With planes at 1 and 3, m[10]
    // = -2 and m[14] = -3: z = -1 maps to depth -1 / 1 = -1, and z = -3 to 3 / 3 = 1.
    m[10] = static_cast<GLfloat>(-(zFar + zNear) / deltaZ);
    m[11] = -1.0f;
    m[14] = static_cast<GLfloat>(-2.0 * zNear * zFar / deltaZ);
    gl.MultMatrixf(m);
}

namespace {
void normalize(GLdouble v[3]) {
    const GLdouble r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (r == 0.0) return;
    v[0] /= r;
    v[1] /= r;
    v[2] /= r;
}
void cross(const GLdouble a[3], const GLdouble b[3], GLdouble out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
}  // namespace

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    GLdouble forward[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
    GLdouble up[3] = {upX, upY, upZ};
    normalize(forward);
    GLdouble side[3];
    cross(forward, up, side);
    normalize(side);
    // Replaces the caller's up with one at right angles to both other axes. Side and forward are
    // already perpendicular unit vectors, so the result needs no normalising. An up parallel to
    // the view direction gives a zero side, and so no usable view.
    cross(side, forward, up);
    GLfloat m[16] = {};
    for (int i = 0; i < 3; ++i) {
        // The axes become the rows of the rotation, hence the stride of 4 in column-major storage.
        // Forward is negated because the viewer looks along -z.
        m[i * 4 + 0] = static_cast<GLfloat>(side[i]);
        m[i * 4 + 1] = static_cast<GLfloat>(up[i]);
        m[i * 4 + 2] = static_cast<GLfloat>(-forward[i]);
    }
    m[15] = 1.0f;
    gl.MultMatrixf(m);
    // Multiplied in last, so it acts on points first: the eye moves to the origin before the
    // rotation.
    gl.Translatef(static_cast<GLfloat>(-eyeX), static_cast<GLfloat>(-eyeY),
                  static_cast<GLfloat>(-eyeZ));
}

std::vector<uint8_t> halveRgba8(const uint8_t* pixels, int32_t width, int32_t height) {
    const int32_t w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    // A side of one (or an odd last row or column) repeats its edge, so every texel averages
    // four samples.
    auto at = [&](int32_t x, int32_t y) {
        return pixels +
               (size_t(std::min(y, height - 1)) * size_t(width) + size_t(std::min(x, width - 1))) *
                   4;
    };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* a = at(2 * x, 2 * y);
            const uint8_t* b = at(2 * x + 1, 2 * y);
            const uint8_t* c = at(2 * x, 2 * y + 1);
            const uint8_t* d = at(2 * x + 1, 2 * y + 1);
            uint8_t* o = out.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            // Adding 2 rounds to nearest: 1, 2, 2, 2 sum to 7 and give 2, where plain division
            // would give 1. The sum is an int, so four bytes cannot overflow it.
            for (int k = 0; k < 4; ++k)
                o[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
    }
    return out;
}

GLint gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void* data) {
    if (width < 1 || height < 1) return GL_INVALID_VALUE;
    gl.TexImage2D(target, 0, internalFormat, width, height, 0, format, type, data);
    if (format != GL_RGBA || type != GL_UNSIGNED_BYTE || data == nullptr) {
        gl.GenerateMipmapEXT(target);
        return 0;
    }
    // The levels are averaged here, as GLU does, rather than by the driver: a software
    // rasteriser builds and compiles a blit pipeline for its first mipmap generation, which
    // costs far more than halving a texture on the CPU.
    GlStateGuard state;
    // Saved by the guard, so the caller's alignment returns when the function ends.
    state.pixelStore(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> level;
    const auto* above = static_cast<const uint8_t*>(data);
    // Ends after the 1 x 1 level: an 8 x 2 image adds 4 x 1, 2 x 1 and 1 x 1.
    for (GLint index = 1; width > 1 || height > 1; ++index) {
        // The pointer above may point into level itself. This works because the halved image is
        // complete in a new vector before the assignment replaces the old one.
        level = halveRgba8(above, width, height);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        gl.TexImage2D(target, index, internalFormat, width, height, 0, format, type, level.data());
        above = level.data();
    }
    return 0;
}

}  // namespace qf
