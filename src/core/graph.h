#pragma once

// A loaded show: its demo context, every operator of the graph (and of the loading-screen graph,
// if the stream has one), the roots, the items by number and the timeline.

#include <memory>
#include <string>
#include <vector>

#include "base/ptr_list.h"
#include "core/demo_context.h"
#include "core/resource_meter.h"
#include "core/stream_reader.h"

namespace qf {

class Operator;
class TimelineClip;

// The longest show a stream can hold: its times are fixed point below 8192 s.
inline constexpr int32_t kMaxShowSeconds = 8192;

// Counts the inspector reports.
struct GraphStats {
    int32_t lengthField = 0;    // the stream's length field
    int64_t bytesRead = 0;      // read position after the bindings
    int32_t preambleNodes = 0;  // nodes of the loading-screen graph
    int32_t crossLinks = 0;
    int32_t clips = 0;
    int32_t bindings = 0;  // entries of the bindings section
    int32_t curves = 0;
};

class Graph {
public:
    Graph();
    ~Graph();
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    // The show's time, time listeners, timeline and screen size. Setting the time of a show in
    // play changes its nodes, not its shape, so it may be set through a const Graph as the nodes
    // may. Before the arena: its operators listen to it.
    mutable DemoContext context;
    ResourceMeter meter{*this};  // before the arena: its operators report to it
    OperatorArena arena{context};
    std::vector<Operator*> items{nullptr};  // by item number; entry 0 holds no operator
    std::vector<Operator*> roots;
    std::vector<size_t> itemOffsets{0};  // stream offset of each item's type id
    std::vector<std::unique_ptr<TimelineClip>> clips;
    std::vector<std::unique_ptr<PtrList>> tracks;  // the context's timeline; PtrLists of clips
    Operator* audioTarget = nullptr;
    Operator* loadingOperator = nullptr;    // first root of the loading-screen graph
    std::vector<Operator*> loadingDrivers;  // its time listeners
    std::vector<Operator*> bindings;        // the first six bindings, as loaded
    // Where the show ends, in whole milliseconds: the length its stream states, else where its
    // last clip ends (0 without clips).
    int32_t lengthMs = 0;
    bool lengthStated = false;
    GraphStats stats;

    int32_t nodeCount() const { return static_cast<int32_t>(items.size()) - 1; }
    double lengthSeconds() const { return lengthMs / 1000.0; }
    Operator* item(int32_t n) const {
        return n >= 1 && n < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(n)]
                                                                : nullptr;
    }
    // The item number of op; 0 for an operator that is no node of the graph (a parameter).
    int32_t itemNumberOf(const Operator* op) const;
    // How messages name op: "item 5 (fxDetectEdgesSobel)"; a helper operator by its type.
    std::string describe(const Operator* op) const;
};

}  // namespace qf
