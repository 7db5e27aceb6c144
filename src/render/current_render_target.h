#pragma once

// The one RenderTarget that drawing of a drawing context currently goes to. Setting another
// target ends the previous one (which resolves its multisampling and dirties its readers).

#include "base/vector.h"

namespace qf {

class DemoContext;
class RenderTarget;

class CurrentRenderTarget {
public:
    CurrentRenderTarget() = default;
    CurrentRenderTarget(const CurrentRenderTarget&) = delete;
    CurrentRenderTarget& operator=(const CurrentRenderTarget&) = delete;

    // Ends the recorded target, if any, then records target (which may be null).
    void set(RenderTarget* target);
    // Binds the recorded target again, or the window's frame-buffer with the viewport on the
    // whole screen of show (the one drawing).
    void restore(const DemoContext& show);
    // The recorded target's size, or (0, 0) with none.
    Vec2i currentSize() const;
    RenderTarget* get() const { return target_; }
    // Records no target without ending the recorded one: a target that goes forgets itself.
    void forget() { target_ = nullptr; }

private:
    RenderTarget* target_ = nullptr;
};

}  // namespace qf
