#pragma once

// Reads a content stream into a Graph: the optional loading-screen graph, the tree of nodes,
// cross links, the link phase, the timeline and the bindings; then precalculates every root.
// Streams may come from users, so every fault stops the load with a StreamError naming the byte
// offset and the reason, before anything can crash, hang or read out of bounds.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/display_settings.h"
#include "core/graph.h"
#include "core/operator.h"

namespace qf {

class GraphLoader : public ItemTable {
public:
    static constexpr int32_t kPreambleMarker = 465144;
    static constexpr int32_t kMaxNodes = 9999;
    // Bounds that keep a user's graph from hanging or overflowing the stack: the operators one
    // invalidate may visit (it visits shared paths once per path), the visits one frame's
    // invalidations may make in all (setting the time, then the active clips' local times),
    // the visits the timeline's upstream walks may make in all, and the depth of the graph.
    static constexpr int64_t kMaxInvalidationWave = int64_t{1} << 22;
    static constexpr int64_t kMaxFrameInvalidations = int64_t{1} << 24;
    static constexpr int64_t kMaxTimelineVisits = int64_t{1} << 24;
    static constexpr int32_t kMaxDepth = 4000;

    using ProgressHook = std::function<void(const GraphLoader&)>;

    // Reads the loading-screen graph if the stream starts with the marker. The stream is read in
    // place: its bytes must outlive the loader.
    GraphLoader(std::span<const uint8_t> stream, const DisplaySettings& settings,
                ProgressHook progressHook = {});
    // A temporary buffer would be gone before the loader reads it.
    GraphLoader(std::vector<uint8_t>&&, const DisplaySettings&, ProgressHook = {}) = delete;
    ~GraphLoader() override;

    // The main load and the precalculation.
    void load();
    // The main load alone: tree, cross links, link phase, timeline and bindings.
    void readStream();
    // Sets the time to 0 and computes every root once. What precalculateOffscreen computed is
    // not computed again.
    void precalculate();
    // The part of the precalculation that needs no GL context: the bitmaps and meshes the
    // drawing nodes take, with everything they read. It may run on a thread of its own (no
    // progress is told) while the context is made; precalculate then does the rest.
    void precalculateOffscreen();
    // Told from now on as the load goes on.
    void setProgressHook(ProgressHook hook) { progressHook_ = std::move(hook); }
    // Sets the vertexTextures binding again, for a graphics system probed after the stream was
    // read.
    void rebindVertexTextures(bool available);

    // 0 before the main load; about 0.3 after the stream, the rest for the roots; 1 when done.
    float loadingProgress() const;

    Graph& graph() { return *graph_; }
    const Graph& graph() const { return *graph_; }
    // Hands the loaded graph over; the loader is done with it.
    std::unique_ptr<Graph> release() { return std::move(graph_); }

    int32_t bytesRead() const { return static_cast<int32_t>(in_.offset()); }
    int32_t bytesTotal() const { return bytesTotal_; }

    // ItemTable
    int32_t count() const override { return itemCount_; }
    Operator* get(int32_t item) const override;
    void connectLinked(Operator* consumer, Operator* producer, size_t offset,
                       const char* role) const override;

private:
    // An edge added after the tree (a cross link or a linked parameter), kept so that the one
    // cycle check over the finished graph can name the first edge that closed a cycle.
    struct AddedEdge {
        Operator* consumer;
        Operator* producer;
        size_t offset;
        const char* role;  // null for a cross link
        int32_t consumerItem, producerItem;
    };

    void readTree();
    // Cross links, then the link phase, refusing the first edge that closes a cycle.
    void wireGraph();
    void applyCrossLinks();
    void runLinkPhase();
    // Throws for the first added edge that closes a cycle, if any does.
    void refuseCycles();
    void checkGraphShape(int32_t firstItem);
    // Operators one invalidate of op visits, shared paths counted once per path (capped just
    // past kMaxInvalidationWave).
    int64_t waveOf(const Operator* op);
    // A clip's walk upstream of op (over parameters, then inputs, once per path): the
    // operators it visits, the LocalTimes it collects and the waves those start, counted
    // without walking (each capped just past its bound).
    struct UpstreamWalk {
        int64_t visits = 0;
        int64_t localTimes = 0;
        int64_t waves = 0;
    };
    UpstreamWalk upstreamWalkOf(const Operator* op);
    [[noreturn]] void failTimelinePaths(size_t clipAt) const;
    void checkPlannedMemory();
    // The common start of both precalculations, once.
    void beginPrecalculation();
    void readTimeline();
    // The last track, the length marker, becomes the show's length.
    void takeStatedLength(int32_t steps);
    void readBindings();
    void progress();

    std::unique_ptr<Graph> graph_;
    LoadContext in_;
    DisplaySettings settings_;
    ProgressHook progressHook_;
    int32_t bytesTotal_ = 0;
    bool loading_ = false;
    bool finished_ = false;
    bool precalculating_ = false;
    bool precalculationBegun_ = false;
    int32_t itemCount_ = 0;
    int32_t precalcIndex_ = 0;
    int32_t precalcCount_ = 0;
    int64_t timelineVisitsLeft_ = kMaxTimelineVisits;
    mutable std::vector<AddedEdge> addedEdges_;
    std::unordered_map<const Operator*, int64_t> waves_;
    std::unordered_map<const Operator*, UpstreamWalk> walks_;
    int64_t timeWave_ = 0;  // what setting the time invalidates each frame
};

}  // namespace qf
