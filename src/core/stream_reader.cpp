/*
 * Provides the bounds-checked cursor that loading reads through and the arena that owns the
 * operators it creates. Each consuming read checks the remaining bytes before it moves the
 * position, and a failed check throws a StreamError carrying the offset. Strings and byte blocks
 * come back as views into the caller's buffer, so that buffer must outlive them. The arena
 * attaches context and meter on adoption and removes its time listeners on destruction.
 */
#include "core/stream_reader.h"

#include <cstring>
#include <unordered_set>

#include "core/demo_context.h"
#include "core/operator.h"
#include "core/stream_records.h"

namespace qf {

StreamError::StreamError(size_t offset, const std::string& reason)
    : std::runtime_error("byte " + std::to_string(offset) + ": " + reason),
      offset_(offset),
      reason_(reason) {}

void StreamReader::fail(size_t offset, const std::string& reason) const {
    throw StreamError(offset, reason);
}

void StreamReader::need(size_t n, const char* what) const {
    // The position never passes the end, so remaining cannot wrap, and comparing it with n avoids
    // an overflowing sum of position and n.
    if (remaining() < n) {
        fail(pos_, std::string("stream ends while reading ") + what + " (" + std::to_string(n) +
                       " bytes needed, " + std::to_string(remaining()) + " left)");
    }
}

int32_t StreamReader::readInt32(const char* what) {
    need(4, what);
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += 4;
    // Assembled least significant byte first, so the result does not depend on the machine's byte
    // order or on alignment: 01 02 00 00 gives 513.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

int32_t StreamReader::peekInt32() const {
    // A result of 0 can mean a short tail or a stored zero; remaining tells them apart.
    if (remaining() < 4) return 0;
    const uint8_t* p = bytes_.data() + pos_;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

uint8_t StreamReader::readByte(const char* what) {
    need(1, what);
    return bytes_[pos_++];
}

float StreamReader::readFixed(const char* what) {
    return fixedStepsToFloat(readFixedSteps(*this, what));
}

std::string_view StreamReader::readString(const char* what) {
    const auto* start = bytes_.data() + pos_;
    const void* nul = std::memchr(start, 0, remaining());
    if (!nul) fail(pos_, std::string("stream ends inside ") + what + " (no closing NUL byte)");
    size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - start);
    pos_ += length + 1;
    return {reinterpret_cast<const char*>(start), length};
}

std::span<const uint8_t> StreamReader::readBytes(size_t n, const char* what) {
    need(n, what);
    auto span = bytes_.subspan(pos_, n);
    pos_ += n;
    return span;
}

OperatorArena::OperatorArena(DemoContext& context) : context_(context) {}
OperatorArena::~OperatorArena() {
    // Take this arena's time listeners out of its demo context first, in one pass.
    std::unordered_set<const Operator*> mine;
    for (const auto& op : owned_) mine.insert(op.get());
    PtrList& listeners = context_.timeListeners();
    PtrList kept(listeners.elementSize());
    for (int32_t i = 0; i < listeners.count(); ++i) {
        auto* listener = listeners.pointerAt<Operator>(i);
        // Listeners owned elsewhere stay in order. The context must still be alive here, because
        // the arena holds only a reference to it.
        if (!mine.count(listener)) kept.appendPointer(listener);
    }
    listeners = kept;
    // Newest first: helpers die before the nodes that were loaded before them.
    while (!owned_.empty()) owned_.pop_back();
}

Operator* OperatorArena::adopt(std::unique_ptr<Operator> op) {
    op->attachContext(&context_);
    // The meter set at this moment is the one attached; a later setMeter does not touch operators
    // already adopted.
    op->attachMeter(meter_);
    owned_.push_back(std::move(op));
    return owned_.back().get();
}

}  // namespace qf
