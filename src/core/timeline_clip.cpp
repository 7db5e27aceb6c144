#include "core/timeline_clip.h"

#include "base/scalar_math.h"
#include "core/float_operator.h"
#include "core/local_time.h"

namespace qf {

namespace {

constexpr int32_t kAnimationType = 8;

// Time sources of op's animated parameters (and of op itself when it is an animated scalar):
// a walk over parameters only, never inputs.
void collectTimeSources(Operator* op, PtrList& list) {
    if (op->inputCount() == 1 && op->input(0)->getType() == kAnimationType &&
        op->input(0)->inputCount() > 0) {
        list.appendPointer(op->input(0)->input(0));
    }
    for (int32_t i = 0; i < op->parameterCount(); ++i) collectTimeSources(op->parameter(i), list);
}

// LocalTime nodes upstream of op, once per path (no visited set), within a visit budget.
bool collectLocalTimes(Operator* op, PtrList& list, int64_t& budget) {
    if (!op) return true;
    if (--budget < 0) return false;
    if (dynamic_cast<LocalTime*>(op)) list.appendPointer(op);
    for (int32_t i = 0; i < op->parameterCount(); ++i) {
        if (!collectLocalTimes(op->parameter(i), list, budget)) return false;
    }
    for (Operator* in : op->inputs()) {
        if (!collectLocalTimes(in, list, budget)) return false;
    }
    return true;
}

}  // namespace

TimelineClip::TimelineClip(Operator* op, float start, float end, float offset, float scale)
    : op_(op), start_(start), end_(end), offset_(offset), scale_(scale) {}

bool TimelineClip::collect(int64_t& visitsLeft) {
    collectTimeSources(op_, timeSources_);
    return collectLocalTimes(op_, localTimes_, visitsLeft);
}

float TimelineClip::localTime(float t) const {
    return static_cast<float>((static_cast<double>(t) - start_) / scale_ + offset_);
}

void TimelineClip::apply(float t) const {
    const float local = localTime(t);
    for (int32_t i = 0; i < timeSources_.count(); ++i) {
        timeSources_.pointerAt<FloatOperator>(i)->setValue(local);
    }
    for (int32_t i = 0; i < localTimes_.count(); ++i) {
        localTimes_.pointerAt<FloatOperator>(i)->setValue(local);
    }
}

std::vector<const TimelineClip*> activeClips(const PtrList& tracks, float t) {
    // Quantise to whole milliseconds first, as the frame loop's clock does.
    const int32_t ms = roundToInt(static_cast<float>(static_cast<double>(t) * 1000.0));
    const auto tq = static_cast<double>(static_cast<float>(ms / 1000.0));
    std::vector<const TimelineClip*> active;
    for (int32_t i = 0; i < tracks.count(); ++i) {
        const PtrList* track = tracks.pointerAt<PtrList>(i);
        for (int32_t j = 0; j < track->count(); ++j) {
            const TimelineClip* clip = track->pointerAt<TimelineClip>(j);
            if (clip->start() <= tq && tq < clip->end()) {
                active.push_back(clip);
                break;
            }
        }
    }
    return active;
}

}  // namespace qf
