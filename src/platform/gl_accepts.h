#pragma once

// What GL takes where a stream gives the value: an enumerant, a width, a clip plane. A call
// with a value GL refuses changes nothing but the error flag, so drawing skips such a call
// instead: the state stays what GL keeps, the picture is the one GL would draw, and no error is
// raised for it. Each test is exactly the driver's (a test compares them over every enumerant).

#include "platform/gl_api.h"

namespace qf {

// glAlphaFunc and glDepthFunc: GL_NEVER .. GL_ALWAYS.
bool glAcceptsComparison(GLint func);
// glBlendFuncSeparate: each factor one its side takes (the dual-source and saturate
// destination factors where the context has GL_ARB_blend_func_extended).
bool glAcceptsBlendFactors(GLint srcRgb, GLint dstRgb, GLint srcAlpha, GLint dstAlpha);
// glFogi(GL_FOG_MODE): GL_LINEAR, GL_EXP, GL_EXP2.
bool glAcceptsFogMode(GLint mode);
// glTexParameteri on a 2-D texture: the wrap modes and the filters.
bool glAcceptsTextureParameter(GLenum name, GLint value);

// glLineWidth: above 0 (NaN passes GL's test).
inline bool glAcceptsLineWidth(float width) {
    return !(width <= 0.0f);
}
// glFogf(GL_FOG_DENSITY) and glLightf's attenuations: not negative.
inline bool glAcceptsNonNegative(float value) {
    return !(value < 0.0f);
}
// glMaterialf(GL_SHININESS): 0 to 128.
inline bool glAcceptsShininess(float shininess) {
    return !(shininess < 0.0f || shininess > 128.0f);
}
// glFrustum: planes in front of the eye and apart, a box of some width and height.
inline bool glAcceptsFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top,
                             GLdouble nearPlane, GLdouble farPlane) {
    return !(nearPlane <= 0.0 || farPlane <= 0.0 || nearPlane == farPlane || left == right ||
             top == bottom);
}

}  // namespace qf
