#pragma once

// Bounds-checked reading of a content stream. Streams come from users as well as from the
// build, so every read is checked and a fault stops the load with the byte offset and reason.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

class DemoContext;
class Operator;
class ResourceMeter;

// A stream that cannot be loaded: where (byte offset from the start) and why.
class StreamError : public std::runtime_error {
public:
    StreamError(size_t offset, const std::string& reason);
    size_t offset() const { return offset_; }
    const std::string& reason() const { return reason_; }

private:
    size_t offset_;
    std::string reason_;
};

class StreamReader {
public:
    explicit StreamReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Each read names what it reads, for the error message when the stream ends early.
    int32_t readInt32(const char* what);
    uint8_t readByte(const char* what);
    // 24-bit signed fixed point with 10 fraction bits, converted to float.
    float readFixed(const char* what);
    // NUL-terminated 8-bit text; the position moves past the NUL.
    std::string_view readString(const char* what);
    std::span<const uint8_t> readBytes(size_t n, const char* what);
    int32_t peekInt32() const;  // 0 when fewer than 4 bytes remain

    size_t offset() const { return pos_; }
    size_t size() const { return bytes_.size(); }
    size_t remaining() const { return bytes_.size() - pos_; }
    std::span<const uint8_t> bytes() const { return bytes_; }

    [[noreturn]] void fail(size_t offset, const std::string& reason) const;
    [[noreturn]] void failHere(const std::string& reason) const { fail(pos_, reason); }

private:
    void need(size_t n, const char* what) const;

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// Owns the operators of one loaded graph: nodes and the helper operators that parameters
// create (time sources and curves), all in one demo context. Destroying it destroys them all.
class OperatorArena {
public:
    explicit OperatorArena(DemoContext& context);
    ~OperatorArena();
    OperatorArena(const OperatorArena&) = delete;
    OperatorArena& operator=(const OperatorArena&) = delete;

    template <class T, class... Args>
    T* make(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        adopt(std::unique_ptr<Operator>(std::move(owned)));
        return raw;
    }
    // Takes op and attaches it to the context and the meter, so its results and work count
    // against the show.
    Operator* adopt(std::unique_ptr<Operator> op);
    const std::vector<std::unique_ptr<Operator>>& operators() const { return owned_; }
    void setMeter(ResourceMeter* meter) { meter_ = meter; }
    DemoContext& context() const { return context_; }

private:
    DemoContext& context_;
    ResourceMeter* meter_ = nullptr;
    std::vector<std::unique_ptr<Operator>> owned_;
};

// What an operator's load gets: the reader, the arena that owns operators created while
// loading and the demo context they live in. It also counts what the inspector reports.
class LoadContext : public StreamReader {
public:
    LoadContext(std::span<const uint8_t> bytes, OperatorArena& arena)
        : StreamReader(bytes), arena_(arena) {}
    OperatorArena& arena() { return arena_; }
    DemoContext& context() { return arena_.context(); }
    int32_t curveCount = 0;

private:
    OperatorArena& arena_;
};

}  // namespace qf
