/*
 * Turns the bytes of one datagram into a flat, ordered list of messages and faults, and packs
 * answers into bytes. decodePacket checks the length, decodeInto tells a message from a bundle by
 * its first bytes, and decodeBundle calls back into decodeInto for its elements, so nested bundles
 * append to the same list. Each message goes through liblo and then through this code's own
 * limits. What is refused becomes a part with a fault instead of an exception, so good messages
 * beside it still come through.
 */
#include "osc_packet.h"

#include <lo/lo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qf::remote {

namespace {

// The closing zero belongs to the tag and is compared too, so text that merely begins with
// "#bundle" does not match.
constexpr char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};
constexpr size_t kBundleHeader = 16;  // the tag and the time tag

const char* libloFault(int code) {
    switch (code) {
        case LO_EINVALIDPATH:
            return "its address is not a terminated, padded string";
        case LO_ENOTYPE:
        case LO_EINVALIDTYPE:
            return "its type tags are missing or not a terminated, padded string";
        case LO_EBADTYPE:
        case LO_EINVALIDARG:
            return "an argument of a type liblo does not know, or one that runs past the packet";
        case LO_ESIZE:
        case LO_ETERM:
        case LO_EPAD:
            return "its arguments run past the packet or are not padded";
        default:
            return "liblo cannot read it";
    }
}

// The message stays empty, so a reader has to look at fault before using it.
PacketPart faulty(std::string why) {
    PacketPart part;
    part.fault = std::move(why);
    return part;
}

// lo_message is a plain pointer to void, hence unique_ptr<void, ...> with this deleter. unique_ptr
// skips the deleter for null, so a failed deserialise frees nothing.
struct MessageFree {
    void operator()(void* m) const { lo_message_free(static_cast<lo_message>(m)); }
};

// One argument as the control takes it, or why not.
// liblo's arguments lie at 4-byte offsets in its buffer, where a 64-bit member of lo_arg would
// be misaligned: each is read by its bytes.
template <typename T>
T readAs(const lo_arg* arg) {
    // T has to match the argument's type tag, since sizeof T bytes are copied. liblo has already
    // put them in the host's byte order.
    T value;
    std::memcpy(&value, arg, sizeof value);
    return value;
}

// Appends exactly one value and returns an empty string, or returns the reason and leaves values
// alone.
std::string argument(char type, const lo_arg* arg, size_t index, std::vector<OscValue>& values) {
    const std::string which = "argument " + std::to_string(index + 1);
    double number = 0;
    switch (type) {
        case LO_FLOAT:
            number = readAs<float>(arg);
            break;
        case LO_DOUBLE:
            number = readAs<double>(arg);
            break;
        case LO_INT32:
            number = readAs<int32_t>(arg);
            break;
        case LO_INT64:
            // A double holds whole numbers exactly up to 2^53; beyond that they round, so
            // 9007199254740993 arrives as 9007199254740992.
            number = static_cast<double>(readAs<int64_t>(arg));
            break;
        case LO_TRUE:
        case LO_FALSE:
            // T and F carry no argument bytes: the tag is the value, and arg is not read.
            number = type == LO_TRUE ? 1 : 0;
            break;
        case LO_STRING:
        case LO_SYMBOL: {
            const char* text = reinterpret_cast<const char*>(arg);
            // strlen can rely on a terminator here because liblo checks strings for one while
            // deserialising.
            const size_t length = std::strlen(text);
            if (length > kMaxStringBytes)
                return which + " is a string of " + std::to_string(length) + " bytes; at most " +
                       std::to_string(kMaxStringBytes) + " are taken";
            values.emplace_back(std::string(text, length));
            return {};
        }
        default:
            return which + " has type '" + printable(std::string_view(&type, 1)) +
                   "': numbers (i h f d T F) and strings (s S) are taken";
    }
    // Only f and d can bring in a NaN or an infinity. Stopping them here keeps them out of every
    // OscValue.
    if (!std::isfinite(number)) return which + " is not a finite number";
    values.emplace_back(number);
    return {};
}

PacketPart decodeMessage(std::span<const uint8_t> bytes) {
    // liblo reads from a buffer of its own; it is handed a copy, never the caller's bytes.
    std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    // Null when the address is not terminated and padded within the packet. The result points into
    // copy.
    const char* found = lo_get_path(copy.data(), static_cast<ssize_t>(copy.size()));
    if (!found) return faulty("a malformed OSC message: no address");
    const std::string path = found;
    const size_t pathLength = path.size();
    if (pathLength > kMaxPathBytes)
        return faulty("an OSC address of " + std::to_string(pathLength) + " bytes; at most " +
                      std::to_string(kMaxPathBytes) + " are taken");
    // Works whether char is signed or not: a byte of 0x80 or more is either negative, so below
    // 0x20, or above 0x7e. A space passes.
    for (size_t i = 0; i < pathLength; ++i)
        if (path[i] < 0x20 || path[i] > 0x7e)
            return faulty("the OSC address '" + printable(path) +
                          "' has a byte that is not "
                          "printable");
    // liblo writes its error code here, and it is read only when no message comes back.
    int result = 0;
    const std::unique_ptr<void, MessageFree> message(
        lo_message_deserialise(copy.data(), copy.size(), &result));
    if (!message)
        return faulty("a malformed OSC message to '" + printable(path) +
                      "': " + libloFault(result));
    PacketPart part;
    part.message.path = path;
    const int count = lo_message_get_argc(message.get());
    const char* types = lo_message_get_types(message.get());
    lo_arg** argv = lo_message_get_argv(message.get());
    if (count > static_cast<int>(kMaxArguments))
        return faulty("'" + printable(path) + "' with " + std::to_string(count) +
                      " arguments; at most " + std::to_string(kMaxArguments) + " are taken");
    // The first bad argument refuses the whole message; values already gathered in part are
    // dropped with it.
    for (int i = 0; i < count; ++i) {
        const std::string why =
            argument(types[i], argv[i], static_cast<size_t>(i), part.message.values);
        if (!why.empty()) return faulty("'" + printable(path) + "': " + why);
    }
    return part;
}

// Each byte is widened before its shift, so a high first byte does not shift into an int's sign
// bit. The bytes 00 00 01 04 give 260.
uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Declared ahead because decodeBundle and decodeInto call each other.
void decodeInto(std::span<const uint8_t> bytes, int depth, std::vector<PacketPart>& parts);

void decodeBundle(std::span<const uint8_t> bytes, int depth, std::vector<PacketPart>& parts) {
    // The outermost bundle has depth 0, so with a limit of 8 the depths 0 to 7 are read and a
    // ninth level is refused. This bounds the recursion.
    if (depth >= kMaxBundleDepth) {
        parts.push_back(faulty("bundles nested deeper than " + std::to_string(kMaxBundleDepth)));
        return;
    }
    // A bundle of exactly 16 bytes is valid and adds no parts.
    if (bytes.size() < kBundleHeader) {
        parts.push_back(faulty("a bundle cut short before its time tag"));
        return;
    }
    for (size_t at = kBundleHeader; at < bytes.size();) {
        // parts is shared by all levels, so the limit covers the whole packet, faults included,
        // and not each bundle separately.
        if (parts.size() >= kMaxBundleMessages) {
            parts.push_back(faulty("a bundle of more than " + std::to_string(kMaxBundleMessages) +
                                   " messages"));
            return;
        }
        // With fewer than four bytes left there is no size to read; 0 stands in and is refused
        // below.
        const uint32_t size = at + 4 <= bytes.size() ? bigEndian32(&bytes[at]) : 0;
        // The first test must come first: without it the subtraction at the end could wrap round.
        // In a 32-byte bundle with at = 16, the largest size that passes is 32 - 16 - 4 = 12.
        // After a bad size the next element cannot be found, so the rest is given up, while parts
        // already decoded stay.
        if (at + 4 > bytes.size() || size == 0 || size % 4 != 0 || size > bytes.size() - at - 4) {
            parts.push_back(faulty("a bundle element whose size runs past the packet"));
            return;
        }
        decodeInto(bytes.subspan(at + 4, size), depth + 1, parts);
        // An accepted size is at least 4, so each turn moves on by 8 bytes or more and the loop
        // ends.
        at += 4 + size;
    }
}

// Adds one part for a message or for unknown bytes, and any number, even none, for a bundle. The
// length is tested before memcmp so that a short element is not read past its end.
void decodeInto(std::span<const uint8_t> bytes, int depth, std::vector<PacketPart>& parts) {
    if (bytes.size() >= sizeof kBundleTag &&
        std::memcmp(bytes.data(), kBundleTag, sizeof kBundleTag) == 0)
        decodeBundle(bytes, depth, parts);
    else if (!bytes.empty() && bytes[0] == '/')
        parts.push_back(decodeMessage(bytes));
    else
        parts.push_back(faulty("not an OSC packet (it starts with neither '/' nor '#bundle')"));
}

}  // namespace

// A packet refused for its length gives a single fault. An empty one passes both length tests and
// is refused in decodeInto for its missing start.
std::vector<PacketPart> decodePacket(std::span<const uint8_t> bytes) {
    std::vector<PacketPart> parts;
    if (bytes.size() > kMaxPacketBytes)
        parts.push_back(faulty("a packet of " + std::to_string(bytes.size()) + " bytes"));
    else if (bytes.size() % 4 != 0)
        parts.push_back(faulty("a packet of " + std::to_string(bytes.size()) +
                               " bytes, which is no multiple of 4: cut short or padded wrongly"));
    else
        decodeInto(bytes, 0, parts);
    return parts;
}

// The type tag follows the variant's alternative. Strings go through c_str(), so one with a zero
// byte inside ends there.
std::vector<uint8_t> encodeMessage(const std::string& path, const std::vector<OscOut>& values) {
    const std::unique_ptr<void, MessageFree> message(lo_message_new());
    for (const OscOut& v : values) {
        if (const auto* f = std::get_if<float>(&v))
            lo_message_add_float(message.get(), *f);
        else if (const auto* i = std::get_if<int32_t>(&v))
            lo_message_add_int32(message.get(), *i);
        else
            lo_message_add_string(message.get(), std::get<std::string>(v).c_str());
    }
    // The length is asked for first, so liblo writes into this buffer and allocates none that
    // would need freeing.
    std::vector<uint8_t> bytes(lo_message_length(message.get(), path.c_str()));
    size_t size = bytes.size();
    lo_message_serialise(message.get(), path.c_str(), bytes.data(), &size);
    bytes.resize(size);
    return bytes;
}

// The limit is tested before each character, and an escape adds four. With most = 60, an escape
// added at 59 gives 63, and the dots bring it to 66.
std::string printable(std::string_view text, size_t most) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (out.size() >= most) {
            out += "...";
            break;
        }
        // Without the cast a byte such as 0xff could be negative and print as \xffffffff, cut
        // short by the buffer, instead of \xff.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out;
}

// Numbers show six significant digits, so 0.1234567 reads 0.123457. Length is checked after each
// value, so the text can pass 160 by the last one added.
std::string describe(const OscMessage& message) {
    std::string text = printable(message.path);
    for (const OscValue& v : message.values) {
        text += ' ';
        if (const auto* number = std::get_if<double>(&v)) {
            char n[32];
            std::snprintf(n, sizeof n, "%g", *number);
            text += n;
        } else {
            text += '\'' + printable(std::get<std::string>(v)) + '\'';
        }
        if (text.size() > 160) {
            text += " ...";
            break;
        }
    }
    return text;
}

}  // namespace qf::remote
