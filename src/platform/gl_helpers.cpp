#include "platform/gl_helpers.h"

#include <cmath>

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
    const GLdouble cotangent = std::cos(radians) / sine;
    GLfloat m[16] = {};
    m[0] = static_cast<GLfloat>(cotangent / aspect);
    m[5] = static_cast<GLfloat>(cotangent);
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
    cross(side, forward, up);
    GLfloat m[16] = {};
    for (int i = 0; i < 3; ++i) {
        m[i * 4 + 0] = static_cast<GLfloat>(side[i]);
        m[i * 4 + 1] = static_cast<GLfloat>(up[i]);
        m[i * 4 + 2] = static_cast<GLfloat>(-forward[i]);
    }
    m[15] = 1.0f;
    gl.MultMatrixf(m);
    gl.Translatef(static_cast<GLfloat>(-eyeX), static_cast<GLfloat>(-eyeY),
                  static_cast<GLfloat>(-eyeZ));
}

void pushMatrixStacks() {
    for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
        gl.MatrixMode(mode);
        gl.PushMatrix();
        gl.LoadIdentity();
    }
}

void popMatrixStacks() {
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.MatrixMode(GL_TEXTURE);
    gl.PopMatrix();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
}

GLint gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void* data) {
    if (width < 1 || height < 1) return GL_INVALID_VALUE;
    gl.TexImage2D(target, 0, internalFormat, width, height, 0, format, type, data);
    gl.GenerateMipmapEXT(target);
    return 0;
}

}  // namespace qf
