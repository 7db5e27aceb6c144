#pragma once

// The one process-wide object through which time and screen size reach the graph.

#include <cstdint>

#include "base/ptr_list.h"
#include "base/vector.h"

namespace qf {

class FloatOperator;
class Operator;

class DemoContext {
public:
    // Created on first use with time 0 and a 640 x 480 screen; never destroyed.
    static DemoContext& instance();

    // Stores the time, then sets it into every time listener in order (each invalidates).
    void setTime(float seconds);
    float getTime() const { return time_; }
    // How many times the time was set: a new count starts a new frame's work.
    uint64_t timeSetCount() const { return timeSets_; }
    void setScreenSize(int32_t width, int32_t height);
    Vec2i getScreenSize() const;

    // Scalars whose value is the demo time: time sources of curves and LocalTime nodes.
    PtrList& timeListeners() { return timeListeners_; }
    void addTimeListener(FloatOperator* listener) { timeListeners_.appendPointer(listener); }
    // Removes the first entry that is listener.
    void removeTimeListener(const Operator* listener);

    // Tracks in order; each track a PtrList of TimelineClip pointers. Not owned.
    PtrList& timeline() { return timeline_; }

    // Back to the initial state; for tests and tools that load several graphs in turn.
    void reset();

private:
    DemoContext() = default;

    PtrList timeListeners_;
    float time_ = 0.0f;  // seconds
    uint64_t timeSets_ = 0;
    int32_t screenWidth_ = 640;   // pixels
    int32_t screenHeight_ = 480;  // pixels
    PtrList timeline_;
};

}  // namespace qf
