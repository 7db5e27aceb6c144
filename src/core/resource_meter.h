#pragma once

// What one loaded show may cost: the memory its results hold at once, and the work its
// precalculation and each frame may do. Every size and count is capped per node, but a stream
// of a few KB can still hold thousands of nodes; these budgets bound the whole graph. Operators
// report before they allocate or compute, so a show past a budget stops with an error naming
// the node instead of exhausting the machine or keeping the loading bar busy for minutes.
//
// Work is counted in units of about one simple per-element step (a nanosecond or two in the
// release build): a pixel times the taps a filter reads, a vertex times the neighbours
// smoothing compares, an array element, a spline sample. Drawing is counted apart, in units of
// about a nanosecond of Mesa's llvmpipe on two cores (DrawingCost below): what a frame asks of
// the driver grows with the screen the viewer chose, what it computes does not.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/stream_reader.h"

namespace qf {

class Graph;
class Operator;

struct ResourceLimits {
    // 2 GiB: the address space the show was made for, far above any normal show's results.
    static constexpr int64_t kDefaultMemoryBytes = int64_t{2} << 30;
    // About a second of the release build's work for the whole precalculation (the sample
    // show's takes about a 45th of it).
    static constexpr int64_t kDefaultPrecalcWork = int64_t{1} << 30;
    // About a quarter of a second for what one frame recomputes.
    static constexpr int64_t kDefaultFrameWork = int64_t{1} << 28;
    // About a second of llvmpipe's for what one frame draws, at the player's default screen or
    // a smaller one; a larger screen has as much more as it has pixels.
    static constexpr int64_t kDefaultFrameDrawing = int64_t{1} << 30;
    static constexpr int64_t kDrawingScreenPixels = int64_t{1024} * 768;

    int64_t memoryBytes = kDefaultMemoryBytes;
    int64_t precalcWork = kDefaultPrecalcWork;
    int64_t frameWork = kDefaultFrameWork;
    int64_t frameDrawing = kDefaultFrameDrawing;

    // The limits new graphs start with; a tool's options may change them.
    static ResourceLimits& defaults();
};

// What drawing costs, in drawing units (about a nanosecond of llvmpipe's on two cores each,
// measured): a pixel filled, and each texture read (tap) of the program that fills it; a
// sample of a multisampled buffer cleared or resolved; a vertex (of small triangles on screen,
// which llvmpipe sets up one by one); a draw call; a pass, which
// switches the target drawn into (llvmpipe finishes the one before).
struct DrawingCost {
    static constexpr int64_t kPerPixel = 1;
    static constexpr int64_t kPerTap = 2;
    static constexpr int64_t kPerVertex = 128;
    static constexpr int64_t kPerDraw = 1024;
    static constexpr int64_t kPerPass = 32768;

    // A pass over width x height pixels through a program reading `taps` texels a pixel.
    static int64_t pass(int64_t width, int64_t height, int64_t taps = 1) {
        return width * height * (kPerPixel + kPerTap * taps);
    }
};

// A show past one of its budgets: where the node that passed it was read, and why.
class BudgetError : public StreamError {
public:
    using StreamError::StreamError;
};

// Formats a byte count for messages: "1.5 GiB", "640 KiB", "12 bytes".
std::string formatBytes(int64_t bytes);
// Reads a positive byte count: digits, then optionally K, M, G or T (powers of 1024), which
// may be followed by "B" or "iB", in either case ("512M", "4GiB", "1048576"). Nothing for
// anything else.
std::optional<int64_t> parseByteCount(std::string_view text);

class ResourceMeter {
public:
    explicit ResourceMeter(const Graph& graph, ResourceLimits limits = ResourceLimits::defaults())
        : graph_(graph), limits_(limits) {}

    const ResourceLimits& limits() const { return limits_; }
    // The graph whose operators report here, which names them in messages.
    const Graph& graph() const { return graph_; }
    void setLimits(const ResourceLimits& limits) { limits_ = limits; }

    // op's results are about to take bytes in all (replacing what it held before). Throws a
    // BudgetError, before anything is allocated, when the graph would pass its memory budget.
    void hold(const Operator* op, int64_t bytes);
    int64_t heldBytes() const { return held_; }
    // The bytes planned before precalculation for results whose sizes the stream fixes; the
    // loader refuses a stream whose plan alone passes the budget, naming the node that does.
    void plan(const Operator* op, int64_t bytes);

    // op is about to do units of work. Throws a BudgetError when the precalculation (while it
    // runs) or the current frame would pass its work budget.
    void spend(const Operator* op, int64_t units);
    // op is about to draw units of drawing work (DrawingCost). Throws a BudgetError when the
    // precalculation's drawing or the current frame's would pass the frame's drawing budget.
    void spendDrawing(const Operator* op, int64_t units);
    // The drawing budget of one frame on the show's screen.
    int64_t frameDrawingBudget() const;
    int64_t frameDrawingSpent() const { return drawingSpent_; }
    // The operators an invalidate of op visits (shared paths once per path), as the loader
    // found them; 0 for one it did not look at. Drawing invalidates targets as it ends them, a
    // wave the frame's work counts kWorkPerVisit a visit (about 6 ns each, measured).
    static constexpr int64_t kWorkPerVisit = 4;
    void noteInvalidationWave(const Operator* op, int64_t visits) { waves_[op] = visits; }
    int64_t invalidationWave(const Operator* op) const {
        const auto it = waves_.find(op);
        return it == waves_.end() ? 0 : it->second;
    }
    void beginPrecalculation();
    void endPrecalculation();
    bool precalculating() const { return precalculating_; }
    int64_t precalcWorkSpent() const { return precalcSpent_; }
    int64_t frameWorkSpent() const { return frameSpent_; }

private:
    [[noreturn]] void fail(const Operator* op, const std::string& reason) const;
    // Starts a new frame's counts when the demo time was set since the last spending.
    void followFrame();

    const Graph& graph_;
    ResourceLimits limits_;
    std::unordered_map<const Operator*, int64_t> holdings_;
    std::unordered_map<const Operator*, int64_t> waves_;
    int64_t held_ = 0;
    int64_t planned_ = 0;
    bool precalculating_ = false;
    int64_t precalcSpent_ = 0;
    int64_t frameSpent_ = 0;
    int64_t drawingSpent_ = 0;  // the frame's, or the precalculation's
    uint64_t frame_ = 0;        // the demo context's time-set count the frame counts belong to
};

}  // namespace qf
