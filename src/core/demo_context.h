#pragma once

// The time, time listeners, timeline and screen size of one loaded show. Each Graph owns one, so
// several shows can live in one process; its operators reach it through Operator::context().
// A show that is drawn also points to the drawing context it draws with.

#include <cstdint>

#include "base/ptr_list.h"
#include "base/vector.h"

namespace qf {

struct DrawingContext;  // render/drawing_context.h
class FloatOperator;
class Operator;

class DemoContext {
public:
    // Time 0 and a 640 x 480 screen.
    DemoContext() = default;
    // Listeners and tracks point into one show's graph.
    DemoContext(const DemoContext&) = delete;
    DemoContext& operator=(const DemoContext&) = delete;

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

    // The textures, current target and programs the show draws with, owned by whoever opened
    // it for drawing (which outlives the graph); null for a show that is not drawn.
    void attachDrawing(DrawingContext* drawing) { drawing_ = drawing; }
    DrawingContext* drawing() const { return drawing_; }

private:
    PtrList timeListeners_;
    float time_ = 0.0f;  // seconds
    uint64_t timeSets_ = 0;
    int32_t screenWidth_ = 640;   // pixels
    int32_t screenHeight_ = 480;  // pixels
    PtrList timeline_;
    DrawingContext* drawing_ = nullptr;
};

}  // namespace qf
