#pragma once

// Builds whole content streams for tests and the sample generator. Nodes are added in stream
// order (pre-order: a node, then its subtree, then its next sibling), so the number add()
// returns is the node's item number.

#include <array>
#include <cassert>
#include <optional>
#include <vector>

#include "core/class_ids.h"
#include "support/stream_writer.h"

namespace qf::testing {

// One clip of a track record: the item it plays and its timing.
struct ClipRecord {
    int32_t item;
    double start, end, offset = 0, scale = 1;
};

class ShowBuilder {
public:
    // Adds a node; parent 0 makes it a root. The parent must be the last node added or one of
    // its ancestors. Returns the item number.
    int32_t add(int32_t typeId, const StreamWriter& payload = {}, int32_t parent = 0) {
        while (!open_.empty() && open_.back() != parent) open_.pop_back();
        assert(parent == 0 || !open_.empty());
        nodes_.push_back({typeId, payload.bytes, parent, {}});
        const auto item = static_cast<int32_t>(nodes_.size());
        if (parent != 0)
            nodes_[static_cast<size_t>(parent - 1)].children.push_back(item);
        else
            roots_.push_back(item);
        open_.push_back(item);
        return item;
    }
    void crossLink(int32_t consumer, int32_t producer, int32_t position) {
        crossLinks_.push_back({consumer, producer, position});
    }
    void track(std::vector<ClipRecord> clips) { tracks_.push_back(std::move(clips)); }
    void bindings(std::vector<int32_t> items) { bindings_ = std::move(items); }
    // A loading-screen graph to put in front (its tree and cross links are used).
    void preamble(const ShowBuilder& loading) { preamble_ = loading.treeAndLinks().bytes; }

    // The tree and the cross-link section.
    StreamWriter treeAndLinks() const {
        StreamWriter w;
        writeLevel(w, roots_);
        w.int32(static_cast<int32_t>(crossLinks_.size()));
        for (const auto& l : crossLinks_) w.int32(l[0]).int32(l[1]).int32(l[2]);
        return w;
    }

    std::vector<uint8_t> build() const {
        StreamWriter w;
        if (preamble_) w.int32(465144).raw(*preamble_);
        const size_t lengthAt = w.size();
        w.int32(0).append(treeAndLinks());
        for (const auto& clips : tracks_) {
            w.int32(static_cast<int32_t>(clips.size()));
            for (const auto& c : clips)
                w.int32(c.item).fixed(c.start).fixed(c.end).fixed(c.offset).fixed(c.scale);
        }
        w.int32(0);
        w.int32(static_cast<int32_t>(bindings_.size()));
        for (int32_t item : bindings_) w.int32(item);
        w.patchInt32(lengthAt, static_cast<int32_t>(w.size() - lengthAt));
        return w.bytes;
    }

private:
    struct Node {
        int32_t typeId;
        std::vector<uint8_t> payload;
        int32_t parent;
        std::vector<int32_t> children;
    };

    void writeLevel(StreamWriter& w, const std::vector<int32_t>& level) const {
        w.int32(static_cast<int32_t>(level.size()));
        for (int32_t item : level) {
            const Node& n = nodes_[static_cast<size_t>(item - 1)];
            w.int32(n.typeId).raw(n.payload);
            writeLevel(w, n.children);
        }
    }

    std::vector<Node> nodes_;
    std::vector<int32_t> roots_;
    std::vector<int32_t> open_;
    std::vector<std::array<int32_t, 3>> crossLinks_;
    std::vector<std::vector<ClipRecord>> tracks_;
    std::vector<int32_t> bindings_;
    std::optional<std::vector<uint8_t>> preamble_;
};

}  // namespace qf::testing
