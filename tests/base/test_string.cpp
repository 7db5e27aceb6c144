// The owned text type: null versus empty, append, insertAt, fromInt, copies.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "base/string.h"

namespace qf {
namespace {

// nullopt stands for a null String.
using Text = std::optional<std::string>;

// Passing nullopt through the default constructor and "" through the C-string one keeps null and
// empty apart in the test tables.
String make(const Text& t) {
    return t ? String(t->c_str()) : String();
}

// Reverse of make. The null check has to come first, because building a std::string from a null
// pointer is undefined.
Text read(const String& s) {
    return s.c_str() ? Text(s.c_str()) : std::nullopt;
}

TEST(String, NullAndEmptyDiffer) {
    const String null;
    EXPECT_EQ(nullptr, null.c_str());
    const String empty("");
    ASSERT_NE(nullptr, empty.c_str());
    EXPECT_EQ(0, empty.length());
    const String c('q');
    EXPECT_STREQ("q", c.c_str());
    EXPECT_EQ(1, c.length());
    EXPECT_EQ(5, String("hello").length());
}

TEST(String, Append) {
    const struct {
        Text a, b, expected;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "ab", "ab"},
        {"ab", std::nullopt, "ab"},
        {"", "", ""},  // empty, not null
        {std::nullopt, "", ""},
        {"", std::nullopt, ""},
        {"ab", "", "ab"},
        {"", "cd", "cd"},
        {"lightPos", "3", "lightPos3"},
    };
    for (const auto& c : cases) {
        const String a = make(c.a), b = make(c.b);
        const String r = String::append(a, b);
        // Comparing as Text is stricter than comparing characters: nullopt equals only nullopt, so
        // null + null has to stay null while null + "" has to give "".
        EXPECT_EQ(c.expected, read(r)) << c.a.value_or("(null)") << " + " << c.b.value_or("(null)");
        // The result owns its own buffer, also when it copies one side.
        if (r.c_str()) {
            // With a null and b "ab" this line passes trivially, since null differs from any
            // buffer, and the next line is the one that detects sharing; with the sides swapped
            // the roles swap too.
            EXPECT_NE(a.c_str(), r.c_str());
            EXPECT_NE(b.c_str(), r.c_str());
        }
    }
}

// Positions count from 1 and name the character the text goes in front of, so "XY" at 3 in "abcd"
// gives "abXYcd". Length + 1 appends and anything larger is treated the same, while 0 and negative
// positions leave the string unchanged.
TEST(String, InsertAt) {
    const struct {
        const char *text, *inserted;
        int32_t pos;
        const char* expected;
    } cases[] = {
        {"ab", "x", 1, "xab"},       {"ab", "x", 2, "axb"},    {"ab", "x", 3, "abx"},
        {"ab", "x", 0, "ab"},        {"ab", "x", -5, "ab"},    {"ab", "x", INT32_MIN, "ab"},
        {"ab", "x", 4, "abx"},       {"ab", "x", 1000, "abx"}, {"ab", "x", INT32_MAX, "abx"},
        {"", "xyz", 1, "xyz"},       {"", "xyz", 2, "xyz"},    {"abc", "", 2, "abc"},
        {"abcd", "XY", 3, "abXYcd"},
    };
    for (const auto& c : cases) {
        String s(c.text);
        s.insertAt(String(c.inserted), c.pos);
        EXPECT_STREQ(c.expected, s.c_str()) << c.text << " <- " << c.inserted << " at " << c.pos;
    }
}

TEST(String, InsertAtTakesAnExistingString) {
    String s("ab");
    const String x("x");
    s.insertAt(x, 2);
    EXPECT_STREQ("axb", s.c_str());
    EXPECT_STREQ("x", x.c_str());  // the argument was a copy
    s.insertAt(s, 1);              // inserting a copy of itself
    EXPECT_STREQ("axbaxb", s.c_str());
}

// INT32_MIN is the edge case: its magnitude, 2147483648, does not fit in int32_t, so it cannot
// simply be negated before its digits are taken. INT32_MIN + 1 is the lowest value that can. 120,
// 10 and -100 check that zero digits are kept.
TEST(String, FromInt) {
    const struct {
        int32_t n;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {120, "120"},
        {10, "10"},
        {-100, "-100"},
        {1000000000, "1000000000"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
        {INT32_MIN + 1, "-2147483647"},
    };
    for (const auto& c : cases) {
        const String s = String::fromInt(c.n);
        EXPECT_STREQ(c.expected, s.c_str()) << c.n;
        EXPECT_EQ(static_cast<int32_t>(std::strlen(c.expected)), s.length());
    }
}

TEST(String, CopiesOwnSeparateBuffers) {
    const String text("abc");
    const String copy(text);
    EXPECT_STREQ("abc", copy.c_str());
    EXPECT_NE(text.c_str(), copy.c_str());
    const String null;
    const String nullCopy(null);
    EXPECT_EQ(nullptr, nullCopy.c_str());
}

TEST(String, Assignment) {
    const struct {
        Text target, source;
    } cases[] = {
        {"old text", std::nullopt},  // the old buffer is released (the leak checker sees it)
        {"old", "new and longer"},    {std::nullopt, "abc"},
        {std::nullopt, std::nullopt}, {"abc", ""},
    };
    for (const auto& c : cases) {
        String target = make(c.target);
        const String source = make(c.source);
        target = source;
        EXPECT_EQ(c.source, read(target));
        if (source.c_str()) {
            // Only checked for a non-null source, because after assigning null both pointers are
            // null and would compare equal.
            EXPECT_NE(source.c_str(), target.c_str());
        }
    }
}

TEST(String, SelfAssignmentKeepsTheText) {
    String s("keep");
    const char* before = s.c_str();
    String& alias = s;
    s = alias;
    // The same address shows that self-assignment left the buffer in place. Releasing the target's
    // buffer before copying would destroy the source as well, since both are s.
    EXPECT_EQ(before, s.c_str());
    EXPECT_STREQ("keep", s.c_str());
}

TEST(String, MoveLeavesNull) {
    String a("moved");
    String b(std::move(a));
    EXPECT_STREQ("moved", b.c_str());
    EXPECT_EQ(nullptr, a.c_str());  // a moved-from String is null
    // Assigning into the moved-from a shows that it can still be given a new value.
    a = std::move(b);
    EXPECT_STREQ("moved", a.c_str());
}

}  // namespace
}  // namespace qf
