#pragma once

// Pictures read back from GL for tools and tests: RGBA, row 0 on top (GL's rows run bottom to
// top, so they are flipped on the way).

#include <cstdint>
#include <vector>

#include "platform/gl_api.h"

namespace qf {

struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first

    const uint8_t* at(int32_t x, int32_t y) const {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)) *
                     4];
    }
};

// The bound read frame-buffer from (0, 0).
Picture readFramebuffer(int32_t width, int32_t height);
// Level 0 of a 2-D texture, at its own size.
Picture readTexture(GLuint texture);
// Rows reversed in place: GL's bottom-up order to top-down and back.
void flipRows(std::vector<uint8_t>& rgba, int32_t width, int32_t height);

}  // namespace qf
