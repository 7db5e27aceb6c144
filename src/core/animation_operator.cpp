#include "core/animation_operator.h"

// [SECTION] curve arithmetic: linear, hermite, Kochanek-Bartels tangents
// [SECTION] out-of-range mappers
// [SECTION] AnimationOperator: load, invalidate, process, evaluate
//
// Arithmetic is done in double from float operands; the places that round to float on the way
// are deliberate and keep curves reproducing the same values on every platform.

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/demo_context.h"
#include "core/stream_reader.h"
#include "core/stream_records.h"

namespace qf {

namespace {

// ---------------------------------------------------------------------------------------------
// [SECTION] curve arithmetic

// Where x lies in the segment a..b, 0 at a and 1 at b.
float segmentFraction(const CurveKey& a, const CurveKey& b, float x) {
    return static_cast<float>((double{x} - a.time) / (double{b.time} - a.time));
}

float linear(const CurveKey& a, const CurveKey& b, float x) {
    return static_cast<float>(double{a.value} + (double{x} - a.time) / (double{b.time} - a.time) *
                                                    (double{b.value} - a.value));
}

// Cubic Hermite between a and b; the tangents are in value units per segment.
float hermite(const CurveKey& a, float aOut, const CurveKey& b, float bIn, float x) {
    const float s = segmentFraction(a, b, x);
    const float s2 = static_cast<float>(double{s} * s);
    const float s3 = static_cast<float>(double{s2} * s);
    const double S = s, S2 = s2, S3 = s3;
    return static_cast<float>((2 * S3 - 3 * S2 + 1) * a.value + (S3 - 2 * S2 + S) * aOut +
                              (3 * S2 - 2 * S3) * b.value + (S3 - S2) * bIn);
}

// The Kochanek-Bartels tangent of inner key k (neighbours p and n) on its incoming or outgoing
// side. The weight makes the tangent follow the lengths of the two neighbouring segments.
float innerTangent(const CurveKey& p, const CurveKey& k, const CurveKey& n, bool incoming) {
    const float dp = static_cast<float>(double{k.time} - p.time);
    const float dn = static_cast<float>(double{n.time} - k.time);
    const double T = k.tension, C = k.continuity, B = k.bias;
    const double riseIn = double{k.value} - p.value;
    const double riseOut = double{n.value} - k.value;
    const float share = incoming ? static_cast<float>(double{dp} / (double{dn} + dp))
                                 : static_cast<float>(double{dn} / (double{dp} + dn));
    const float weight = static_cast<float>((1 - std::fabs(C)) * (double{share} - 0.5) + 0.5);
    const double mix = incoming ? riseIn * (1 + B) * (1 - C) + riseOut * (1 - B) * (1 + C)
                                : riseOut * (1 - B) * (1 - C) + riseIn * (1 + B) * (1 + C);
    return static_cast<float>(mix * (1 - T) * weight);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] mapper helpers

struct KeyRange {
    const CurveKey* first;
    const CurveKey* last;
    float duration;  // D, last time - first time
};

// The key range a mapper works on; false when there are fewer than two keys (nothing to map).
bool keyRange(const PtrList& keys, KeyRange& range) {
    if (keys.count() < 2) return false;
    range.first = keys.pointerAt<CurveKey>(0);
    range.last = keys.pointerAt<CurveKey>(keys.count() - 1);
    range.duration = static_cast<float>(double{range.last->time} - range.first->time);
    return true;
}

float difference(float a, float b) {
    return static_cast<float>(double{a} - b);
}

// Whole periods elapsed, kept in double: the times can be far beyond any integer type.
double periods(float distance, float duration) {
    return std::trunc(double{distance} / duration);
}

bool isOdd(double wholeNumber) {
    return std::fmod(wholeNumber, 2.0) != 0.0;
}

std::unique_ptr<IOutsideCurveMapper_> makeMapper(int32_t mode) {
    switch (mode) {
        case 1:
            return std::make_unique<CycleCurveMapper_>();
        case 2:
            return std::make_unique<CycleWithOffsetCurveMapper_>();
        case 3:
            return std::make_unique<OscillateCurveMapper_>();
        default:
            return std::make_unique<ConstantCurveMapper_>();
    }
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] out-of-range mappers

void ConstantCurveMapper_::map(float t, const PtrList&, float& mappedTime,
                               float& valueOffset) const {
    mappedTime = t;
    valueOffset = 0.0f;
}

void CycleCurveMapper_::map(float t, const PtrList& keys, float& mappedTime,
                            float& valueOffset) const {
    mappedTime = t;
    valueOffset = 0.0f;
    KeyRange r;
    if (!keyRange(keys, r)) return;
    if (t < r.first->time) {
        const float back = std::fmod(difference(r.first->time, t), r.duration);
        mappedTime = static_cast<float>(double{r.last->time} - back);
    } else if (t > r.last->time) {
        const float ahead = std::fmod(difference(t, r.last->time), r.duration);
        mappedTime = static_cast<float>(double{r.first->time} + ahead);
    }
}

void CycleWithOffsetCurveMapper_::map(float t, const PtrList& keys, float& mappedTime,
                                      float& valueOffset) const {
    mappedTime = t;
    valueOffset = 0.0f;
    KeyRange r;
    if (!keyRange(keys, r)) return;
    const float rise = difference(r.last->value, r.first->value);
    if (t < r.first->time) {
        const float distance = difference(r.first->time, t);
        mappedTime = static_cast<float>(double{r.last->time} - std::fmod(distance, r.duration));
        valueOffset = static_cast<float>((-1.0 - periods(distance, r.duration)) * rise);
    } else if (t > r.last->time) {
        const float distance = difference(t, r.last->time);
        mappedTime = static_cast<float>(double{r.first->time} + std::fmod(distance, r.duration));
        valueOffset = static_cast<float>((periods(distance, r.duration) + 1.0) * rise);
    }
}

void OscillateCurveMapper_::map(float t, const PtrList& keys, float& mappedTime,
                                float& valueOffset) const {
    mappedTime = t;
    valueOffset = 0.0f;
    KeyRange r;
    if (!keyRange(keys, r)) return;
    // Leaving the range plays the curve backwards first; each further period flips direction.
    if (t < r.first->time) {
        const float distance = difference(r.first->time, t);
        const float within = std::fmod(distance, r.duration);
        mappedTime = isOdd(periods(distance, r.duration))
                         ? static_cast<float>(double{r.last->time} - within)
                         : static_cast<float>(double{r.first->time} + within);
    } else if (t > r.last->time) {
        const float distance = difference(t, r.last->time);
        const float within = std::fmod(distance, r.duration);
        mappedTime = isOdd(periods(distance, r.duration))
                         ? static_cast<float>(double{r.first->time} + within)
                         : static_cast<float>(double{r.last->time} - within);
    }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] AnimationOperator

AnimationOperator::AnimationOperator()
    : beforeMapper_(std::make_unique<ConstantCurveMapper_>()),
      afterMapper_(std::make_unique<ConstantCurveMapper_>()) {}

AnimationOperator::~AnimationOperator() {
    for (int32_t i = 0; i < keys_.count(); ++i) delete keys_.pointerAt<CurveKey>(i);
}

void AnimationOperator::load(LoadContext& in) {
    // Read whole before touching the curve, so a rejected record leaves it as it was.
    const CurveRecord record = readCurveRecord(in);
    // Keys join any loaded before: the first must come after the last of those.
    const float firstTime = fixedStepsToFloat(record.keys.front().time);
    if (keys_.count() > 0) {
        const float lastTime = key(keys_.count() - 1).time;
        if (!(firstTime > lastTime)) {
            in.fail(record.keys.front().timeAt, "curve key 0 time " + number(firstTime) +
                                                    " is not after the previous key's time " +
                                                    number(lastTime));
        }
    }
    appendRecord(record);
}

void AnimationOperator::setCurve(const CurveRecord& record) {
    for (int32_t i = 0; i < keys_.count(); ++i) delete keys_.pointerAt<CurveKey>(i);
    keys_.clear();
    appendRecord(record);
    invalidate();
}

void AnimationOperator::appendRecord(const CurveRecord& record) {
    beforeMode_ = record.before;
    afterMode_ = record.after;
    beforeMapper_ = makeMapper(record.before);
    afterMapper_ = makeMapper(record.after);
    for (const CurveKeyRecord& k : record.keys) {
        auto owned =
            std::make_unique<CurveKey>(CurveKey{.time = fixedStepsToFloat(k.time),
                                                .value = fixedStepsToFloat(k.value),
                                                .tension = fixedStepsToFloat(k.tension),
                                                .continuity = fixedStepsToFloat(k.continuity),
                                                .bias = fixedStepsToFloat(k.bias),
                                                .inTangent = 0.0f,
                                                .outTangent = 0.0f,
                                                .inType = k.inType,
                                                .outType = k.outType});
        keys_.appendPointer(owned.get());
        owned.release();
    }
    tangentsReady_ = false;
}

void AnimationOperator::invalidate() {
    const float t = inputCount() > 0 ? scalarValue(input(0)) : context()->getTime();
    const float v = evaluate(t);
    // A NaN value counts as unchanged when NaN is already stored, or it would invalidate the
    // graph on every frame.
    const bool unchanged = v == value_ || (std::isnan(v) && std::isnan(value_));
    if (unchanged) return;
    value_ = v;
    Operator::invalidate();
}

void AnimationOperator::process() {
    clearDirty();
}

float AnimationOperator::evaluate(float t) {
    const int32_t n = keys_.count();
    if (n == 0) return value_;  // never loaded: keep whatever value it holds
    if (!tangentsReady_) {
        computeTangents();
        tangentsReady_ = true;
    }
    const CurveKey& first = key(0);
    const CurveKey& last = key(n - 1);

    float mapped = t;
    float offset = 0.0f;
    if (first.time >= t) {
        beforeMapper_->map(t, keys_, mapped, offset);
    } else if (t >= last.time) {
        afterMapper_->map(t, keys_, mapped, offset);
    }
    if (first.time >= mapped) return static_cast<float>(double{first.value} + offset);
    if (mapped >= last.time) return static_cast<float>(double{last.value} + offset);
    if (std::isnan(mapped)) return mapped;  // no segment holds a NaN time

    int32_t i = 0;
    while (key(i + 1).time <= mapped) ++i;  // ends: mapped < last.time
    const CurveKey& a = key(i);
    const CurveKey& b = key(i + 1);

    // Eased sides are smooth sides with a flat tangent.
    int aType = a.outType;
    int bType = b.inType;
    float aOut = a.outTangent;
    float bIn = b.inTangent;
    if (aType == 3) {
        aOut = 0.0f;
        aType = 1;
    }
    if (bType == 3) {
        bIn = 0.0f;
        bType = 1;
    }
    if (aType == 2) return static_cast<float>(double{a.value} + offset);

    auto side = [&](int type) -> float {
        if (type == 0) return linear(a, b, mapped);
        if (type == 1) return hermite(a, aOut, b, bIn, mapped);
        return 0.0f;
    };
    if (aType == bType) return static_cast<float>(double{side(aType)} + offset);

    // Mixed types: start on the earlier key's interpolation and end on the later key's.
    const float va = side(aType);
    const float vb = side(bType);
    const float s = segmentFraction(a, b, mapped);
    return static_cast<float>(double{s} * (double{vb} - va) + va + offset);
}

void AnimationOperator::computeTangents() {
    const int32_t n = keys_.count();
    if (n <= 1) return;
    auto at = [&](int32_t i) -> CurveKey& { return *keys_.pointerAt<CurveKey>(i); };
    CurveKey& first = at(0);
    CurveKey& last = at(n - 1);
    if (n == 2) {
        const double rise = double{last.value} - first.value;
        first.outTangent = static_cast<float>((1.0 - first.tension) * rise);
        last.inTangent = static_cast<float>((1.0 - last.tension) * rise);
        return;
    }
    for (int32_t i = 1; i <= n - 2; ++i) {
        at(i).inTangent = innerTangent(at(i - 1), at(i), at(i + 1), true);
        at(i).outTangent = innerTangent(at(i - 1), at(i), at(i + 1), false);
    }
    // The end keys have one neighbour: extrapolate from the inner key's tangent.
    const CurveKey& second = at(1);
    first.outTangent = static_cast<float>(
        ((double{second.value} - first.value) * 1.5 - double{second.inTangent} * 0.5) *
        (1.0 - first.tension));
    const CurveKey& previous = at(n - 2);
    last.inTangent = static_cast<float>(
        ((double{last.value} - previous.value) * 1.5 - double{previous.outTangent} * 0.5) *
        (1.0 - last.tension));
}

}  // namespace qf
