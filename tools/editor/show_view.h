#pragma once

// The show's screen as a texture for a panel: the frame loop's drawing, with the screen that
// a show's window pass binds set to a target of the show's own size for the frame.

#include <cstdint>

#include "panel_target.h"
#include "platform/gl_api.h"

namespace qf {
class AudioFeed;
class Graph;
}  // namespace qf

namespace qf::editor {

class ShowView {
public:
    // A target of the show's screen size (its display settings). Throws std::runtime_error
    // when the driver cannot make it.
    ShowView(int32_t width, int32_t height);

    // The frame at a music position as play draws it (the feed, which may be null, gets its
    // block first), into the texture; returns its demo time. The window's screen is bound
    // again afterwards, also when the frame throws.
    float draw(const Graph& graph, AudioFeed* feed, double position);

    GLuint texture() const { return target_.color(); }
    int32_t width() const { return target_.width(); }
    int32_t height() const { return target_.height(); }
    // The texture's pixels, RGBA, bottom row first.
    void readPixels(uint8_t* rgba) const;

private:
    PanelTarget target_;
};

}  // namespace qf::editor
