/*
 * Tests a value against the enumerants a GL call takes, without making that call. Comparisons, fog
 * modes and filters are checked directly; blend factors and wrap modes go through helpers that
 * also consult cached extension flags. Those flags are filled when a value that depends on an
 * extension is first tested, so the context and its entry points must be ready by then. A value
 * that no case lists is refused.
 */
#include "platform/gl_accepts.h"

#include "platform/gl_extensions.h"

namespace qf {

namespace {

// The extensions that widen what the calls take, asked once of the first context.
struct ExtraValues {
    bool dualSourceBlend = false;
    bool mirrorClamp = false;          // GL_MIRROR_CLAMP_EXT, GL_MIRROR_CLAMP_TO_EDGE_EXT
    bool mirrorClampToBorder = false;  // GL_MIRROR_CLAMP_TO_BORDER_EXT
};

const ExtraValues& extraValues() {
    static const ExtraValues extra = [] {
        ExtraValues e;
        e.dualSourceBlend = hasGlExtension("GL_ARB_blend_func_extended");
        const bool clampExt = hasGlExtension("GL_EXT_texture_mirror_clamp");
        e.mirrorClamp = clampExt || hasGlExtension("GL_ATI_texture_mirror_once") ||
                        hasGlExtension("GL_ARB_texture_mirror_clamp_to_edge");
        // The border variant comes with GL_EXT_texture_mirror_clamp alone: with just one of the
        // other two extensions this stays false while mirrorClamp is true.
        e.mirrorClampToBorder = clampExt;
        return e;
    }();
    return extra;
}

// Factors both sides take.
bool eitherSideFactor(GLint factor) {
    switch (factor) {
        case GL_ZERO:
        case GL_ONE:
        case GL_SRC_COLOR:
        case GL_ONE_MINUS_SRC_COLOR:
        case GL_DST_COLOR:
        case GL_ONE_MINUS_DST_COLOR:
        case GL_SRC_ALPHA:
        case GL_ONE_MINUS_SRC_ALPHA:
        case GL_DST_ALPHA:
        case GL_ONE_MINUS_DST_ALPHA:
        case GL_CONSTANT_COLOR:
        case GL_ONE_MINUS_CONSTANT_COLOR:
        case GL_CONSTANT_ALPHA:
        case GL_ONE_MINUS_CONSTANT_ALPHA:
            return true;
        case GL_SRC1_COLOR:
        case GL_SRC1_ALPHA:
        case GL_ONE_MINUS_SRC1_COLOR:
        case GL_ONE_MINUS_SRC1_ALPHA:
            return extraValues().dualSourceBlend;
        default:
            return false;
    }
}

// The saturate factor is tested here because eitherSideFactor refuses it; as a source it needs no
// extension.
bool sourceFactor(GLint factor) {
    return factor == GL_SRC_ALPHA_SATURATE || eitherSideFactor(factor);
}

bool destinationFactor(GLint factor) {
    if (factor == GL_SRC_ALPHA_SATURATE) return extraValues().dualSourceBlend;
    return eitherSideFactor(factor);
}

bool wrapMode(GLint mode) {
    switch (mode) {
        case GL_CLAMP:
        case GL_CLAMP_TO_EDGE:
        case GL_CLAMP_TO_BORDER:
        case GL_REPEAT:
        case GL_MIRRORED_REPEAT:
            return true;
        case GL_MIRROR_CLAMP_EXT:
        case GL_MIRROR_CLAMP_TO_EDGE_EXT:
            return extraValues().mirrorClamp;
        case GL_MIRROR_CLAMP_TO_BORDER_EXT:
            return extraValues().mirrorClampToBorder;
        default:
            return false;
    }
}

}  // namespace

bool glAcceptsComparison(GLint func) {
    // The eight comparisons are consecutive, 0x0200 to 0x0207, so a range test covers them:
    // GL_LEQUAL (0x0203) passes, 0x0208 does not.
    return func >= GL_NEVER && func <= GL_ALWAYS;
}

// One refused factor fails the whole set, as GL then leaves all four unchanged.
bool glAcceptsBlendFactors(GLint srcRgb, GLint dstRgb, GLint srcAlpha, GLint dstAlpha) {
    return sourceFactor(srcRgb) && destinationFactor(dstRgb) && sourceFactor(srcAlpha) &&
           destinationFactor(dstAlpha);
}

bool glAcceptsFogMode(GLint mode) {
    return mode == GL_LINEAR || mode == GL_EXP || mode == GL_EXP2;
}

bool glAcceptsTextureParameter(GLenum name, GLint value) {
    switch (name) {
        case GL_TEXTURE_WRAP_S:
        case GL_TEXTURE_WRAP_T:
            return wrapMode(value);
        case GL_TEXTURE_MAG_FILTER:
            return value == GL_NEAREST || value == GL_LINEAR;
        case GL_TEXTURE_MIN_FILTER:
            // The four mipmap filters run from 0x2700 to 0x2703, apart from GL_NEAREST (0x2600)
            // and GL_LINEAR (0x2601), hence the separate tests.
            return value == GL_NEAREST || value == GL_LINEAR ||
                   (value >= GL_NEAREST_MIPMAP_NEAREST && value <= GL_LINEAR_MIPMAP_LINEAR);
        default:
            return false;
    }
}

}  // namespace qf
