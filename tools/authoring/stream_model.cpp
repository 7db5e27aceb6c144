/*
 * Turns a content stream into a StreamModel in a second pass over bytes that GraphLoader has
 * already accepted. One StreamReader moves forward through the stream, so the order of the calls
 * is the format: an optional loading graph, the length field, the main graph, the timeline, the
 * bindings. wiredInputs works on a finished graph alone: it recovers each node's parent from the
 * child counts, then places the cross links among the children.
 */
#include "stream_model.h"

#include <algorithm>

#include "core/graph_loader.h"
#include "core/stream_reader.h"

namespace qf::authoring {

namespace {

class ModelReader {
public:
    explicit ModelReader(std::span<const uint8_t> bytes) : in_(bytes) {}
    StreamReader& in() { return in_; }

    StreamGraph graph() {
        StreamGraph g;
        // The same reader may read two graphs, and items count from 1 in each.
        items_ = 0;
        g.rootCount = in_.readInt32("a tree count");
        // A stack of counts stands in for recursion. One root with two leaf children runs {1}, {0,
        // 2}, {0, 1}, {0, 0}, and then both levels are popped.
        std::vector<int32_t> left;  // nodes still to read, by open level
        if (g.rootCount > 0) left.push_back(g.rootCount);
        while (!left.empty()) {
            if (left.back() == 0) {
                left.pop_back();
                continue;
            }
            // Counted before the node is read: afterwards the top of the stack may be the node's
            // own children.
            --left.back();
            StreamNode& n = g.nodes.emplace_back();
            node(n);
            if (n.childCount > 0) left.push_back(n.childCount);
        }
        const int32_t links = in_.readInt32("a cross-link count");
        for (int32_t i = 0; i < links; ++i) {
            StreamCrossLink& link = g.crossLinks.emplace_back();
            link.at = in_.offset();
            link.consumer = in_.readInt32("a cross link's consumer");
            link.producer = in_.readInt32("a cross link's producer");
            link.position = in_.readInt32("a cross link's input position");
        }
        return g;
    }

    std::vector<std::vector<ClipRecord>> timeline() {
        std::vector<std::vector<ClipRecord>> tracks;
        // A clip count of zero ends the timeline, so it yields no track.
        for (int32_t n; (n = readTrackClipCount(in_)) != 0;) {
            auto& track = tracks.emplace_back();
            for (int32_t i = 0; i < n; ++i) track.push_back(readClipRecord(in_));
        }
        return tracks;
    }

    std::vector<StreamBinding> bindings() {
        std::vector<StreamBinding> entries(static_cast<size_t>(readBindingsCount(in_)));
        for (StreamBinding& b : entries) {
            b.at = in_.offset();
            b.item = in_.readInt32("a binding");
        }
        return entries;
    }

private:
    void node(StreamNode& n) {
        n.item = ++items_;
        n.at = in_.offset();
        n.schema = findClass(in_.readInt32("a type id"));
        if (!n.schema) in_.fail(n.at, "unknown type id");
        n.fields.reserve(n.schema->fields.size());
        // Reset for each node, so a block takes its size from integers of its own node. Fields 7,
        // 64, 32 and then a block give width 64 and height 32.
        int32_t sizes[2] = {0, 0};  // the last two raw integers: a pixel block's width, height
        for (const FieldSchema& f : n.schema->fields) {
            StreamField& field = n.fields.emplace_back();
            field.at = in_.offset();
            switch (f.kind) {
                case FieldKind::Parameter: {
                    StreamParameter p;
                    // The record is assigned to the base part; the kind comes from the schema, not
                    // from the record.
                    static_cast<ParameterValueRecord&>(p) = readParameterValueRecord(in_, f.param);
                    p.kind = f.param;
                    field.value = std::move(p);
                    break;
                }
                case FieldKind::Int32:
                    sizes[0] = sizes[1];
                    sizes[1] = in_.readInt32("an int32");
                    field.value = sizes[1];
                    break;
                case FieldKind::String:
                    field.value = std::string(in_.readString("a text"));
                    break;
                case FieldKind::PixelBlock:
                    field.value =
                        StreamPixels{sizes[0], sizes[1],
                                     readPixelBlock(in_, sizes[0], sizes[1], n.schema->name)};
                    break;
            }
        }
        n.childCount = in_.readInt32("a child count");
    }

    StreamReader in_;
    int32_t items_ = 0;
};

}  // namespace

StreamModel readStreamModel(std::span<const uint8_t> stream) {
    {
        // The loader has the last word on what a stream may hold.
        GraphLoader loader(stream, DisplaySettings{});
        // A refused stream throws here, before any of the model is read.
        loader.readStream();
    }
    StreamModel model;
    ModelReader reader(stream);
    // Peeked, not read: without the marker this integer is the length field, which is read below.
    if (reader.in().peekInt32() == GraphLoader::kPreambleMarker) {
        reader.in().readInt32("the loading-screen marker");
        model.loading = reader.graph();
    }
    // Read to move past it; the value is not kept.
    reader.in().readInt32("the length field");
    model.main = reader.graph();
    model.tracks = reader.timeline();
    if (!model.tracks.empty()) {
        const std::vector<ClipRecord>& last = model.tracks.back();
        // Just the last track can state the length. Its start is copied out before pop_back, which
        // ends the life of what last refers to.
        if (isLengthMarker(static_cast<int32_t>(last.size()), last.front())) {
            model.lengthSteps = last.front().start;
            model.tracks.pop_back();
        }
    }
    model.bindings = reader.bindings();
    return model;
}

std::vector<std::vector<StreamInput>> wiredInputs(const StreamGraph& graph) {
    // One more than the nodes, so that items, which start at 1, index it directly.
    std::vector<std::vector<StreamInput>> inputs(graph.nodes.size() + 1);
    struct Level {
        int32_t parent;  // 0 for the roots
        int32_t left;
    };
    std::vector<Level> levels{{0, graph.rootCount}};
    // The walk mirrors the order in which graph() read the nodes. With one root that has two
    // children, node 1 opens level {1, 2}, and nodes 2 and 3 then become inputs[1] = {2, 3}.
    for (const StreamNode& n : graph.nodes) {
        while (levels.back().left <= 0) levels.pop_back();
        --levels.back().left;
        if (const int32_t parent = levels.back().parent)
            inputs[static_cast<size_t>(parent)].push_back({n.item, n.at});
        if (n.childCount > 0) levels.push_back({n.item, n.childCount});
    }
    for (const StreamCrossLink& link : graph.crossLinks) {
        auto& list = inputs[static_cast<size_t>(link.consumer)];
        // Links apply in stream order, so a position counts the links inserted before it. For
        // inputs {2, 3}, producer 5 at position 1 gives {2, 5, 3}; position 9 is cut to the size
        // and appends.
        const size_t at = std::min(static_cast<size_t>(link.position), list.size());
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), {link.producer, link.at});
    }
    return inputs;
}

}  // namespace qf::authoring
