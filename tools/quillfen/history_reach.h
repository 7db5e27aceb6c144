#pragma once

// How many frames a render that starts late must draw, unseen, before its first frame so that
// the operators that keep state from frame to frame hold what they hold in a render from 0.
// Most of a show is a function of its time; these are not:
//   - ArrayFIFO keeps its last `length` inputs, one per computation (in ring mode at a write
//     position shared by every ring FIFO since the start),
//   - RenderTextureFIFO keeps its last `length` pictures,
//   - MathInterpolator moves from where its previous computation left it, with trigger offsets
//     from one random sequence that runs since the start.
// Clip-local time is no such state: every frame sets every time source again.

#include <cstdint>
#include <memory>
#include <string>

#include "frame_range.h"

namespace qf {
class AudioFeed;
class DemoContext;
class Graph;
}  // namespace qf

namespace qf::cli {

// Frames before the first written one: the older ones only advance the states kept on the CPU
// (no picture is drawn), the last `drawn` ones are drawn in full, for the picture histories.
struct Replay {
    int64_t frames = 0;  // all of them, drawn or not
    int64_t drawn = 0;   // the last ones, drawn
    std::string why;     // what needs them, for the progress line; empty when none
};

// The frames to run before the first of `frames`, the frames written. Only the states that a
// written frame reads count: the others may hold anything.
Replay framesToReplay(const Graph& graph, const FrameRange& frames);

// A frame at a music position without a picture: the audio feed, the time and the active clips'
// local times as a drawn frame sets them, and, clip by clip, a computation of every CPU-side
// history (ArrayFIFO, MathInterpolator) a drawn clip reads, as drawing it would compute them.
class StateOnlyFrames {
public:
    explicit StateOnlyFrames(const Graph& graph);
    ~StateOnlyFrames();
    void advance(AudioFeed& feed, double position);

private:
    struct Histories;
    DemoContext& context_;  // the graph's
    std::unique_ptr<Histories> histories_;
};

}  // namespace qf::cli
