#pragma once

// One GLSL file embedded at build time (see embed_glsl.cmake): its file name, which gives its
// stage (<name>.frag.glsl, <name>.vert.glsl), and its source strings as GL receives them.

#include <span>

namespace qf {

struct EmbeddedShader {
    const char* fileName;
    std::span<const char* const> pieces;
};

}  // namespace qf
