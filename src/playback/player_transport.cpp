/*
 * Turns key presses and outside requests into commands to a clock the transport refers to but does
 * not own. No position is kept here: each press reads it from the clock, and all seeking goes
 * through seekTo, which holds the target between 0 and the end. Only that end and the overlay
 * switch are the transport's own.
 */
#include "playback/player_transport.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "playback/audio_output.h"

namespace qf {

bool Transport::paused() const {
    return clock_.paused();
}

double Transport::position() const {
    return clock_.positionSeconds();
}

void Transport::setPaused(bool paused) {
    clock_.setPaused(paused);
}

void Transport::seekTo(double seconds) {
    // Whole microseconds, so that steps of a 60th of a second land on the same milliseconds
    // however many were taken.
    clock_.seek(std::round(std::clamp(seconds, 0.0, end_) * 1e6) / 1e6);
}

bool Transport::press(const KeyPress& key) {
    const double position = clock_.positionSeconds();
    const double seek = key.shift ? kFineSeekSeconds : kSeekSeconds;
    switch (key.key) {
        case SDLK_SPACE:
            if (key.repeat) return false;
            clock_.setPaused(!clock_.paused());
            return true;
        case SDLK_LEFT:
            // At 3 s a plain Left asks for -2 s, which seekTo turns into 0.
            seekTo(position - seek);
            return true;
        case SDLK_RIGHT:
            seekTo(position + seek);
            return true;
        case SDLK_COMMA:
        case SDLK_PERIOD:
            // While the clock runs, the step is refused and reported as not handled.
            if (!clock_.paused()) return false;
            seekTo(position + (key.key == SDLK_COMMA ? -kFrameStepSeconds : kFrameStepSeconds));
            return true;
        case SDLK_HOME:
            seekTo(0.0);
            return true;
        case SDLK_h:
            if (key.repeat) return false;
            overlay_ = !overlay_;
            return true;
        default:
            return false;
    }
}

}  // namespace qf
