/*
 * Copies pixels from GL into memory, either at once as a top-down Picture or through a queue of
 * delayed reads. AsyncReadBack treats its pixel buffers as a ring: request fills the slot after
 * the pending ones and collect empties the oldest, so frames come out in the order they were asked
 * for. Without buffer objects a deque of plain vectors plays the same part. Both calls need the
 * same GL context that made the buffers, or one sharing them.
 */
#include "render/read_back.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/gl_context.h"
#include "platform/gl_state.h"

namespace qf {

// Swaps rows pairwise from the outside in: with height 5, rows 0 and 4, then 1 and 3, while row 2
// stays. A height of 0 or 1 swaps nothing.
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
    // glReadPixels cannot read a multisampled frame-buffer, so the blit does the resolving; source
    // and destination rectangles must match in size for that.
    if (screen != 0) {
        gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, screen);
        gl.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 0);
        gl.BlitFramebufferEXT(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
    }
    {
        GlStateGuard packing;
        packing.pixelStore(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    }
    // The blit left frame-buffer 0 bound for reading and drawing; later drawing expects the
    // screen's.
    if (screen != 0) bindScreen();
    flipRows(p.rgba, width, height);
    return p;
}

Picture readTexture(GLuint texture) {
    GlStateGuard state;
    state.texture2D();
    GLint width = 0, height = 0;
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    state.pixelStore(GL_PACK_ALIGNMENT, 1);
    // A texture without a level 0 reports a size of 0 and yields an empty picture.
    if (!p.rgba.empty()) gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    state.restore();
    flipRows(p.rgba, width, height);
    return p;
}

namespace {

// Entry points the driver lacks are null here, and one missing is enough to fall back to direct
// reads.
bool bufferObjectsOffered() {
    return gl.GenBuffers && gl.BindBuffer && gl.BufferData && gl.MapBuffer && gl.UnmapBuffer &&
           gl.DeleteBuffers;
}

}  // namespace

AsyncReadBack::AsyncReadBack(int32_t width, int32_t height, int depth, GLenum format)
    : width_(width),
      height_(height),
      format_(format),
      bytes_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4),
      depth_(std::max(depth, 1)) {
    // From here on an empty buffers_ is what selects the direct path in request, collect and the
    // destructor.
    if (!bufferObjectsOffered()) return;
    buffers_.resize(static_cast<size_t>(depth_));
    gl.GenBuffers(depth_, buffers_.data());
    for (GLuint buffer : buffers_) {
        gl.BindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        gl.BufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes_), nullptr,
                      GL_STREAM_READ);
    }
    // While a pack buffer stays bound, GL takes the pointer given to a read as an offset into it,
    // which would break ordinary reads elsewhere.
    gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

AsyncReadBack::~AsyncReadBack() {
    if (!buffers_.empty()) gl.DeleteBuffers(depth_, buffers_.data());
}

// The slot is (oldest_ + pending_) % depth_: with depth 2, oldest_ 1 and one read pending, the new
// one goes to slot 0. When full, that sum would land on the oldest uncollected frame.
void AsyncReadBack::request() {
    // Rows without padding for the read.
    GlStateGuard packing;
    packing.pixelStore(GL_PACK_ALIGNMENT, 1);
    if (buffers_.empty()) {
        read_.emplace_back(bytes_);
        gl.ReadPixels(0, 0, width_, height_, format_, GL_UNSIGNED_BYTE, read_.back().data());
    } else {
        // Into the buffer object: the call returns without waiting for the pixels.
        gl.BindBuffer(GL_PIXEL_PACK_BUFFER,
                      buffers_[static_cast<size_t>((oldest_ + pending_) % depth_)]);
        // With the buffer bound, the null pointer means offset 0 in it.
        gl.ReadPixels(0, 0, width_, height_, format_, GL_UNSIGNED_BYTE, nullptr);
        gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    ++pending_;
}

void AsyncReadBack::collect(std::span<uint8_t> out) {
    if (buffers_.empty()) {
        std::memcpy(out.data(), read_.front().data(), bytes_);
        read_.pop_front();
    } else {
        gl.BindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[static_cast<size_t>(oldest_)]);
        // Mapping waits if the copy into this buffer is still running, so collecting right after
        // the request gains nothing.
        const void* pixels = gl.MapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
        // Thrown before the counters move, so the frame still counts as pending and as the oldest.
        if (!pixels) {
            gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            throw std::runtime_error("the GL driver cannot map a read-back buffer");
        }
        std::memcpy(out.data(), pixels, bytes_);
        gl.UnmapBuffer(GL_PIXEL_PACK_BUFFER);
        gl.BindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        oldest_ = (oldest_ + 1) % depth_;
    }
    --pending_;
}

}  // namespace qf
