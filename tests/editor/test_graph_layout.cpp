// The graph's layered layout: layers by the longest way from a root, boxes apart within a
// layer, crossings a better order removes removed, and a graph of 1,000 nodes laid out.

#include <gtest/gtest.h>

#include <chrono>

#include "graph_layout.h"

namespace {

using namespace qf::editor;

void expectApart(const GraphLayout& layout) {
    for (size_t a = 1; a < layout.places.size(); ++a)
        for (size_t b = a + 1; b < layout.places.size(); ++b) {
            const auto& p = layout.places[a];
            const auto& q = layout.places[b];
            if (p.layer != q.layer) continue;
            EXPECT_GE(std::abs(p.y - q.y), GraphLayout::kBoxHeight) << a << " and " << b;
        }
}

TEST(GraphLayout, EachNodeSitsOneLayerPastItsDeepestReader) {
    struct Case {
        const char* what;
        int32_t count;
        std::vector<GraphEdge> edges;
        std::vector<int32_t> layers;  // by item from 1
    } cases[] = {
        {"a chain", 3, {{1, 2}, {2, 3}}, {0, 1, 2}},
        {"a tree", 4, {{1, 2}, {1, 3}, {3, 4}}, {0, 1, 1, 2}},
        // 4 is read by the root and by 3: it goes past 3.
        {"a shortcut", 4, {{1, 2}, {2, 3}, {3, 4}, {1, 4}}, {0, 1, 2, 3}},
        {"two roots", 3, {{1, 3}, {2, 3}}, {0, 0, 1}},
        {"doubled and looping edges", 2, {{1, 2}, {1, 2}, {2, 2}}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GraphLayout layout = layoutGraph(c.count, c.edges);
        for (int32_t n = 1; n <= c.count; ++n)
            EXPECT_EQ(layout.places[static_cast<size_t>(n)].layer,
                      c.layers[static_cast<size_t>(n - 1)])
                << n;
        // Roots on the right, inputs leftwards.
        for (const GraphEdge& e : c.edges) {
            if (e.consumer == e.producer) continue;
            EXPECT_LT(layout.places[static_cast<size_t>(e.producer)].x,
                      layout.places[static_cast<size_t>(e.consumer)].x);
        }
        expectApart(layout);
    }
}

TEST(GraphLayout, OrdersLayersSoThatEdgesCrossLess) {
    // In item order 1 reads the lower and 2 the upper of 3 and 4: one crossing.
    const std::vector<GraphEdge> edges{{1, 4}, {2, 3}, {4, 5}, {3, 6}};
    const GraphLayout layout = layoutGraph(6, edges);
    EXPECT_EQ(countCrossings(layout, edges), 0);
    expectApart(layout);
}

// A cycle, which a loaded show cannot hold, still ends.
TEST(GraphLayout, ACycleEnds) {
    const GraphLayout layout = layoutGraph(3, {{1, 2}, {2, 3}, {3, 2}});
    EXPECT_EQ(layout.places.size(), 4u);
}

// 1,000 nodes in 40 trees of scalars with links across: laid out once, quickly, boxes apart.
TEST(GraphLayout, AThousandNodesAreLaidOutApart) {
    std::vector<GraphEdge> edges;
    const int32_t count = 1000;
    for (int32_t n = 2; n <= count; ++n) {
        if (n % 25 != 1) edges.push_back({n - 1 - (n % 3 == 0), n});
        if (n % 7 == 0 && n > 50) edges.push_back({n, n - 47});
    }
    const auto start = std::chrono::steady_clock::now();
    const GraphLayout layout = layoutGraph(count, edges);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 500) << "a layout is worked out once per load, but not slowly";
    expectApart(layout);
    EXPECT_GT(layout.width, 0);
    EXPECT_GT(layout.height, 0);
}

}  // namespace
