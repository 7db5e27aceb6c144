/*
 * Turns per-frame timings and GL counters into one summary of a play and prints it as text. There
 * are two ways to a FrameSummary: summarizeFrames reads a stored list of samples and takes exact
 * percentiles, while FrameTally folds samples in one by one, keeping only bins of frame times and
 * the slowest frame of each second, so its percentiles are approximate. Both go through the same
 * helpers for hitches, GL counts, per-frame figures and slowest moments. The last functions name
 * the clips active at a moment and count missed refreshes.
 */
#include "playback/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/demo_context.h"
#include "core/graph.h"
#include "core/operator.h"
#include "core/operator_schema.h"
#include "core/timeline_clip.h"

namespace qf {

// Nearest rank, without interpolation, so the result is one of the values: of 10 values, p = 50
// takes the 5th smallest and p = 95 the 10th (9.5 rounded up). The vector is a copy because it is
// sorted here.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
    // Clamped before the 1 is taken off, so p = 0 gives the smallest value instead of wrapping the
    // unsigned index.
    const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, double(values.size()))) - 1;
    return values[index];
}

namespace {

// The slowest of the candidates, slowest first (ties in their order), each at least a second
// of show apart from those before it.
std::vector<SlowMoment> slowestApart(std::vector<SlowMoment> candidates, int count) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const SlowMoment& a, const SlowMoment& b) { return a.ms > b.ms; });
    std::vector<SlowMoment> picked;
    for (const SlowMoment& c : candidates) {
        if (static_cast<int>(picked.size()) >= count) break;
        // Compared with picked moments only, not with skipped ones: 80 ms at 10.0 s, 70 ms at 10.4
        // s and 60 ms at 11.2 s give the first and the third.
        const bool near = std::any_of(picked.begin(), picked.end(), [&](const SlowMoment& m) {
            return std::fabs(m.time - c.time) < 1.0;
        });
        if (!near) picked.push_back(c);
    }
    return picked;
}

// A frame over both limits raises both counters, so they overlap and must not be added up.
void countHitch(FrameSummary& s, double ms) {
    if (ms > kHitchMs) ++s.framesOver33Ms;
    if (ms > kLongHitchMs) ++s.framesOver50Ms;
}

void addCounts(GlCounts& total, const GlCounts& more) {
    total.passes += more.passes;
    total.draws += more.draws;
    total.uploads += more.uploads;
    total.uploadBytes += more.uploadBytes;
    total.blits += more.blits;
}

// The per-frame figures of totals over s.frames frames that took s.seconds.
void setPerFrame(FrameSummary& s, const GlCounts& total) {
    // Must not be zero; both callers return early when there are no frames.
    const double n = static_cast<double>(s.frames);
    s.fps = s.seconds > 0.0 ? n / s.seconds : 0.0;
    s.passesPerFrame = static_cast<double>(total.passes) / n;
    s.drawsPerFrame = static_cast<double>(total.draws) / n;
    s.uploadsPerFrame = static_cast<double>(total.uploads) / n;
    s.uploadBytesPerFrame = static_cast<double>(total.uploadBytes) / n;
    s.blitsPerFrame = static_cast<double>(total.blits) / n;
}

}  // namespace

FrameSummary summarizeFrames(const std::vector<FrameSample>& frames, int slowestCount) {
    FrameSummary s;
    s.frames = static_cast<int64_t>(frames.size());
    if (frames.empty()) return s;
    std::vector<double> ms;
    ms.reserve(frames.size());
    std::vector<SlowMoment> moments;
    moments.reserve(frames.size());
    GlCounts total;
    for (const FrameSample& f : frames) {
        ms.push_back(f.ms);
        moments.push_back({f.time, f.ms});
        s.seconds += f.ms / 1000.0;
        countHitch(s, f.ms);
        addCounts(total, f.gl);
        s.dropped += f.dropped;
    }
    setPerFrame(s, total);
    s.medianMs = percentile(ms, 50.0);
    s.p95Ms = percentile(ms, 95.0);
    s.maxMs = *std::max_element(ms.begin(), ms.end());
    s.slowest = slowestApart(std::move(moments), slowestCount);
    return s;
}

namespace {

// Bins grow by a constant ratio, so the relative error is alike for short and long frames. The
// negated test also sends NaN to bin 0, and the minimum is taken before the cast, so the last bin
// collects everything slower.
int binOf(double ms) {
    if (!(ms > FrameTally::kLeastMs)) return 0;
    const double bin = std::log(ms / FrameTally::kLeastMs) / std::log(FrameTally::kBinRatio);
    return static_cast<int>(std::min(bin, static_cast<double>(FrameTally::kBins - 1)));
}

// The middle of a bin, on the logarithmic scale.
double binMiddleMs(int bin) {
    return FrameTally::kLeastMs * std::pow(FrameTally::kBinRatio, bin + 0.5);
}

}  // namespace

FrameTally::FrameTally() {
    // Below any real frame time, so even a 0 ms frame replaces it; summary() skips slots still
    // negative.
    for (SlowMoment& m : slowest_) m.ms = -1.0;  // no frame in that second yet
}

void FrameTally::add(const FrameSample& frame) {
    ++bins_[static_cast<size_t>(binOf(frame.ms))];
    // The first frame sets both bounds, so the frame count may only be raised after these two
    // lines.
    leastMs_ = totals_.frames == 0 ? frame.ms : std::min(leastMs_, frame.ms);
    totals_.maxMs = totals_.frames == 0 ? frame.ms : std::max(totals_.maxMs, frame.ms);
    ++totals_.frames;
    totals_.seconds += frame.ms / 1000.0;
    totals_.dropped += frame.dropped;
    countHitch(totals_, frame.ms);
    addCounts(gl_, frame.gl);
    // A frame at 12.7 s falls in slot 12; negative times share slot 0, and times past the last
    // slot share that one.
    const double second =
        frame.time >= 0.0 ? std::min(std::floor(frame.time), double(kSeconds - 1)) : 0.0;
    SlowMoment& slowest = slowest_[static_cast<size_t>(second)];
    if (frame.ms > slowest.ms) slowest = {frame.time, frame.ms};
}

// Walks up the bins until the running count reaches the rank: for the median of 5 frames in bins
// of 2, 2 and 1, rank 3 is reached in the second bin.
double FrameTally::percentileMs(double p) const {
    const double rank = std::ceil(p / 100.0 * static_cast<double>(totals_.frames));
    const auto wanted = static_cast<int64_t>(std::max(rank, 1.0));
    int64_t seen = 0;
    for (int bin = 0; bin < kBins; ++bin) {
        seen += bins_[static_cast<size_t>(bin)];
        // A bin's middle can lie outside the times really seen, so it is held between the shortest
        // and the longest.
        if (seen >= wanted) return std::clamp(binMiddleMs(bin), leastMs_, totals_.maxMs);
    }
    return totals_.maxMs;
}

FrameSummary FrameTally::summary(int slowestCount) const {
    // Works on a copy holding the running sums, so more frames can be added afterwards.
    FrameSummary s = totals_;
    if (s.frames == 0) return s;
    setPerFrame(s, gl_);
    s.medianMs = percentileMs(50.0);
    s.p95Ms = percentileMs(95.0);
    std::vector<SlowMoment> moments;
    for (const SlowMoment& m : slowest_)
        if (m.ms >= 0.0) moments.push_back(m);
    s.slowest = slowestApart(std::move(moments), slowestCount);
    return s;
}

std::string formatFrameSummary(const FrameSummary& s,
                               const std::function<std::string(double)>& describeMoment) {
    std::string text;
    char line[512];
    std::snprintf(line, sizeof line,
                  "frame time   median %.2f ms, 95th percentile %.2f ms, max %.2f ms; %.1f fps\n",
                  s.medianMs, s.p95Ms, s.maxMs, s.fps);
    text += line;
    std::snprintf(line, sizeof line, "hitches      %lld frames over %.0f ms, %lld over %.0f ms\n",
                  static_cast<long long>(s.framesOver33Ms), kHitchMs,
                  static_cast<long long>(s.framesOver50Ms), kLongHitchMs);
    text += line;
    std::snprintf(line, sizeof line,
                  "per frame    %.1f GL passes, %.1f draws, %.2f texture uploads (%.0f KB), %.1f "
                  "resolves\n",
                  s.passesPerFrame, s.drawsPerFrame, s.uploadsPerFrame,
                  s.uploadBytesPerFrame / 1024.0, s.blitsPerFrame);
    text += line;
    text += "slowest moments:\n";
    for (const SlowMoment& m : s.slowest) {
        std::snprintf(line, sizeof line, "  %8.3f s  %7.2f ms  ", m.time, m.ms);
        // Appended outside the fixed buffer, so a long description is not cut. describeMoment must
        // hold a callable.
        text += line + describeMoment(m.time) + "\n";
    }
    return text;
}

std::vector<ClipOnScreen> clipsOnScreen(const Graph& graph, double t) {
    std::vector<ClipOnScreen> clips;
    for (const TimelineClip* clip : activeClips(graph.context.timeline(), static_cast<float>(t))) {
        ClipOnScreen c;
        const auto found = std::find(graph.items.begin(), graph.items.end(), clip->op());
        // An operator not found among the graph's items leaves the item at its default.
        if (found != graph.items.end()) c.item = static_cast<int32_t>(found - graph.items.begin());
        const ClassSchema* schema = findClass(clip->op()->getType());
        c.className = schema ? schema->name : "?";
        clips.push_back(c);
    }
    return clips;
}

std::string describeClipsOnScreen(const Graph& graph, double t) {
    std::string text;
    for (const ClipOnScreen& c : clipsOnScreen(graph, t))
        text += (text.empty() ? "" : ", ") + c.className + " #" + std::to_string(c.item);
    return text.empty() ? "no clip" : text;
}

// At 60 Hz, 24 ms is 1.44 refreshes, rounded to 1, so none dropped; 50 ms is 3, so 2 dropped.
// Zero, negative or NaN input gives 0.
int64_t droppedRefreshes(double intervalSeconds, double refreshHz) {
    if (!(intervalSeconds > 0.0) || !(refreshHz > 0.0)) return 0;
    // Half a refresh of slack: a frame that lands a little late still makes the next refresh.
    const double refreshes = std::floor(intervalSeconds * refreshHz + 0.5);
    return refreshes > 1.0 ? static_cast<int64_t>(refreshes) - 1 : 0;
}

}  // namespace qf
