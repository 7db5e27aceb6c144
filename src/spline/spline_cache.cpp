/*
 * Answers curve queries from stored samples, blending the two neighbours of the parameter.
 * evaluate first runs process, which empties the table when a revision or the size has changed;
 * entry then fills slots on demand from the input. The sample positions come from the cached
 * start, length and segment count, so table and cached values have to change together.
 */
#include "spline/spline_cache.h"

#include "spline/spline_limits.h"

namespace qf {

void SplineCache::process() {
    if (!dirty_) return;
    clearDirty();
    SplineOperator* source = inputCount() == 1 ? asSpline(input(0)) : nullptr;
    if (!source) return;
    start_ = startParam_->getValue();
    length_ = lengthParam_->getValue();
    segments_ = clampCount(segmentsParam_->getValue(), kMaxSplineCacheSegments);
    source->process();
    const int32_t revisions[4] = {source->getRevision(), startParam_->getRevision(),
                                  lengthParam_->getRevision(), segmentsParam_->getRevision()};
    // Four pieces need five samples, as both ends are stored.
    const auto wanted = static_cast<size_t>(segments_) + 1;
    bool same = entries_.size() == wanted;
    for (int i = 0; i < 4; ++i) same = same && revisions[i] == stamps_[i];
    if (same) return;
    holdResultBytes(static_cast<int64_t>(wanted * sizeof(Entry)));
    spendWork(static_cast<int64_t>(wanted));
    for (int i = 0; i < 4; ++i) stamps_[i] = revisions[i];
    entries_.assign(wanted, Entry{});
    // Left at 1 when they would divide by zero; evaluate returns (0, 0, 0) then anyway.
    invLength_ = length_ != 0.0f ? 1.0f / length_ : 1.0f;
    invSegments_ = segments_ != 0 ? 1.0f / static_cast<float>(segments_) : 1.0f;
}

const Vec3& SplineCache::entry(int32_t i, float t, SplineOperator& source) {
    Entry& e = entries_[static_cast<size_t>(i)];
    if (!e.valid) {
        e.point = source.evaluate(t);
        e.valid = true;
    }
    return e.point;
}

Vec3 SplineCache::evaluate(float t) {
    SplineOperator* source = inputCount() == 1 ? asSpline(input(0)) : nullptr;
    if (!source) return {};
    process();
    // Negated so that a NaN length is turned away too.
    if (!(length_ >= 0.001f) || segments_ == 0) return {};
    const auto segments = static_cast<float>(segments_);
    // With start 0, length 2 and 4 segments, t = 0.75 gives u = 1.5: halfway between samples 1 and
    // 2, taken at 0.5 and 1.0.
    const float u = (t - start_) * segments * invLength_;
    if (u != u) return {};  // a NaN parameter has no place in the range
    if (u < 0.0f) return entry(0, start_, *source);
    // Past this test i is at most segments - 1, so entry i + 1 exists.
    if (u >= segments) return entry(segments_, start_ + length_, *source);
    const auto i = static_cast<int32_t>(u);  // 0 <= u < segments: in range
    const float f = u - static_cast<float>(i);
    const Vec3 a = entry(i, static_cast<float>(i) * length_ * invSegments_ + start_, *source);
    const Vec3 b =
        entry(i + 1, static_cast<float>(i + 1) * length_ * invSegments_ + start_, *source);
    return Vec3::lerp(a, b, f);
}

}  // namespace qf
