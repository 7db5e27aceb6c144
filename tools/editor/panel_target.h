#pragma once

// A frame-buffer of the editor's own that a panel draws or copies a picture into: an RGBA
// texture, with depth and stencil as a window's drawing area has them where asked. Pooled
// textures pass to other nodes, so a picture a panel keeps lives here.

#include <cstdint>

#include "platform/gl_api.h"

namespace qf::editor {

class PanelTarget {
public:
    PanelTarget() = default;
    ~PanelTarget() { release(); }
    PanelTarget(const PanelTarget&) = delete;
    PanelTarget& operator=(const PanelTarget&) = delete;

    // Makes the target at this size (its pixels undefined), or keeps it when it has that size
    // already; the GL state it binds is given back. Returns whether the driver can draw into it.
    bool make(int32_t width, int32_t height, bool withDepth);
    void release();

    GLuint framebuffer() const { return framebuffer_; }
    GLuint color() const { return color_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
    int32_t width_ = 0, height_ = 0;
    bool complete_ = false;
};

}  // namespace qf::editor
