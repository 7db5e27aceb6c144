#pragma once

// OSC 1.0 packets as the remote control reads and answers them. Messages are read and written
// by liblo (lo_message_deserialise, lo_message_serialise); bundles are split here, their
// elements taken in order and at once (the time tag is not waited for). No network: the
// decoding is tested and fuzzed on bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace qf::remote {

inline constexpr size_t kMaxPacketBytes = 65507;  // the payload of one UDP datagram
inline constexpr size_t kMaxPathBytes = 256;
inline constexpr size_t kMaxStringBytes = 16384;  // a value in the source's syntax
inline constexpr size_t kMaxArguments = 16;
inline constexpr int kMaxBundleDepth = 8;
inline constexpr size_t kMaxBundleMessages = 1024;

// A number (types i, h, f, d, T and F) or a string (s, S).
using OscValue = std::variant<double, std::string>;

struct OscMessage {
    std::string path;
    std::vector<OscValue> values;
};

// One message of a packet, or why a part of it is none the control takes.
struct PacketPart {
    OscMessage message;
    std::string fault;  // empty for a message
};

// The messages of a packet in order. A packet that is no OSC, a message liblo refuses, an
// argument of another type, a number that is not finite, a path or string past its limit: each
// is a part with its fault.
std::vector<PacketPart> decodePacket(std::span<const uint8_t> bytes);

// What the control sends back: numbers as float32 or int32, strings.
using OscOut = std::variant<float, int32_t, std::string>;
std::vector<uint8_t> encodeMessage(const std::string& path, const std::vector<OscOut>& values);

// Text of a message for a line on stderr: its path and arguments, shortened and with bytes
// that are not printable escaped.
std::string describe(const OscMessage& message);
std::string printable(std::string_view text, size_t most = 60);

}  // namespace qf::remote
