#pragma once

// A layered drawing of a show's graph, worked out once per load: each node in the layer of its
// longest path from a node nothing reads (the roots, on the right, their inputs leftwards, as
// the tree nests them), the nodes of a layer ordered by the mean place of their neighbours in
// sweeps to and fro (fewer crossings), then moved towards their neighbours where there is room.

#include <cstdint>
#include <utility>
#include <vector>

namespace qf::editor {

struct GraphEdge {
    int32_t consumer = 0, producer = 0;  // items, from 1
};

struct GraphLayout {
    struct Place {
        float x = 0, y = 0;  // the box's top left, layout units
        int32_t layer = 0;
        int32_t order = 0;  // within its layer, from the top
    };
    std::vector<Place> places;  // by item; entry 0 unused
    float width = 0, height = 0;

    static constexpr float kBoxWidth = 150, kBoxHeight = 34;
    static constexpr float kLayerGap = 60, kRowGap = 10;
};

// The layout of items 1..count; edges name items in that range (others are left out).
GraphLayout layoutGraph(int32_t count, const std::vector<GraphEdge>& edges);

// How many pairs of edges between neighbouring layers cross (for tests and figures).
int64_t countCrossings(const GraphLayout& layout, const std::vector<GraphEdge>& edges);

}  // namespace qf::editor
