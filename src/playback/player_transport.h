#pragma once

// The keys of a playing show: pause and resume, seeking, stepping frame by frame while paused,
// restarting, and the overlay of figures. Fed with key presses (from the window, or from tests
// without one), it commands the clock; the frame loop then draws wherever the clock is.

#include "platform/gl_context.h"

namespace qf {

class PlaybackClock;

class Transport {
public:
    static constexpr double kSeekSeconds = 5.0;
    static constexpr double kFineSeekSeconds = 1.0;  // with Shift
    static constexpr double kFrameStepSeconds = 1.0 / 60.0;

    // endSeconds: where the show ends; seeks stop there. The clock must outlive the transport.
    Transport(PlaybackClock& clock, double endSeconds) : clock_(clock), end_(endSeconds) {}
    // A show put in the place of the one playing ends where it does.
    void setEnd(double endSeconds) { end_ = endSeconds; }

    // Space pauses and resumes; Left and Right seek 5 s back and forth (1 s with Shift); comma
    // and period step one frame back and forth while paused; Home goes back to 0; H shows or
    // hides the overlay. Returns whether the key meant anything. Held keys repeat, except the
    // two that toggle.
    bool press(const KeyPress& key);

    bool paused() const;
    bool overlayShown() const { return overlay_; }

    // What a remote control asks for (play --osc) beside the keys: the position, a seek
    // (clamped to 0 ... the end), pausing and resuming.
    double position() const;
    double end() const { return end_; }
    void seekTo(double seconds);
    void setPaused(bool paused);

private:
    PlaybackClock& clock_;
    double end_;
    bool overlay_ = false;
};

}  // namespace qf
