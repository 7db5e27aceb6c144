// Splitting rows across threads changes no byte: every class on one thread and on several.

#include <gtest/gtest.h>

#include <thread>

#include "bitmap/adjust_level_2d.h"
#include "bitmap/blur.h"
#include "bitmap/canvas_size.h"
#include "bitmap/displace.h"
#include "bitmap/gradient.h"
#include "bitmap/merge.h"
#include "bitmap/normal_map.h"
#include "bitmap/perlin_noise.h"
#include "bitmap/radial.h"
#include "bitmap/rect.h"
#include "bitmap/transform_2d.h"
#include "bitmap_fixture.h"

namespace qf {
namespace {

using namespace testing;

// Builds a fresh operator wired to the sources and set up; returns it computed.
using MakeBitmap = std::function<std::unique_ptr<BitmapOperator>(SourceBitmap&, SourceBitmap&)>;

// Connects a as the first input and, when b is not null, b as the second, so the order here
// decides which source a two-input operator sees first. The setter runs after the wiring. No
// pixels are read here; the caller does that under the thread count it has chosen.
template <class T>
std::unique_ptr<BitmapOperator> with(SourceBitmap& a, SourceBitmap* b,
                                     const std::function<void(T&)>& set) {
    auto op = std::make_unique<T>();
    op->connect(&a);
    if (b) op->connect(b);
    set(*op);
    return op;
}

// Each case is built twice from the same two sources, first for one thread and then for four, and
// the two pixel buffers are compared. A fresh operator per run keeps the second from handing back
// pixels the first had already finished.
TEST(BitmapThreads, ResultsAreTheSameOnOneThreadAndOnSeveral) {
    SourceBitmap a(256, 128), b(256, 128);
    a.paint([](int32_t x, int32_t y) { return noisePixel(x, y, 5); });
    b.paint([](int32_t x, int32_t y) { return noisePixel(x, y, 6); });
    // The string is just the label printed on a mismatch. Displace and Merge take both sources;
    // the other cases pass nullptr for the second. Parameters a case does not set, such as number
    // 0 of Gradient, keep what the operator was constructed with.
    const std::vector<std::pair<const char*, MakeBitmap>> cases = {
        {"Gradient",
         [](SourceBitmap& s, SourceBitmap&) {
             return with<Gradient>(s, nullptr, [](Gradient& g) {
                 setVec2i(g, 1, 10, 20);
                 setVec2i(g, 2, 200, 240);
                 setColor(g, 3, {1, 2, 3, 200});
                 setColor(g, 4, {100, 128, 180, 128});
                 setColor(g, 5, {250, 100, 50, 255});
             });
         }},
        {"Radial",
         [](SourceBitmap& s, SourceBitmap&) {
             return with<Radial>(s, nullptr, [](Radial& r) {
                 setInt(r, 0, 3);
                 setVec2i(r, 1, 100, 140);
                 setInt(r, 2, 30);
                 setColor(r, 3, {255, 0, 0, 255});
                 setColor(r, 4, {90, 128, 160, 128});
                 setColor(r, 5, {0, 0, 255, 100});
             });
         }},
        {"Rect",
         [](SourceBitmap& s, SourceBitmap&) {
             return with<Rect>(s, nullptr, [](Rect& r) {
                 setVec2i(r, 0, 30, 40);
                 setVec2i(r, 1, 100, 90);
                 setColor(r, 2, {9, 99, 199, 150});
             });
         }},
        {"PerlinNoise",
         [](SourceBitmap& s, SourceBitmap&) {
             return with<PerlinNoise>(s, nullptr, [](PerlinNoise& p) {
                 setInt(p, 0, 140);
                 setInt(p, 2, 6);
                 setInt(p, 3, 42);
                 setInt(p, 4, 1);
                 setColor(p, 6, {255, 200, 100, 255});
             });
         }},
        {"AdjustLevel2D",
         [](SourceBitmap& s, SourceBitmap&) {
             return with<AdjustLevel2D>(s, nullptr, [](AdjustLevel2D& l) {
                 setColor(l, 0, {10, 20, 30, 0});
                 setColor(l, 1, {240, 250, 200, 255});
                 setColor(l, 2, {100, 128, 170, 128});
                 setColor(l, 4, {255, 255, 255, 255});
             });
         }},
        {"Blur Gaussian",
         [](SourceBitmap& s, SourceBitmap&) {
             return with<Blur>(s, nullptr, [](Blur& bl) {
                 setInt(bl, 0, 2);
                 setInt(bl, 1, 2);
                 setInt(bl, 3, 9);
                 setInt(bl, 4, 16);
             });
         }},
        {"CanvasSize",
         [](SourceBitmap& s, SourceBitmap&) {
             return with<CanvasSize>(s, nullptr, [](CanvasSize& c) { setInt(c, 2, 1); });
         }},
        {"Displace",
         [](SourceBitmap& s, SourceBitmap& m) {
             return with<Displace>(s, &m, [](Displace& d) {
                 setVec2i(d, 0, 40, 70);
                 setInt(d, 1, 1);
                 setInt(d, 2, 1);
             });
         }},
        {"NormalMap",
         [](SourceBitmap& s, SourceBitmap&) {
             return with<NormalMap>(s, nullptr, [](NormalMap& n) { setFloat(n, 0, 2.5f); });
         }},
        {"Transform2D",
         [](SourceBitmap& s, SourceBitmap&) {
             return with<Transform2D>(s, nullptr, [](Transform2D& t) {
                 setVec2i(t, 0, 10, -20);
                 setInt(t, 1, 37);
                 setVec2i(t, 2, 200, 300);
                 setVec2i(t, 3, 128, 100);
             });
         }},
        {"Merge",
         [](SourceBitmap& s, SourceBitmap& l) {
             return with<Merge>(s, &l, [](Merge& m) {
                 setInt(m, 0, 0);
                 setInt(m, 1, 2);
                 setVec2i(m, 5, 7, -3);
             });
         }},
    };
    for (const auto& [name, make] : cases) {
        // Declared outside the block because the first operator dies at the closing brace, while
        // its pixels are still needed for the comparison.
        std::vector<Color> single;
        {
            // Lives to the end of this block, so its effect is over before the count of 4 is set
            // below.
            SingleThreaded one;
            auto op = make(a, b);
            single = pixelsOf(*op);
        }
        setBitmapThreadCount(4);
        auto op = make(a, b);
        // The returned pixels are dropped: the call makes the operator compute while four threads
        // are set, and its buffer is read after the setting is back.
        pixelsOf(*op);
        // 0 hands the process its default count again, so later tests do not inherit 4.
        setBitmapThreadCount(0);
        EXPECT_EQ("", firstDifference(op->readPixelBuffer(), single)) << name;
    }
}

TEST(BitmapThreads, ChunksCoverEveryRowOnceInOrder) {
    // With three threads, 1 and 2 rows are fewer than the threads, 3 matches them, and 7, 100 and
    // 1000 do not divide evenly.
    setBitmapThreadCount(3);
    for (int32_t rows : {1, 2, 3, 7, 100, 1000}) {
        // Must be asked with the same arguments as parallelChunks below: the vectors are sized
        // from this count and indexed by the chunk number given to the callback.
        const int32_t chunks = chunkCount(rows, 1000);
        std::vector<int32_t> begins(static_cast<size_t>(chunks)), ends(begins.size());
        std::vector<int32_t> seen(static_cast<size_t>(rows), 0);
        // The callback can run on several threads at once without a lock, since each chunk writes
        // its own slot and its own rows. A row handed out twice or skipped ends with a count other
        // than 1.
        parallelChunks(rows, 1000, [&](int32_t chunk, int32_t begin, int32_t end) {
            begins[size_t(chunk)] = begin;
            ends[size_t(chunk)] = end;
            for (int32_t r = begin; r < end; ++r) ++seen[size_t(r)];
        });
        for (int32_t n : seen) ASSERT_EQ(1, n) << rows;
        // Starts at 1 because chunk 0 has no predecessor; with a single chunk there is nothing to
        // compare.
        for (int32_t k = 1; k < chunks; ++k) EXPECT_EQ(ends[size_t(k - 1)], begins[size_t(k)]);
    }
    setBitmapThreadCount(0);
}

// A thread sharing the machine with other start-up work computes alone; others keep the
// process's setting.
TEST(BitmapThreads, AThreadsOwnCountOverridesTheProcessSettingForItAlone) {
    setBitmapThreadCount(3);
    int32_t overridden = 0, restored = 0;
    // The override belongs to the calling thread, hence a new one. join() returns after the lambda
    // has finished, which makes both results readable below without a lock.
    std::thread([&] {
        setBitmapThreadCountForThisThread(1);
        overridden = chunkCount(1000, 1000);
        // 0 drops the override, so this thread sees the process's 3 again.
        setBitmapThreadCountForThisThread(0);
        restored = chunkCount(1000, 1000);
    }).join();
    EXPECT_EQ(1, overridden);
    EXPECT_EQ(3, restored);
    // Read on the main thread, which set no count of its own.
    EXPECT_EQ(3, chunkCount(1000, 1000));
    setBitmapThreadCount(0);
}

}  // namespace
}  // namespace qf
