#pragma once

// Pictures read back from GL for tools and tests: RGBA, row 0 on top (GL's rows run bottom to
// top, so they are flipped on the way).

#include <cstdint>
#include <deque>
#include <span>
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

// Reads the bound read frame-buffer without waiting for the drawing to finish: each request
// reads into a pixel-buffer object, and the pixels are mapped a frame or more later, when the
// copy is done. Without buffer objects a request reads at once into memory. The pixels are the
// very bytes glReadPixels gives: RGBA (or BGRA when asked), rows bottom to top.
class AsyncReadBack {
public:
    // depth: how many reads may be in flight (2 maps each frame one frame later). format:
    // GL_RGBA, or GL_BGRA, the order a window holds its pixels in on most drivers (llvmpipe's
    // among them), which they copy as they are instead of reordering every pixel.
    AsyncReadBack(int32_t width, int32_t height, int depth = 2, GLenum format = GL_RGBA);
    ~AsyncReadBack();
    AsyncReadBack(const AsyncReadBack&) = delete;
    AsyncReadBack& operator=(const AsyncReadBack&) = delete;

    size_t frameBytes() const { return bytes_; }
    int pending() const { return pending_; }
    bool full() const { return pending_ == depth_; }
    // Starts reading the whole frame from (0, 0). Requires !full().
    void request();
    // Copies the oldest requested frame into out (frameBytes() bytes). Requires pending() > 0.
    // Throws std::runtime_error when the driver cannot map the buffer.
    void collect(std::span<uint8_t> out);

private:
    int32_t width_, height_;
    GLenum format_;
    size_t bytes_;
    int depth_;
    int pending_ = 0;
    int oldest_ = 0;
    std::vector<GLuint> buffers_;            // empty without buffer objects
    std::deque<std::vector<uint8_t>> read_;  // the frames read at once, without them
};

}  // namespace qf
