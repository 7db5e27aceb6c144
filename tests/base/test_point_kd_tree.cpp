// The 3-d point tree: box queries against a brute-force scan, result order, deep trees.

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/point_kd_tree.h"
#include "base/ptr_list.h"

namespace qf {
namespace {

std::vector<const Vec3*> payloads(const PtrList& list) {
    std::vector<const Vec3*> out;
    for (int32_t i = 0; i < list.count(); ++i) out.push_back(list.pointerAt<const Vec3>(i));
    return out;
}

bool inside(const Vec3& p, const Vec3& lo, const Vec3& hi) {
    return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z;
}

TEST(PointKdTree, EmptyTreeReportsNothing) {
    const PointKdTree tree;
    PtrList results;
    tree.queryBox({-1e30f, -1e30f, -1e30f}, {1e30f, 1e30f, 1e30f}, results);
    EXPECT_EQ(0, results.count());
    EXPECT_TRUE(tree.empty());
}

TEST(PointKdTree, DuplicatesAreAllReportedAndResultsAreAppended) {
    Vec3 points[3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    PointKdTree tree;
    tree.insert(points[0], &points[0]);
    tree.insert(points[0], &points[0]);  // the same payload twice
    tree.insert(points[1], &points[1]);
    PtrList results;
    int marker = 0;
    results.appendPointer(&marker);
    tree.queryBox({1, 2, 3}, {1, 2, 3}, results);  // a box of zero size, boundaries included
    ASSERT_EQ(4, results.count());
    EXPECT_EQ(&marker, results.pointerAt<int>(0));
    std::vector<const Vec3*> found = payloads(results);
    found.erase(found.begin());
    EXPECT_EQ((std::vector<const Vec3*>{&points[0], &points[0], &points[1]}), found);
    // Just outside in any one axis finds nothing.
    for (const Vec3& lo : {Vec3{1.0001f, 0, 0}, Vec3{0, 2.0001f, 0}, Vec3{0, 0, 3.0001f}}) {
        PtrList none;
        tree.queryBox(lo, {5, 5, 5}, none);
        EXPECT_EQ(0, none.count());
    }
}

TEST(PointKdTree, ReportsInTreeOrder) {
    // Inserted in this order, the tree is:
    //   A (5,5,5) split x
    //   ├ left  B (2,8,0) split y
    //   │        ├ left  D (1,1,9) split z
    //   │        └ right E (4,9,1) split z
    //   └ right C (8,3,3) split y
    //            └ left  F (9,2,7) split z
    //                     └ left  G (5,0,0): a tie with A on x goes right
    // and a query reports a node, then its left subtree, then its right one.
    Vec3 p[] = {{5, 5, 5}, {2, 8, 0}, {8, 3, 3}, {1, 1, 9}, {4, 9, 1}, {9, 2, 7}, {5, 0, 0}};
    PointKdTree tree;
    for (Vec3& v : p) tree.insert(v, &v);
    const struct {
        Vec3 lo, hi;
        std::vector<int> expected;
    } cases[] = {
        {{0, 0, 0}, {10, 10, 10}, {0, 1, 3, 4, 2, 5, 6}},
        {{0, 0, 0}, {4, 10, 10}, {1, 3, 4}},        // x below A: C's side is pruned
        {{6, 0, 0}, {10, 10, 10}, {2, 5}},          // x above A: B's side is pruned
        {{0, 0, 0}, {5, 10, 10}, {0, 1, 3, 4, 6}},  // x up to A's: its right side too
        {{0, 0, 0}, {10, 10, 0}, {1, 6}},           // z = 0 plane
        {{5, 5, 5}, {5, 5, 5}, {0}},
        {{1, 1, 1}, {9, 9, 9}, {0, 3, 4, 2, 5}},  // only B and G are out
    };
    for (const auto& c : cases) {
        PtrList results;
        tree.queryBox(c.lo, c.hi, results);
        std::vector<const Vec3*> expected;
        for (int i : c.expected) expected.push_back(&p[i]);
        EXPECT_EQ(expected, payloads(results));
    }
}

TEST(PointKdTree, FindsTheSamePointsAsABruteForceScan) {
    // Integer coordinates on a small grid make many ties with split keys and box faces.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-6, 6);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<Vec3> points(200 + trial * 10);
        PointKdTree tree;
        for (Vec3& v : points) {
            v.set(float(coord(rng)), float(coord(rng)), float(coord(rng)) * 0.5f);
            tree.insert(v, &v);
        }
        for (int q = 0; q < 30; ++q) {
            Vec3 lo = {float(coord(rng)), float(coord(rng)), float(coord(rng)) * 0.5f};
            Vec3 hi = {float(coord(rng)), float(coord(rng)), float(coord(rng)) * 0.5f};
            if (q % 5 != 0) {  // mostly proper boxes; the rest may be inverted on some axis
                const Vec3 a = lo, b = hi;
                lo = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
                hi = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
            }
            std::vector<const Vec3*> expected;
            for (const Vec3& v : points) {
                if (inside(v, lo, hi)) expected.push_back(&v);
            }
            PtrList results;
            tree.queryBox(lo, hi, results);
            std::vector<const Vec3*> found = payloads(results);
            std::sort(found.begin(), found.end());
            EXPECT_EQ(expected, found);  // points is contiguous, so expected is sorted too
        }
    }
}

// Builds a chain of sorted points, queries and destroys it on a thread whose stack is far
// too small for one frame per level.
void* deepTreeOnSmallStack(void* arg) {
    auto* found = static_cast<int32_t*>(arg);
    constexpr int kCount = 20000;
    static Vec3 points[kCount];
    {
        PointKdTree tree;
        for (int i = 0; i < kCount; ++i) {
            points[i].set(float(i), float(i), float(i));
            tree.insert(points[i], &points[i]);
        }
        PtrList results;
        tree.queryBox({0, 0, 0}, {float(kCount), float(kCount), float(kCount)}, results);
        found[0] = results.count();
        found[1] =
            results.count() == kCount && results.pointerAt<Vec3>(kCount - 1) == &points[kCount - 1];
        results.clear();
        tree.queryBox({100, 100, 100}, {102, 102, 102}, results);
        found[2] = results.count();
    }
    return nullptr;
}

TEST(PointKdTree, DegenerateTreeNeedsNoDeepStack) {
    pthread_attr_t attr;
    ASSERT_EQ(0, pthread_attr_init(&attr));
    ASSERT_EQ(0, pthread_attr_setstacksize(&attr, 256 * 1024));
    int32_t found[3] = {-1, -1, -1};
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(&thread, &attr, deepTreeOnSmallStack, found));
    ASSERT_EQ(0, pthread_join(thread, nullptr));
    pthread_attr_destroy(&attr);
    EXPECT_EQ(20000, found[0]);
    EXPECT_EQ(1, found[1]);
    EXPECT_EQ(3, found[2]);
}

TEST(PointKdTree, MoveTransfersTheNodes) {
    Vec3 p = {1, 1, 1};
    PointKdTree a;
    a.insert(p, &p);
    PointKdTree b = std::move(a);
    PtrList results;
    b.queryBox(p, p, results);
    EXPECT_EQ(1, results.count());
    EXPECT_TRUE(a.empty());  // a moved-from tree is empty
    a = std::move(b);
    EXPECT_FALSE(a.empty());
}

}  // namespace
}  // namespace qf
