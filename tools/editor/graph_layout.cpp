/*
 * Lays out a graph of producers and consumers in columns, with what nothing reads at the right and
 * its sources to the left. layoutGraph runs the steps in a fixed order: clean the edges, give each
 * node a layer, order each layer to reduce crossings, then set x from the layer and y from the
 * neighbours. Each step relies on the one before it. Items count from 1 throughout, so every table
 * indexed by item has an unused slot 0.
 */
#include "graph_layout.h"

#include <algorithm>
#include <numeric>

namespace qf::editor {

namespace {

// Sweeps alternate in direction, so eight make four each way.
constexpr int kOrderSweeps = 8;
constexpr int kPlacementPasses = 4;

// The two lists mirror each other: an edge is in both or in neither.
struct Adjacency {
    std::vector<std::vector<int32_t>> producers, consumers;  // by item
};

Adjacency adjacencyOf(int32_t count, const std::vector<GraphEdge>& edges) {
    Adjacency a;
    a.producers.resize(static_cast<size_t>(count) + 1);
    a.consumers.resize(static_cast<size_t>(count) + 1);
    for (const GraphEdge& e : edges) {
        // Numbers out of range would index outside the tables, and a node reading itself would
        // wait for itself for ever in layersOf.
        if (e.consumer < 1 || e.consumer > count || e.producer < 1 || e.producer > count ||
            e.consumer == e.producer)
            continue;
        auto& in = a.producers[static_cast<size_t>(e.consumer)];
        // A node that reads the same producer through several fields counts once, so the averages
        // taken later are not weighted by repeated edges.
        if (std::find(in.begin(), in.end(), e.producer) != in.end()) continue;
        in.push_back(e.producer);
        a.consumers[static_cast<size_t>(e.producer)].push_back(e.consumer);
    }
    return a;
}

// Each node one layer past the deepest of its consumers; what nothing reads is layer 0. Nodes
// on a cycle (which a loaded show has none of) stay in layer 0.
std::vector<int32_t> layersOf(int32_t count, const Adjacency& a) {
    std::vector<int32_t> layer(static_cast<size_t>(count) + 1, 0);
    std::vector<int32_t> waiting(static_cast<size_t>(count) + 1, 0);  // consumers not placed
    std::vector<int32_t> ready;
    for (int32_t n = 1; n <= count; ++n) {
        waiting[static_cast<size_t>(n)] =
            static_cast<int32_t>(a.consumers[static_cast<size_t>(n)].size());
        if (waiting[static_cast<size_t>(n)] == 0) ready.push_back(n);
    }
    while (!ready.empty()) {
        const int32_t n = ready.back();
        ready.pop_back();
        for (int32_t p : a.producers[static_cast<size_t>(n)]) {
            auto& l = layer[static_cast<size_t>(p)];
            // The longest path wins. If A reads B and C, and B reads C, then A is 0, B is 1 and C
            // is 2, not 1.
            l = std::max(l, layer[static_cast<size_t>(n)] + 1);
            // A producer becomes ready only after its last consumer is placed, so its layer is
            // final when it is taken from the stack and the order of taking does not matter.
            if (--waiting[static_cast<size_t>(p)] == 0) ready.push_back(p);
        }
    }
    return layer;
}

// Holds the nodes of each layer in drawing order and improves that order by moving nodes towards
// the mean place of their neighbours. It starts from item order and breaks ties stably, so the
// same graph gives the same result.
class Orderer {
public:
    Orderer(int32_t count, const Adjacency& a, const std::vector<int32_t>& layer) : a_(a) {
        // Slot 0 stands for no node and is left out of the maximum.
        const int32_t deepest = count > 0 ? *std::max_element(layer.begin() + 1, layer.end()) : 0;
        layers_.resize(static_cast<size_t>(deepest) + 1);
        for (int32_t n = 1; n <= count; ++n)
            layers_[static_cast<size_t>(layer[static_cast<size_t>(n)])].push_back(n);
        rank_.resize(static_cast<size_t>(count) + 1);
        updateRanks();
    }

    // Sweeps from the roots inwards by consumers, then back by producers.
    void sweep(int iterations) {
        for (int i = 0; i < iterations; ++i) {
            const bool down = i % 2 == 0;
            const auto n = static_cast<int32_t>(layers_.size());
            for (int32_t k = 0; k < n; ++k) {
                // With three layers a downward sweep visits 0, 1, 2 and the next one 2, 1, 0, so
                // each layer is ordered against neighbours this sweep has already settled.
                const int32_t l = down ? k : n - 1 - k;
                reorder(layers_[static_cast<size_t>(l)], down ? a_.consumers : a_.producers);
            }
        }
    }
    const std::vector<std::vector<int32_t>>& layers() const { return layers_; }

private:
    // The mean rank of each node's neighbours, its own where it has none; stable.
    void reorder(std::vector<int32_t>& nodes, const std::vector<std::vector<int32_t>>& side) {
        std::vector<std::pair<double, int32_t>> keyed;
        keyed.reserve(nodes.size());
        for (int32_t n : nodes) {
            const auto& near = side[static_cast<size_t>(n)];
            double key = rank_[static_cast<size_t>(n)];
            if (!near.empty()) {
                double sum = 0;
                for (int32_t m : near) sum += rank_[static_cast<size_t>(m)];
                // Neighbours ranked 0.25 and 0.75 pull the node to 0.5.
                key = sum / static_cast<double>(near.size());
            }
            keyed.push_back({key, n});
        }
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (size_t i = 0; i < nodes.size(); ++i) nodes[i] = keyed[i].second;
        // Ranks are renewed at once because the next layer in the same sweep reads them.
        rank(nodes);
    }
    // A node's place within its layer, 0 to 1, so that layers of any size compare.
    void rank(const std::vector<int32_t>& nodes) {
        // Two nodes get 0.25 and 0.75, and a lone node 0.5, the middle.
        for (size_t i = 0; i < nodes.size(); ++i)
            rank_[static_cast<size_t>(nodes[i])] =
                (static_cast<double>(i) + 0.5) / static_cast<double>(nodes.size());
    }
    void updateRanks() {
        for (const auto& nodes : layers_) rank(nodes);
    }

    // Only referred to, so the adjacency must outlive the orderer.
    const Adjacency& a_;
    std::vector<std::vector<int32_t>> layers_;
    std::vector<double> rank_;
};

// Rows in order, each node pulled towards its neighbours' rows without passing the node
// above it; then the whole drawing starts at 0.
void place(GraphLayout& layout, const std::vector<std::vector<int32_t>>& layers,
           const Adjacency& a) {
    constexpr float kRow = GraphLayout::kBoxHeight + GraphLayout::kRowGap;
    auto& at = layout.places;
    for (const auto& nodes : layers)
        for (size_t i = 0; i < nodes.size(); ++i)
            at[static_cast<size_t>(nodes[i])].y = static_cast<float>(i) * kRow;
    for (int pass = 0; pass < kPlacementPasses; ++pass) {
        for (const auto& nodes : layers) {
            // All wishes of a layer are worked out before any of its nodes moves; layers handled
            // earlier in the pass have already moved.
            std::vector<float> ideal(nodes.size());
            for (size_t i = 0; i < nodes.size(); ++i) {
                const auto n = static_cast<size_t>(nodes[i]);
                float sum = 0;
                int count = 0;
                for (const auto* side : {&a.consumers[n], &a.producers[n]})
                    for (int32_t m : *side) sum += at[static_cast<size_t>(m)].y, ++count;
                ideal[i] = count ? sum / static_cast<float>(count) : at[n].y;
            }
            float floor = -1e30f;
            for (size_t i = 0; i < nodes.size(); ++i) {
                // Each node keeps at least one row below the one above, which preserves the order
                // found by the sweeps. Wishes of 2, 1.5 and 4 rows become 2, 3 and 4.
                const float y = std::max(ideal[i], floor);
                at[static_cast<size_t>(nodes[i])].y = y;
                floor = y + kRow;
            }
        }
    }
    float top = 1e30f, bottom = -1e30f;
    for (size_t n = 1; n < at.size(); ++n) {
        top = std::min(top, at[n].y);
        bottom = std::max(bottom, at[n].y);
    }
    if (at.size() <= 1) top = bottom = 0;
    for (size_t n = 1; n < at.size(); ++n) at[n].y -= top;
    // The lowest y is the upper edge of a box, so one box height is added.
    layout.height = bottom - top + GraphLayout::kBoxHeight;
}

}  // namespace

GraphLayout layoutGraph(int32_t count, const std::vector<GraphEdge>& edges) {
    GraphLayout layout;
    // A negative count is treated as zero and leaves just the unused slot.
    layout.places.resize(static_cast<size_t>(std::max(count, 0)) + 1);
    if (count < 1) return layout;
    const Adjacency a = adjacencyOf(count, edges);
    const std::vector<int32_t> layer = layersOf(count, a);
    Orderer orderer(count, a, layer);
    orderer.sweep(kOrderSweeps);
    const auto& layers = orderer.layers();
    const auto deepest = static_cast<int32_t>(layers.size()) - 1;
    for (int32_t l = 0; l <= deepest; ++l) {
        const auto& nodes = layers[static_cast<size_t>(l)];
        for (size_t i = 0; i < nodes.size(); ++i) {
            GraphLayout::Place& p = layout.places[static_cast<size_t>(nodes[i])];
            p.layer = l;
            p.order = static_cast<int32_t>(i);
            // Layer 0 has the largest x and the deepest layer sits at 0, so values flow from left
            // to right.
            p.x =
                static_cast<float>(deepest - l) * (GraphLayout::kBoxWidth + GraphLayout::kLayerGap);
        }
    }
    place(layout, layers, a);
    // Three layers take three boxes and two gaps, hence the one gap taken off.
    layout.width =
        static_cast<float>(deepest + 1) * (GraphLayout::kBoxWidth + GraphLayout::kLayerGap) -
        GraphLayout::kLayerGap;
    return layout;
}

// Counts crossings only between edges that join neighbouring layers; longer ones are left out.
// Every pair of edges is compared, so the time grows with the square of their number.
int64_t countCrossings(const GraphLayout& layout, const std::vector<GraphEdge>& edges) {
    struct Span {
        int32_t layer;
        float from, to;  // the consumer's and the producer's rows
    };
    std::vector<Span> spans;
    const auto& at = layout.places;
    for (const GraphEdge& e : edges) {
        // A negative item turns into a huge unsigned number, so the size test below rejects it
        // too.
        const auto c = static_cast<size_t>(e.consumer), p = static_cast<size_t>(e.producer);
        if (c >= at.size() || p >= at.size() || at[p].layer != at[c].layer + 1) continue;
        spans.push_back({at[c].layer, at[c].y, at[p].y});
    }
    int64_t crossings = 0;
    // Two edges cross when their consumers and producers lie in opposite order: rows 0 and 1
    // against 1 and 0 give -1 * 1, below zero. Edges that share an end give 0 and do not count.
    for (size_t i = 0; i < spans.size(); ++i)
        for (size_t j = i + 1; j < spans.size(); ++j)
            if (spans[i].layer == spans[j].layer &&
                (spans[i].from - spans[j].from) * (spans[i].to - spans[j].to) < 0)
                ++crossings;
    return crossings;
}

}  // namespace qf::editor
