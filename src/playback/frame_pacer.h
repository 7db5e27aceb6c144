#pragma once

// The pace of a live play: no more frames than the display shows, and never more than one
// frame queued in the driver. Without it a headless play (or a window whose swap does not wait
// for the display, as under a virtual display) draws as fast as it can and the driver queues
// what it cannot keep up with, holding memory and making the end, or an interrupt, wait for
// the queue to drain.

#include <chrono>

namespace qf {

class FramePacer {
public:
    // refreshHz: the display's refresh rate; frames come at most that often.
    explicit FramePacer(double refreshHz);
    ~FramePacer();  // the GL context must still be current
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // After a frame is presented: waits until the driver has drawn the frame before it (a
    // fence; where the driver has none, until this one is drawn), then until a refresh period
    // has passed since the previous call returned. A swap that waits for the display leaves
    // nothing to wait for here.
    void framePresented();

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration period_;
    Clock::time_point last_;
    void* previous_ = nullptr;  // the fence after the frame before (a GLsync)
};

}  // namespace qf
