#include "history_reach.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "array/array_fifo.h"
#include "core/animation_operator.h"
#include "core/demo_context.h"
#include "core/field_limits.h"
#include "core/float_operator.h"
#include "core/graph.h"
#include "core/local_time.h"
#include "core/timeline_clip.h"
#include "gl_errors.h"
#include "playback/audio_feed.h"
#include "playback/frame_loop.h"
#include "playback/show_session.h"
#include "render/render_texture_fifo.h"
#include "scalar/math_interpolator.h"

namespace qf::cli {

namespace {

// Every operator a computation of op may read: inputs, parameters (and through them links and
// curves), and the inputs an adapter's component reads.
template <typename Visit>
void forEachUpstream(const Operator& op, Visit&& visit) {
    for (Operator* in : op.inputs())
        if (in) visit(*in);
    for (int32_t i = 0; i < op.parameterCount(); ++i)
        if (Operator* p = op.parameter(i)) visit(*p);
    if (const Operator* owner = op.readsInputsOf())
        for (Operator* in : owner->inputs())
            if (in) visit(*in);
}

bool isHolder(const Operator& op) {
    const int32_t type = op.getType();
    return type == type_id::ArrayFIFO || type == type_id::RenderTextureFIFO ||
           type == type_id::MathInterpolator;
}

// What makes a holder compute again, found upstream of it.
struct Feed {
    bool everyFrame = false;  // a LocalTime (set every frame) or a target drawn every frame
    bool music = false;       // the audio target: once per 20 ms block
    bool curve = false;       // a curve, which passes a change on only when its value changes
};

class Analysis {
public:
    Analysis(const Graph& graph, int32_t fps) : graph_(graph), fps_(fps) {}

    // The holders a clip drawing op may compute, by index into holders_.
    const std::vector<int>& holdersDrawnBy(const Operator& op) {
        auto [at, added] = drawn_.try_emplace(&op);
        if (!added) return at->second;
        std::set<const Operator*> seen;
        std::vector<const Operator*> stack{&op};
        std::vector<int> found;
        while (!stack.empty()) {
            const Operator* o = stack.back();
            stack.pop_back();
            if (!seen.insert(o).second) continue;
            if (isHolder(*o)) found.push_back(holderIndex(*o));
            forEachUpstream(*o, [&](const Operator& up) { stack.push_back(&up); });
        }
        return drawn_[&op] = found;
    }

    struct Holder {
        const Operator* op = nullptr;
        bool unbounded = false;
        bool moves = true;        // computes at all once the show runs
        bool picture = false;     // holds pictures, or reads a holder of pictures
        int64_t drawnFrames = 0;  // frames drawing it that fill its history
        std::string what;
    };
    std::vector<Holder> holders_;

private:
    int holderIndex(const Operator& op) {
        if (auto at = index_.find(&op); at != index_.end()) return at->second;
        Holder h;
        h.op = &op;
        int64_t computations = 0;
        std::vector<int> upstreamHolders;
        Feed feed;
        describe(op, h, computations);
        if (!h.moves) {  // an interpolator wired so that it resets on every computation
            holders_.push_back(h);
            return index_[&op] = static_cast<int>(holders_.size()) - 1;
        }
        // Upstream: what feeds it, and the holders it reads.
        std::set<const Operator*> seen;
        std::vector<const Operator*> stack;
        forEachUpstream(op, [&](const Operator& up) { stack.push_back(&up); });
        while (!stack.empty()) {
            const Operator* o = stack.back();
            stack.pop_back();
            if (!seen.insert(o).second) continue;
            if (dynamic_cast<const AnimationOperator*>(o)) {
                feed.curve = true;
                continue;  // its time source changes every frame, its value need not
            }
            if (dynamic_cast<const LocalTime*>(o) || o->getType() == type_id::RenderTarget)
                feed.everyFrame = true;
            if (o == graph_.audioTarget) feed.music = true;
            if (isHolder(*o)) upstreamHolders.push_back(holderIndex(*o));
            forEachUpstream(*o, [&](const Operator& up) { stack.push_back(&up); });
        }
        // Its history is made of computations of what it reads: theirs come first.
        int64_t upstreamFrames = 0;
        for (int u : upstreamHolders) {
            const Holder& before = holders_[static_cast<size_t>(u)];
            if (before.unbounded) {
                h.unbounded = true;
                h.what = before.what;
            }
            h.picture = h.picture || before.picture;
            upstreamFrames = std::max(upstreamFrames, before.drawnFrames);
        }
        if (!feed.everyFrame && !feed.music) {
            // Fed by curves alone it may stand still while they hold, keeping values from any
            // time before: no bound. Fed by nothing that moves it never computes again.
            if (feed.curve) {
                h.unbounded = true;
            } else if (upstreamHolders.empty()) {
                h.moves = false;
            }
        }
        // A history of one, renewed on every frame that reads it, holds nothing from before.
        if (!h.unbounded && computations == 0 && feed.everyFrame && upstreamHolders.empty())
            h.moves = false;
        if (!h.unbounded && h.moves) {
            // One computation per drawn frame, or per block of music when frames come faster
            // than blocks; one more, for the first replayed frame, which computes whatever the
            // frame before it did.
            const int64_t perComputation =
                feed.everyFrame ? 1 : std::max<int64_t>(1, (fps_ + 49) / 50);
            h.drawnFrames = upstreamFrames + (computations + 1) * perComputation + 1;
        }
        holders_.push_back(h);
        const int i = static_cast<int>(holders_.size()) - 1;
        index_[&op] = i;
        return i;
    }

    // The length of op's history in computations, or unbounded.
    static void describe(const Operator& op, Holder& h, int64_t& computations) {
        auto constant = [](Operator* p) { return p && hasConstantValue(*p); };
        if (const auto* fifo = dynamic_cast<const ArrayFIFO*>(&op)) {
            auto& f = const_cast<ArrayFIFO&>(*fifo);  // reading a constant changes nothing
            h.what = "an ArrayFIFO";
            if (!constant(&f.length()) || !constant(&f.mode()) || f.mode().getValue() != 0) {
                // Ring mode writes at a position counted since the start, shared by all.
                h.unbounded = true;
                return;
            }
            // The current value and length - 1 before it.
            computations = std::max(0, f.length().getValue() - 1);
        } else if (op.getType() == type_id::RenderTextureFIFO) {
            h.what = "a RenderTextureFIFO";
            h.picture = true;
            Operator* length = op.parameterCount() > 0 ? op.parameter(0) : nullptr;
            if (!constant(length)) {
                h.unbounded = true;
                return;
            }
            // The current picture and length - 1 before it.
            computations = std::clamp(static_cast<IntOperator*>(length)->getValue(), 1,
                                      kMaxTextureFifoLength) -
                           1;
        } else {
            // A MathInterpolator wired to a clock keeps moving from where it was; wired
            // otherwise it resets on every computation.
            h.what = "a MathInterpolator";
            const int32_t n = op.inputCount();
            Operator* clock = n >= 2 ? op.input(n - 1) : nullptr;
            if (clock && asScalar(clock))
                h.unbounded = true;
            else
                h.moves = false;
        }
    }

    const Graph& graph_;
    int32_t fps_;
    std::map<const Operator*, std::vector<int>> drawn_;
    std::map<const Operator*, int> index_;
};

}  // namespace

Replay framesToReplay(const Graph& graph, const FrameRange& frames, const Readers& readers) {
    Replay replay;
    const int64_t framesBefore = frames.framesBefore();
    if (framesBefore <= 0) return replay;
    Analysis analysis(graph, frames.fps());
    const PtrList& timeline = graph.context.timeline();
    auto holdersAt = [&](int64_t i) {
        std::set<int> holders;
        const float t = demoTimeOfMs(truncateToMs(frames.position(i)));
        for (const TimelineClip* clip : activeClips(timeline, t))
            if (clip->op()->isRenderable())
                for (int h : analysis.holdersDrawnBy(*clip->op())) holders.insert(h);
        return holders;
    };
    std::set<int> read;
    if (readers.activeClips)
        for (int64_t i = 0; i < frames.count(); ++i) read.merge(holdersAt(i));
    if (readers.node)
        for (int h : analysis.holdersDrawnBy(*readers.node)) read.insert(h);
    if (read.empty()) return replay;
    // Counted back from the first written frame: how often each holder is drawn, and the frame
    // by which it has been drawn often enough to have forgotten everything before.
    std::vector<int64_t> drawn, filledAt;
    for (int64_t k = 1; k <= framesBefore; ++k) {
        const std::set<int> holders = holdersAt(-k);
        drawn.resize(analysis.holders_.size(), 0);
        filledAt.resize(analysis.holders_.size(), 0);
        for (int h : holders) {
            const auto& holder = analysis.holders_[static_cast<size_t>(h)];
            if (!holder.moves || !read.contains(h)) continue;
            if (holder.unbounded) {
                // Drawn before the first frame with a state of no bound: from the start.
                replay.frames = framesBefore;
                if (holder.picture) replay.drawn = framesBefore;
                replay.why = holder.what + " keeps state since the start";
                continue;
            }
            if (++drawn[static_cast<size_t>(h)] == holder.drawnFrames) {
                filledAt[static_cast<size_t>(h)] = k;
                if (k > replay.frames) {
                    replay.frames = k;
                    replay.why = holder.what + "'s history";
                }
                if (holder.picture) replay.drawn = std::max(replay.drawn, k);
            }
        }
    }
    // Drawn, but not often enough to have forgotten the start.
    for (size_t h = 0; h < drawn.size(); ++h)
        if (drawn[h] > 0 && filledAt[h] == 0) {
            const auto& holder = analysis.holders_[h];
            if (!holder.unbounded) replay.why = holder.what + "'s history reaches the start";
            replay.frames = framesBefore;
            if (holder.picture) replay.drawn = framesBefore;
        }
    return replay;
}

struct StateOnlyFrames::Histories {
    std::map<const Operator*, std::vector<Operator*>> byClipOperator;
};

StateOnlyFrames::StateOnlyFrames(const Graph& graph)
    : context_(graph.context), histories_(std::make_unique<Histories>()) {
    for (const auto& clip : graph.clips) {
        Operator* op = clip->op();
        if (!op->isRenderable() || histories_->byClipOperator.contains(op)) continue;
        // What a clip's drawing reads is taken to be everything upstream of it. Upstream
        // first, so a history that reads another computes after it, as a pull would.
        std::vector<Operator*> order;
        std::set<const Operator*> seen;
        std::function<void(Operator&)> visit = [&](Operator& o) {
            if (!seen.insert(&o).second) return;
            forEachUpstream(o, [&](const Operator& up) { visit(const_cast<Operator&>(up)); });
            const int32_t type = o.getType();
            if (type == type_id::ArrayFIFO || type == type_id::MathInterpolator)
                order.push_back(&o);
        };
        visit(*op);
        histories_->byClipOperator[op] = std::move(order);
    }
}

StateOnlyFrames::~StateOnlyFrames() = default;

void StateOnlyFrames::advance(AudioFeed* feed, double position) {
    const float t = demoTimeOfMs(truncateToMs(position));
    if (feed) feed->update(feed->framesAt(position));
    context_.setTime(t);
    for (const TimelineClip* clip : activeClips(context_.timeline(), t)) {
        clip->apply(t);
        auto at = histories_->byClipOperator.find(clip->op());
        if (at == histories_->byClipOperator.end()) continue;
        for (Operator* history : at->second)
            if (history->isDirty()) history->process();
    }
}

void drawFrame(ShowSession& session, double position, const std::string& what) {
    drawShowFrameAt(session.graph(), session.feed(), position);
    session.window().present();
    throwOnGlErrors(what, &session.graph());
}

void runUnseen(ShowSession& session, const FrameRange& frames, const Replay& replay,
               int64_t alreadyRunFrom) {
    std::optional<StateOnlyFrames> stateOnly;
    for (int64_t k = std::min(replay.frames, alreadyRunFrom - 1); k >= 1; --k) {
        if (k > replay.drawn) {
            if (!stateOnly) stateOnly.emplace(session.graph());
            stateOnly->advance(session.feed(), frames.position(-k));
        } else {
            drawFrame(session, frames.position(-k), "a frame of the show");
        }
    }
}

}  // namespace qf::cli
