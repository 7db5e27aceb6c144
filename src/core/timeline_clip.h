#pragma once

// A clip of the timeline: one graph operator and a window of demo time. While active it sets
// its local time into the time sources and LocalTime nodes that belong to its operator.

#include <cstdint>
#include <vector>

#include "base/ptr_list.h"

namespace qf {

class Operator;

class TimelineClip {
public:
    // Builds the clip and collects its retimed operators once, so frames walk no graph.
    TimelineClip(Operator* op, float start, float end, float offset, float scale);
    // The upstream walk has no visited set, so a graph with many shared paths could explode:
    // each visit spends one of visitsLeft, and collect returns false when they run out.
    bool collect(int64_t& visitsLeft);

    Operator* op() const { return op_; }
    float start() const { return start_; }    // seconds, first active demo time
    float end() const { return end_; }        // seconds, first inactive demo time
    float offset() const { return offset_; }  // local seconds at start
    float scale() const { return scale_; }    // demo seconds per local second
    const PtrList& timeSources() const { return timeSources_; }
    const PtrList& localTimes() const { return localTimes_; }

    // (t - start) / scale + offset in double precision, rounded to float.
    float localTime(float t) const;
    // Sets the local time into the time sources, then the local times, in list order.
    void apply(float t) const;

private:
    Operator* op_;
    float start_, end_, offset_, scale_;
    PtrList timeSources_;
    PtrList localTimes_;
};

// The first active clip of each track at demo time t, in track order. tracks holds PtrList
// pointers whose elements are TimelineClip pointers.
std::vector<const TimelineClip*> activeClips(const PtrList& tracks, float t);

}  // namespace qf
