#pragma once

// The few GLU conveniences drawing uses, built on the entry-point table (no libGLU): they
// multiply the current matrix exactly as their GLU namesakes do.

#include <cstdint>
#include <vector>

#include "platform/gl_api.h"

namespace qf {

// glOrtho(left, right, bottom, top, -1, 1).
void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top);
// A symmetric perspective: vertical field of view in degrees, width / height, clip planes.
void gluPerspective(GLdouble fovyDegrees, GLdouble aspect, GLdouble zNear, GLdouble zFar);
// A viewer at eye looking at centre, with up projected to the screen's vertical.
void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ);
// Every attribute group glPushAttrib saves: the twenty defined bits (GL_ALL_ATTRIB_BITS sets
// undefined ones too).
inline constexpr GLbitfield kAllAttribBits = 0xFFFFF;

// The next mipmap level of a tightly packed RGBA8 image: half the size (at least 1), each texel
// the rounded average of a 2x2 block.
std::vector<uint8_t> halveRgba8(const uint8_t* pixels, int32_t width, int32_t height);

// Uploads an image with a full mipmap chain to the bound GL_TEXTURE_2D. Sizes need not be
// powers of two (GL 2 takes any size, so the image is not rescaled first).
GLint gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void* data);

}  // namespace qf
