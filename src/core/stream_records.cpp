/*
 * Decodes the stream's records into plain structs and checks what can be judged from the bytes
 * alone: ranges, key order and whether counts fit in what is left. The readers build on one
 * another, from readFixedSteps up to whole curves and parameters. They advance one shared
 * position, so they must be called in the order the records lie in the stream. Fixed values stay
 * integers here, so comparing them or writing them back loses nothing.
 */
#include "core/stream_records.h"

#include <cstdio>
#include <string>

namespace qf {

int32_t readFixedSteps(StreamReader& in, const char* what) {
    const auto b = in.readBytes(3, what);
    const uint32_t raw = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
    // Moving the 24 bits to the top puts their sign bit in the int32's, and the shift back copies
    // it down: bytes 00 FC FF make 0xFFFC00, which becomes -1024 steps, or -1.0.
    return static_cast<int32_t>(raw << 8) >> 8;  // sign-extended
}

namespace {

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

int32_t readCurveMode(StreamReader& in, const char* side) {
    // Saved before the read, which moves the position past the field the fault should point to.
    const size_t at = in.offset();
    const int32_t mode = in.readInt32("a curve's out-of-range mode");
    if (mode < 0 || mode > 3) {
        in.fail(at, std::string("curve ") + side + " mode " + std::to_string(mode) +
                        " is outside 0 to 3");
    }
    return mode;
}

uint8_t readKeyType(StreamReader& in, size_t key, const char* side) {
    const size_t at = in.offset();
    const uint8_t type = in.readByte("a curve key's interpolation type");
    if (type > 3) {
        in.fail(at, "curve key " + std::to_string(key) + " " + side + " type " +
                        std::to_string(type) + " is outside 0 to 3");
    }
    return type;
}

}  // namespace

CurveRecord readCurveRecord(StreamReader& in) {
    CurveRecord c;
    c.before = readCurveMode(in, "before");
    c.after = readCurveMode(in, "after");
    const size_t countAt = in.offset();
    const int32_t n = in.readInt32("a curve's key count");
    if (n < 1) in.fail(countAt, "a curve with no keys (key count " + std::to_string(n) + ")");
    // Checked before anything is allocated, so a corrupt count cannot ask for gigabytes.
    const int64_t needed = int64_t{n} * static_cast<int64_t>(kCurveKeyBytes);
    // The product is 64-bit because a large count times 17 bytes would overflow an int32. Two keys
    // need 34 bytes.
    if (needed > static_cast<int64_t>(in.remaining())) {
        in.fail(countAt, "curve key count " + std::to_string(n) + " needs " +
                             std::to_string(needed) + " bytes, but only " +
                             std::to_string(in.remaining()) + " remain");
    }
    c.keys.resize(static_cast<size_t>(n));
    for (size_t i = 0; i < c.keys.size(); ++i) {
        CurveKeyRecord& k = c.keys[i];
        k.timeAt = in.offset();
        // Kept in whole steps, so the strict comparison below leaves neighbouring keys at least
        // 1/1024 apart.
        k.time = readFixedSteps(in, "a curve key's time");
        // Evaluation divides by the spacing of keys: it must be positive.
        if (i > 0 && !(k.time > c.keys[i - 1].time)) {
            in.fail(k.timeAt, "curve key " + std::to_string(i) + " time " +
                                  number(fixedStepsToFloat(k.time)) +
                                  " is not after the previous key's time " +
                                  number(fixedStepsToFloat(c.keys[i - 1].time)));
        }
        k.value = readFixedSteps(in, "a curve key's value");
        k.tension = readFixedSteps(in, "a curve key's tension");
        k.continuity = readFixedSteps(in, "a curve key's continuity");
        k.bias = readFixedSteps(in, "a curve key's bias");
        k.inType = readKeyType(in, i, "in");
        k.outType = readKeyType(in, i, "out");
    }
    return c;
}

// Only the fields belonging to the mode are filled; the rest keep their defaults, so link stays -1
// unless a linked record was read.
ParameterValueRecord readParameterValueRecord(StreamReader& in, ParamKind kind) {
    ParameterValueRecord p;
    p.mode = in.readByte("a parameter's mode byte");
    const int components = componentCount(kind);
    switch (p.mode) {
        case kConstant:
            // Component width depends on the kind: one byte for colours, four for integers, three
            // for fixed values. Three fixed components thus take 9 bytes after the mode byte.
            for (int i = 0; i < components; ++i) {
                if (kind == ParamKind::Color)
                    p.constant.push_back(in.readByte("a colour component"));
                else if (isIntegerKind(kind))
                    p.constant.push_back(in.readInt32("an integer component"));
                else
                    p.constant.push_back(readFixedSteps(in, "a fixed component"));
            }
            break;
        case kAnimated:
            for (int i = 0; i < components; ++i) p.curves.push_back(readCurveRecord(in));
            break;
        case kLinked:
            p.link = in.readInt32("a linked item number");
            break;
        default:
            break;
    }
    return p;
}

int32_t readTrackClipCount(StreamReader& in) {
    const size_t countAt = in.offset();
    const int32_t n = in.readInt32("a timeline track's clip count");
    // The sign is tested first because the cast would turn a negative count into a huge one.
    // Dividing the remaining bytes avoids overflow: 40 bytes left allow at most 2 clips of 16.
    if (n < 0 || static_cast<size_t>(n) > in.remaining() / kClipBytes) {
        in.fail(countAt, "a clip count of " + std::to_string(n) +
                             (n < 0 ? " is negative" : " runs past the end of the stream"));
    }
    return n;
}

ClipRecord readClipRecord(StreamReader& in) {
    ClipRecord c;
    c.at = in.offset();
    c.item = in.readInt32("a clip's item");
    c.start = readFixedSteps(in, "a clip's start");
    c.end = readFixedSteps(in, "a clip's end");
    c.offset = readFixedSteps(in, "a clip's offset");
    c.scale = readFixedSteps(in, "a clip's scale");
    return c;
}

int32_t readBindingsCount(StreamReader& in) {
    const size_t countAt = in.offset();
    const int32_t n = in.readInt32("the bindings count");
    if (n == 0) return 0;
    constexpr int32_t kRequired = static_cast<int32_t>(kBindingRoles.size());
    // Each entry takes 4 bytes, so the smallest non-empty list needs 24 bytes after the count.
    if (n < 0 || n < kRequired || static_cast<size_t>(n) > in.remaining() / 4) {
        in.fail(countAt, "a bindings count of " + std::to_string(n) +
                             (n > 0 && n < kRequired ? " is too small: six entries are needed"
                              : n < 0                ? " is negative"
                                                     : " runs past the end of the stream"));
    }
    return n;
}

std::span<const uint8_t> readPixelBlock(StreamReader& in, int32_t width, int32_t height,
                                        const char* owner) {
    if (width < 0 || height < 0) {
        in.failHere(std::string(owner) + " has a negative size " + std::to_string(width) + " x " +
                    std::to_string(height));
    }
    // Widened before multiplying: even two sides of 2147483647 times 4 still fit in 64 bits. A
    // zero side gives an empty block and reads nothing.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4u;
    if (bytes > in.remaining()) {
        in.failHere(std::string(owner) + " pixel block of " + std::to_string(width) + " x " +
                    std::to_string(height) + " runs past the end of the stream");
    }
    return in.readBytes(static_cast<size_t>(bytes), "pixels");
}

}  // namespace qf
