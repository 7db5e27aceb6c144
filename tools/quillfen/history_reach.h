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
//
// render and eval run those frames with the same code (runUnseen), and draw the frame itself
// with drawFrame.

#include <cstdint>
#include <memory>
#include <string>

#include "frame_range.h"

namespace qf {
class AudioFeed;
class DemoContext;
class Graph;
class Operator;
class ShowSession;
}  // namespace qf

namespace qf::cli {

// Frames before the first written one: the older ones only advance the states kept on the CPU
// (no picture is drawn), the last `drawn` ones are drawn in full, for the picture histories.
struct Replay {
    int64_t frames = 0;  // all of them, drawn or not
    int64_t drawn = 0;   // the last ones, drawn
    std::string why;     // what needs them, for the progress line; empty when none
};

// What a written frame reads: the clips active in it (a frame drawn), and one node (the node
// eval shows, which the frame may not draw).
struct Readers {
    bool activeClips = true;
    const Operator* node = nullptr;
};

// The frames to run before the first of `frames`, the frames written. Only the states that a
// written frame reads count: the others may hold anything.
Replay framesToReplay(const Graph& graph, const FrameRange& frames, const Readers& readers = {});

// A frame at a music position without a picture: the audio feed, the time and the active clips'
// local times as a drawn frame sets them, and, clip by clip, a computation of every CPU-side
// history (ArrayFIFO, MathInterpolator) a drawn clip reads, as drawing it would compute them.
class StateOnlyFrames {
public:
    explicit StateOnlyFrames(const Graph& graph);
    ~StateOnlyFrames();
    // feed may be null: the show runs without music.
    void advance(AudioFeed* feed, double position);

private:
    struct Histories;
    DemoContext& context_;  // the graph's
    std::unique_ptr<Histories> histories_;
};

// A frame drawn at a music position and presented, which resolves the samples: a read-back then
// sees what a window shows. `what` names the frame when the driver fails.
void drawFrame(ShowSession& session, double position, const std::string& what);

// The frames before the first of `frames`, back to replay.frames: only the states for the older
// ones, drawn in full (drawFrame) for the last replay.drawn. Frames from alreadyRunFrom back were
// run before (a sheet's earlier moment).
void runUnseen(ShowSession& session, const FrameRange& frames, const Replay& replay,
               int64_t alreadyRunFrom = INT64_MAX);

}  // namespace qf::cli
