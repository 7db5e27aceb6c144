#pragma once

// A keyframed curve over a time source: keys with per-segment interpolation (linear, smooth,
// step, eased), Kochanek-Bartels tangents, and out-of-range mappers that hold, repeat, repeat
// with offset or ping-pong the curve. It passes a time change on only when its value changed,
// which keeps unchanged parts of the graph clean from frame to frame.

#include <memory>

#include "base/ptr_list.h"
#include "core/float_operator.h"

namespace qf {

struct CurveRecord;  // core/stream_records.h

struct CurveKey {
    float time;  // seconds of the time source
    float value;
    float tension;     // T
    float continuity;  // C
    float bias;        // B
    float inTangent;   // computed
    float outTangent;  // computed
    // Interpolation types: 0 linear, 1 smooth, 2 step, 3 eased.
    uint8_t inType;   // of the segment ending here
    uint8_t outType;  // of the segment starting here
};

// Maps a time outside the key range into it. keys holds CurveKey pointers.
class IOutsideCurveMapper_ {
public:
    virtual ~IOutsideCurveMapper_() = default;
    virtual void map(float t, const PtrList& keys, float& mappedTime, float& valueOffset) const = 0;
};

class ConstantCurveMapper_ : public IOutsideCurveMapper_ {
public:
    void map(float t, const PtrList& keys, float& mappedTime, float& valueOffset) const override;
};
class CycleCurveMapper_ : public IOutsideCurveMapper_ {
public:
    void map(float t, const PtrList& keys, float& mappedTime, float& valueOffset) const override;
};
class CycleWithOffsetCurveMapper_ : public IOutsideCurveMapper_ {
public:
    void map(float t, const PtrList& keys, float& mappedTime, float& valueOffset) const override;
};
class OscillateCurveMapper_ : public IOutsideCurveMapper_ {
public:
    void map(float t, const PtrList& keys, float& mappedTime, float& valueOffset) const override;
};

class AnimationOperator : public FloatOperator {
public:
    AnimationOperator();
    ~AnimationOperator() override;
    int32_t getType() const override { return 8; }
    // Only clears the flag: the value is computed eagerly by invalidate.
    void process() override;
    // Reads a curve record: before mode, after mode, key count, then the keys. Rejects (with a
    // StreamError at the offending byte) modes or types outside 0..3, a curve with no keys and
    // keys whose times do not strictly increase.
    void load(LoadContext& in) override;
    void link(const ItemTable&) override {}
    // Replaces the curve with the record's (a live edit of a loaded show; the record must keep
    // the rules load checks), then invalidates as a time change does: at the current time, and
    // passed on only when the value changed.
    void setCurve(const CurveRecord& record);
    // Re-evaluates the curve at the current time (its time source's, or without one its context's
    // demo time) and passes the invalidation on only when the value, rounded to float, changed.
    void invalidate() override;

    // The curve's value at time t (computing the tangents on first use).
    float evaluate(float t);

    int32_t keyCount() const { return keys_.count(); }
    const CurveKey& key(int32_t i) const { return *keys_.pointerAt<CurveKey>(i); }
    int32_t beforeMode() const { return beforeMode_; }
    int32_t afterMode() const { return afterMode_; }

private:
    // The record's modes and keys, after any keys there are.
    void appendRecord(const CurveRecord& record);
    void computeTangents();

    int32_t beforeMode_ = 0;
    int32_t afterMode_ = 0;
    std::unique_ptr<IOutsideCurveMapper_> beforeMapper_;
    std::unique_ptr<IOutsideCurveMapper_> afterMapper_;
    PtrList keys_;  // owned CurveKey pointers, in increasing time
    bool tangentsReady_ = false;
};

}  // namespace qf
