#pragma once

// The one RenderTarget that drawing currently goes to. Setting another target ends the previous
// one (which resolves its multisampling and dirties its readers).

#include "base/vector.h"

namespace qf {

class DemoContext;
class RenderTarget;

class CurrentRenderTarget {
public:
    static CurrentRenderTarget& instance();

    // Ends the recorded target, if any, then records target (which may be null).
    void set(RenderTarget* target);
    // Binds the recorded target again, or the window's frame-buffer with the viewport on the
    // whole screen of show (the one drawing).
    void restore(const DemoContext& show);
    // The recorded target's size, or (0, 0) with none.
    Vec2i currentSize() const;
    RenderTarget* get() const { return target_; }
    // Records no target without ending the recorded one; for tools and tests whose graph is
    // gone.
    void forget() { target_ = nullptr; }

private:
    CurrentRenderTarget() = default;
    RenderTarget* target_ = nullptr;
};

}  // namespace qf
