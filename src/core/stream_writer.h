#pragma once

// Writes content-stream bytes: the encodings (int32, fixed point, strings, parameter and curve
// records), nothing of classes. The show compiler and the tests build streams with it.

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qf {

// One key of a curve record, as written.
struct KeyRecord {
    double time = 0;
    double value = 0;
    double tension = 0;
    double continuity = 0;
    double bias = 0;
    uint8_t inType = 0;  // 0 linear, 1 smooth, 2 step, 3 eased
    uint8_t outType = 0;
};

class StreamWriter {
public:
    std::vector<uint8_t> bytes;

    size_t size() const { return bytes.size(); }

    StreamWriter& int32(int32_t v) {
        auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
        return *this;
    }
    StreamWriter& byte(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    // Fixed point n / 1024 in 3 bytes, rounded to the nearest step.
    StreamWriter& fixed(double v) {
        auto n = static_cast<int32_t>(std::lround(v * 1024.0));
        auto u = static_cast<uint32_t>(n);
        for (int i = 0; i < 3; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
        return *this;
    }
    StreamWriter& string(std::string_view s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    StreamWriter& raw(std::span<const uint8_t> b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    StreamWriter& append(const StreamWriter& other) { return raw(other.bytes); }
    // Overwrites an int32 written earlier (for length fields).
    void patchInt32(size_t at, int32_t v) {
        auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(u >> (8 * i));
    }

    // --- parameter records ---
    StreamWriter& constFloat(double v) { return byte(0).fixed(v); }
    StreamWriter& constInt(int32_t v) { return byte(0).int32(v); }
    StreamWriter& constColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        return byte(0).byte(r).byte(g).byte(b).byte(a);
    }
    StreamWriter& constVec2(double x, double y) { return byte(0).fixed(x).fixed(y); }
    StreamWriter& constVec2i(int32_t x, int32_t y) { return byte(0).int32(x).int32(y); }
    StreamWriter& constVec3(double x, double y, double z) {
        return byte(0).fixed(x).fixed(y).fixed(z);
    }
    StreamWriter& constVec3i(int32_t x, int32_t y, int32_t z) {
        return byte(0).int32(x).int32(y).int32(z);
    }
    StreamWriter& constVec4(double x, double y, double z, double w) {
        return byte(0).fixed(x).fixed(y).fixed(z).fixed(w);
    }
    StreamWriter& linked(int32_t item) { return byte(2).int32(item); }
    // Mode byte of an animated parameter; one curve() per component must follow.
    StreamWriter& animated() { return byte(1); }
    StreamWriter& curve(int32_t beforeMode, int32_t afterMode, const std::vector<KeyRecord>& keys) {
        int32(beforeMode).int32(afterMode).int32(static_cast<int32_t>(keys.size()));
        for (const KeyRecord& k : keys) {
            fixed(k.time).fixed(k.value).fixed(k.tension).fixed(k.continuity).fixed(k.bias);
            byte(k.inType).byte(k.outType);
        }
        return *this;
    }
    // An animated scalar parameter with one curve.
    StreamWriter& animatedScalar(int32_t beforeMode, int32_t afterMode,
                                 const std::vector<KeyRecord>& keys) {
        return animated().curve(beforeMode, afterMode, keys);
    }
};

}  // namespace qf
