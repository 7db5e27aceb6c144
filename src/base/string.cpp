/*
 * Manages heap text whose null pointer is a state of its own. Copying duplicates the characters,
 * so two Strings do not share a buffer, while moving hands the pointer over and leaves the source
 * null. Operations that change or join text build a complete new buffer first and release or adopt
 * afterwards.
 */
#include "base/string.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace qf {

namespace {

// A new[] buffer holding the first n characters of text and a NUL.
char* copyText(const char* text, size_t n) {
    char* buffer = new char[n + 1];
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return buffer;
}

char* duplicate(const char* text) {
    return text ? copyText(text, std::strlen(text)) : nullptr;
}

}  // namespace

String String::adopt(char* buffer) {
    String s;
    s.text_ = buffer;
    return s;
}

String::String(const char* text) : text_(nullptr) {
    assert(text != nullptr);
    text_ = duplicate(text);
}

String::String(char c) : text_(new char[2]{c, '\0'}) {}

String::String(const String& other) : text_(duplicate(other.text_)) {}

String::String(String&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}

String& String::operator=(const String& other) {
    if (this == &other) return *this;
    // Allocating before the delete leaves the old text intact if new throws.
    char* fresh = duplicate(other.text_);
    delete[] text_;
    text_ = fresh;
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        delete[] text_;
        text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
}

String::~String() {
    delete[] text_;
}

int32_t String::length() const {
    assert(text_ != nullptr);
    return static_cast<int32_t>(std::strlen(text_));
}

String String::append(const String& a, const String& b) {
    if (!a.text_) return b;
    if (!b.text_) return a;
    const size_t na = std::strlen(a.text_);
    const size_t nb = std::strlen(b.text_);
    char* buffer = new char[na + nb + 1];
    std::memcpy(buffer, a.text_, na);
    // The extra byte copies b's NUL, which ends the joined text.
    std::memcpy(buffer + na, b.text_, nb + 1);
    return adopt(buffer);
}

// Because s is taken by value, a String can be inserted into itself: s has its own buffer when
// text_ is deleted.
void String::insertAt(String s, int32_t pos) {
    assert(text_ != nullptr && s.text_ != nullptr);
    if (pos <= 0) return;
    const size_t n = std::strlen(text_);
    const size_t ns = std::strlen(s.text_);
    // Positions past the end append rather than reading beyond the text.
    const size_t at = static_cast<size_t>(pos) - 1 < n ? static_cast<size_t>(pos) - 1 : n;
    char* buffer = new char[n + ns + 1];
    std::memcpy(buffer, text_, at);
    std::memcpy(buffer + at, s.text_, ns);
    // The tail is copied together with its NUL. Inserting "XY" into "abcd" at pos 3 gives at = 2,
    // so "ab", "XY" and "cd" make "abXYcd".
    std::memcpy(buffer + at + ns, text_ + at, n - at + 1);
    delete[] text_;
    text_ = buffer;
}

String String::fromInt(int32_t n) {
    // Digits are produced lowest first, so fill the buffer from its end. The magnitude is
    // unsigned so that INT32_MIN has one.
    char digits[12];  // "-2147483648" and the NUL
    char* p = digits + sizeof digits;
    *--p = '\0';
    // Subtracting from 0u wraps modulo 2^32, so INT32_MIN yields 2147483648, which int32_t cannot
    // hold.
    uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    // The test comes after the body so that zero still writes one digit.
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0) *--p = '-';
    return String(p);
}

}  // namespace qf
