/*
 * Condenses per-frame measurements into a short benchmark text and names what was on screen at a
 * given time. summarizeFrames reduces the samples to totals, percentiles and a few slow moments;
 * formatFrameSummary prints these and asks its callback to describe each moment.
 * describeClipsOnScreen can serve as that callback once a graph is bound to it. The dropped total
 * is summed but left out of the shared text. The functions keep no state between calls.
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

// Takes a copy because it sorts: the caller's order stays as it was.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // The result is an actual sample, never an interpolation: for 10 values, p = 95 gives
    // ceil(9.5) = 10, the largest, and p = 50 gives the 5th, the lower of the two middle ones.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
    // Clamping to at least 1 before the subtraction keeps the unsigned index from wrapping when p
    // is 0.
    const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, double(values.size()))) - 1;
    return values[index];
}

FrameSummary summarizeFrames(const std::vector<FrameSample>& frames, int slowestCount) {
    FrameSummary s;
    s.frames = static_cast<int64_t>(frames.size());
    // The averages below divide by the frame count and the maximum is dereferenced, so an empty
    // run leaves here with all zeros.
    if (frames.empty()) return s;
    std::vector<double> ms;
    ms.reserve(frames.size());
    GlCounts total;
    for (const FrameSample& f : frames) {
        ms.push_back(f.ms);
        s.seconds += f.ms / 1000.0;
        total.passes += f.gl.passes;
        total.draws += f.gl.draws;
        total.uploads += f.gl.uploads;
        total.uploadBytes += f.gl.uploadBytes;
        total.blits += f.gl.blits;
        s.dropped += f.dropped;
    }
    const double n = static_cast<double>(frames.size());
    // Frames over total time, not a mean of per-frame rates: frames of 10 ms and 30 ms give 2 /
    // 0.04 = 50 fps, where averaging 100 and 33.3 would claim about 67.
    s.fps = s.seconds > 0.0 ? n / s.seconds : 0.0;
    s.medianMs = percentile(ms, 50.0);
    s.p95Ms = percentile(ms, 95.0);
    s.maxMs = *std::max_element(ms.begin(), ms.end());
    s.passesPerFrame = static_cast<double>(total.passes) / n;
    s.drawsPerFrame = static_cast<double>(total.draws) / n;
    s.uploadsPerFrame = static_cast<double>(total.uploads) / n;
    s.uploadBytesPerFrame = static_cast<double>(total.uploadBytes) / n;
    s.blitsPerFrame = static_cast<double>(total.blits) / n;

    // Sorts indices rather than samples, which keeps each time paired with its duration; among
    // equal durations the stable sort puts the earlier frame first.
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return frames[a].ms > frames[b].ms; });
    for (size_t i : order) {
        if (static_cast<int>(s.slowest.size()) >= slowestCount) break;
        // Compares only with moments already kept. With 40 ms at 10.0 s, 35 ms at 10.5 s and 30 ms
        // at 11.2 s, the second is skipped and the third kept, being 1.2 s from the first.
        const bool near = std::any_of(s.slowest.begin(), s.slowest.end(), [&](const SlowMoment& m) {
            return std::fabs(m.time - frames[i].time) < 1.0;
        });
        if (!near) s.slowest.push_back({frames[i].time, frames[i].ms});
    }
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
    std::snprintf(line, sizeof line,
                  "per frame    %.1f GL passes, %.1f draws, %.2f texture uploads (%.0f KB), %.1f "
                  "resolves\n",
                  s.passesPerFrame, s.drawsPerFrame, s.uploadsPerFrame,
                  s.uploadBytesPerFrame / 1024.0, s.blitsPerFrame);
    text += line;
    text += "slowest moments:\n";
    for (const SlowMoment& m : s.slowest) {
        std::snprintf(line, sizeof line, "  %8.3f s  %7.2f ms  ", m.time, m.ms);
        // describeMoment must hold a callable whenever there are slow moments, since calling an
        // empty std::function throws.
        text += line + describeMoment(m.time) + "\n";
    }
    return text;
}

std::vector<ClipOnScreen> clipsOnScreen(const Graph& graph, double t) {
    std::vector<ClipOnScreen> clips;
    // Narrowed to float like the time drawShowFrame passes, so a frame's time selects the same
    // clips here as when it was drawn.
    for (const TimelineClip* clip : activeClips(graph.context.timeline(), static_cast<float>(t))) {
        ClipOnScreen c;
        const auto found = std::find(graph.items.begin(), graph.items.end(), clip->op());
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

int64_t droppedRefreshes(double intervalSeconds, double refreshHz) {
    // Written as negated comparisons so that NaN also yields 0.
    if (!(intervalSeconds > 0.0) || !(refreshHz > 0.0)) return 0;
    // Half a refresh of slack: a frame that lands a little late still makes the next refresh.
    const double refreshes = std::floor(intervalSeconds * refreshHz + 0.5);
    // At 60 Hz, 20 ms is 1.2 refreshes and rounds to 1, so none is dropped; 33 ms is 1.98 and
    // rounds to 2, so one is.
    return refreshes > 1.0 ? static_cast<int64_t>(refreshes) - 1 : 0;
}

}  // namespace qf
