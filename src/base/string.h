#pragma once

#include <cstdint>

namespace qf {

// An owned NUL-terminated 8-bit text, or null. Null (no text at all) and empty (just the
// NUL) are different states. Every copy allocates exactly length + 1 bytes.
class String {
public:
    String() = default;  // null
    // Copies text, which must not be null.
    String(const char* text);  // implicit, so literals pass where a String is taken
    // The one-character text c.
    explicit String(char c);
    String(const String& other);
    String(String&& other) noexcept;
    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    ~String();

    // The characters, or null.
    const char* c_str() const { return text_; }
    // Characters before the NUL; the text must not be null.
    int32_t length() const;

    // a followed by b. Null only when both are null; a null side contributes nothing.
    static String append(const String& a, const String& b);
    // Inserts s in front of the pos-th character, counting from 1: pos = 1 inserts at the
    // front, length() + 1 (or any larger pos) at the end; pos <= 0 changes nothing. This
    // text and s must not be null.
    void insertAt(String s, int32_t pos);
    // Decimal text of n: "-" before negative values, "0" for zero, INT32_MIN included.
    static String fromInt(int32_t n);

private:
    // A String owning buffer, which was allocated with new[].
    static String adopt(char* buffer);

    char* text_ = nullptr;
};

}  // namespace qf
