// Integer lattice noise.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "base/lattice_noise.h"

namespace qf {
namespace {

// Sums with 32-bit wrap-around, as the lattice index is formed.
int32_t wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

TEST(LatticeNoise, KnownValues) {
    EXPECT_NEAR(-0.281791f, hashNoise2(0, 0), 5e-7f);
    EXPECT_NEAR(-0.226373f, hashNoise2(0, 1), 5e-7f);
    EXPECT_NEAR(0.968061f, hashNoise3(5, 3, 2), 5e-7f);
}

TEST(LatticeNoise, ReachesBothEndsOfTheRangeExactly) {
    // Lattice indices found by search: the hash is 1 there, 33 and 2^31 - 1; the value is
    // 1 - hash / 2^30 rounded to float once.
    EXPECT_EQ(1.0f, hashNoise2(0, 267750436));
    EXPECT_EQ(std::nextafter(1.0f, 0.0f), hashNoise2(0, 615782340));
    EXPECT_EQ(-1.0f, hashNoise2(0, 230204178));
}

TEST(LatticeNoise, IsRoundedOnceNearZero) {
    // Hashes 2^30 + 3 and 2^30 - 7 give values a few 2^-30 from zero, which a float
    // division (rounding the hash to 24 bits first) would flush to 0.
    EXPECT_EQ(-3.0f / 1073741824.0f, hashNoise2(0, 129477654));
    EXPECT_EQ(7.0f / 1073741824.0f, hashNoise2(0, 14439996));
}

TEST(LatticeNoise, StaysInRangeAndVaries) {
    int distinct = 0;
    float previous = 2.0f;
    for (int32_t x = -5000; x <= 5000; ++x) {
        const float v = hashNoise2(17, x);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
        if (v != previous) ++distinct;
        previous = v;
    }
    EXPECT_GT(distinct, 9900);
}

TEST(LatticeNoise, CoordinatesFoldIntoOneLatticeIndex) {
    // n = 137 seed + x + 57 y + 1539 z with wrap-around, so each form reduces to hashNoise2
    // of the folded x; the extreme rows make every sum wrap.
    const struct {
        int32_t seed, x, y, z;
    } cases[] = {
        {0, 0, 0, 0},
        {5, 3, 2, 0},
        {-7, 100, -3, 9},
        {123456, -98765, 4321, -1234},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
        {INT32_MIN, INT32_MAX, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seed << " " << c.x << " " << c.y << " " << c.z);
        const float n3 = hashNoise3(c.seed, c.x, c.y);
        EXPECT_EQ(hashNoise2(c.seed, wrap(int64_t{c.x} + 57 * int64_t{c.y})), n3);
        EXPECT_EQ(hashNoise2(c.seed, wrap(int64_t{c.x} + 57 * int64_t{c.y} + 1539 * int64_t{c.z})),
                  hashNoise4(c.seed, c.x, c.y, c.z));
        EXPECT_EQ(hashNoise2(c.seed, c.x), hashNoise3(c.seed, c.x, 0));
        EXPECT_EQ(n3, hashNoise4(c.seed, c.x, c.y, 0));
        // One step of seed is 137 steps of x.
        EXPECT_EQ(hashNoise2(wrap(int64_t{c.seed} + 1), c.x),
                  hashNoise2(c.seed, wrap(int64_t{c.x} + 137)));
        EXPECT_EQ(hashNoise2(0, wrap(137 * int64_t{c.seed} + c.x)), hashNoise2(c.seed, c.x));
    }
}

}  // namespace
}  // namespace qf
