#pragma once

// The frame loop: each frame reads the music position, hands the audio feed its samples, sets
// the demo time and draws the timeline's active clips into the window. drawShowFrame is the part
// that both the live player and the offline renderer run, so a rendered video shows exactly the
// frames the player shows at the same times.

#include <cstdint>
#include <functional>

namespace qf {

class AudioFeed;
class Graph;
class MainWindow;
class PlaybackClock;
class RenderOperator;

// A music position in seconds truncated to whole milliseconds; the demo time of that position
// is ms / 1000 rounded to float.
int64_t truncateToMs(double seconds);
float demoTimeOfMs(int64_t ms);

// The fixed GL state the frames start from; once, before the first frame.
void prepareFrameState();

// Sets demo time t and draws the active clips of the timeline, each in its own lighting scope,
// then binds the window's frame-buffer again and ends the frame of the show's drawing context
// (which must be attached). Does not present.
void drawShowFrame(const Graph& graph, float t);

// The same frame with op in the place of its clips, on the cleared window, for a preview of a
// node no clip draws at t. op is processed before it draws (drawing an effect shows the picture
// it last made, and no consumer processes it here), and no target stays current after it.
void drawAlone(const Graph& graph, RenderOperator& op, float t);

struct FrameLoopResult {
    enum class End { DemoTime, MusicStopped };
    End end = End::MusicStopped;
    int64_t frames = 0;
    float lastTime = 0.0f;  // demo time of the last frame drawn
};

// One frame at a music position, as the player draws it: the feed gets the newest block the
// position has reached when the target does not already hold it (so histories fed by the music
// advance once per block, whatever the frame rate), then drawShowFrame at the position's demo
// time, which it returns. feed may be null. Throws MusicError when the music cannot be read.
float drawShowFrameAt(const Graph& graph, AudioFeed* feed, double position);

// Starts the clock fromSeconds into the music and plays until the position is past endMs (the
// show's end) or the clock stops playing. feed may be null. afterFrame, if given, runs after
// each presented frame (tests, statistics).
FrameLoopResult runFrameLoop(const Graph& graph, MainWindow& window, PlaybackClock& clock,
                             AudioFeed* feed, int64_t endMs,
                             const std::function<void(float)>& afterFrame = {},
                             double fromSeconds = 0);

// The show the loop draws: a live player may put another in its place between frames, with an
// end of its own.
struct ShowInPlay {
    const Graph* graph = nullptr;
    AudioFeed* feed = nullptr;  // may be null
    int64_t endMs = 0;          // the show ends once the music position is past this
};

// What a live player adds to each frame; every hook is optional.
struct FrameLoopHooks {
    // After the window's events, before the position is read: keys have moved the clock by
    // then, and the show may be replaced (a reload).
    std::function<void(ShowInPlay&)> beforeFrame;
    // After the show is drawn at demo time t, before it is presented: overlays.
    std::function<void(const ShowInPlay&, float)> overDraw;
    // After each presented frame.
    std::function<void(float)> afterFrame;
};

FrameLoopResult runFrameLoop(ShowInPlay& show, MainWindow& window, PlaybackClock& clock,
                             double fromSeconds, const FrameLoopHooks& hooks);

}  // namespace qf
