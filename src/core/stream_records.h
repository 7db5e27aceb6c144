#pragma once

// The records of the content stream, read as they are written, for everything that reads
// streams: the loader, placeholders, bitmaps that carry their pixels and the decompiler. Fixed
// values are kept as their steps of 1/1024, so a record read back writes the same bytes.
// Records are read with bounds checks and named faults; what they mean (whether an item
// exists, whether a node takes a binding) is for the reader to check.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/operator_schema.h"
#include "core/stream_format.h"
#include "core/stream_reader.h"

namespace qf {

// A fixed value: 24-bit signed steps of 1/1024.
int32_t readFixedSteps(StreamReader& in, const char* what);
inline float fixedStepsToFloat(int32_t steps) {
    return static_cast<float>(steps) / 1024.0f;
}

// A curve: out-of-range modes before and after (0 to 3), then one key or more, their times
// increasing, their interpolation types 0 to 3.
struct CurveKeyRecord {
    int32_t time = 0, value = 0, tension = 0, continuity = 0, bias = 0;  // steps
    uint8_t inType = 0, outType = 0;
    size_t timeAt = 0;  // where the time is in the stream, for faults about it
};
struct CurveRecord {
    int32_t before = 0, after = 0;
    std::vector<CurveKeyRecord> keys;
};
inline constexpr size_t kCurveKeyBytes = 5 * 3 + 2;
// Refuses a record that breaks those rules or runs past the end of the stream, naming the
// offending field.
CurveRecord readCurveRecord(StreamReader& in);

// A parameter as the stream gives it: the mode byte, then a constant (one value per component:
// steps, integers or colour bytes), one curve per component, or a linked item. Other modes
// carry nothing more.
struct ParameterValueRecord {
    uint8_t mode = kConstant;
    std::vector<int32_t> constant;
    std::vector<CurveRecord> curves;
    int32_t link = -1;
};
ParameterValueRecord readParameterValueRecord(StreamReader& in, ParamKind kind);

// A timeline clip: the item it shows, then start, end, offset and scale.
struct ClipRecord {
    size_t at = 0;  // where the record starts, for faults about it
    int32_t item = 0;
    int32_t start = 0, end = 0, offset = 0, scale = 0;  // steps
};
inline constexpr size_t kClipBytes = 4 + 4 * 3;
// A track's clip count: 0 ends the timeline. Refuses a count that is negative or runs past the
// end of the stream.
int32_t readTrackClipCount(StreamReader& in);
ClipRecord readClipRecord(StreamReader& in);

// A stated length: the last track holds one clip on item 1 that starts and ends at the length
// (above 0), with offset 0 and scale 1. A clip whose end is not after its start is never active,
// so a reader that does not know the marker plays the show as before; one that does takes the
// track as the show's length instead of a clip.
inline constexpr int32_t kLengthMarkerItem = 1;
inline ClipRecord lengthMarker(int32_t lengthSteps) {
    return {0, kLengthMarkerItem, lengthSteps, lengthSteps, 0, 1024};
}
inline bool isLengthMarker(int32_t trackClips, const ClipRecord& clip) {
    return trackClips == 1 && clip.item == kLengthMarkerItem && clip.start > 0 &&
           clip.end == clip.start && clip.offset == 0 && clip.scale == 1024;
}
// A time in fixed steps as the demo's whole milliseconds: every time typed to the millisecond
// comes back as typed (a step is 0.98 ms).
inline int32_t fixedStepsToMs(int32_t steps) {
    return static_cast<int32_t>(std::lround(static_cast<double>(steps) * 1000.0 / 1024.0));
}

// The bindings count: 0 (no bindings) or at least the six roles. Refuses a count that is
// negative, too small or runs past the end of the stream.
int32_t readBindingsCount(StreamReader& in);

// A block of width x height 32-bit pixels, first row first. Refuses a negative size and a block
// that runs past the end of the stream; owner names the class in the fault.
std::span<const uint8_t> readPixelBlock(StreamReader& in, int32_t width, int32_t height,
                                        const char* owner);

}  // namespace qf
