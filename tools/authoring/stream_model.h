#pragma once

// A content stream read whole as its records, each with the byte offset it starts at: the
// nodes with their fields and child counts, the cross links, the timeline and the bindings. For
// the tools that reason about a show without building it: the decompiler writes it back as a
// source, the checker looks in it for likely mistakes. Only streams the loader accepts are read
// (readStreamModel loads the stream first).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/operator_schema.h"
#include "core/stream_records.h"

namespace qf::authoring {

struct StreamParameter : ParameterValueRecord {
    ParamKind kind = ParamKind::Float;
};
struct StreamPixels {
    int32_t width = 0, height = 0;
    std::span<const uint8_t> bytes;  // in the stream
};
using StreamFieldValue = std::variant<StreamParameter, int32_t, std::string, StreamPixels>;

struct StreamField {
    size_t at = 0;  // where its record starts
    StreamFieldValue value;
};

struct StreamNode {
    int32_t item = 0;  // 1, 2, ... in stream order within its graph
    size_t at = 0;     // where its type id is
    const ClassSchema* schema = nullptr;
    std::vector<StreamField> fields;  // in schema order
    int32_t childCount = 0;           // as in the stream (0 or less when there are no children)
};

struct StreamCrossLink {
    size_t at = 0;
    int32_t consumer = 0, producer = 0, position = 0;
};

// One graph: the main one or the loading screen's. Nodes are kept flat, in stream order (a
// tree thousands of levels deep is then read and written without recursion): nodes[i].item is
// i + 1.
struct StreamGraph {
    std::vector<StreamNode> nodes;
    int32_t rootCount = 0;
    std::vector<StreamCrossLink> crossLinks;

    const StreamNode& node(int32_t item) const { return nodes[static_cast<size_t>(item - 1)]; }
};

struct StreamBinding {
    size_t at = 0;
    int32_t item = 0;
};

struct StreamModel {
    std::optional<StreamGraph> loading;
    StreamGraph main;
    // The show's tracks; a track that states the show's length is not among them.
    std::vector<std::vector<ClipRecord>> tracks;
    // The stated length in 1/1024 s, when the stream states one.
    std::optional<int32_t> lengthSteps;
    std::vector<StreamBinding> bindings;
};

// Reads a stream the loader accepts; one it refuses throws its StreamError. The model points
// into the stream's bytes (pixel blocks), which must outlive it.
StreamModel readStreamModel(std::span<const uint8_t> stream);

// An input of a node as the loader wires it, and where the stream gave it: the child's type id
// or the cross link.
struct StreamInput {
    int32_t item = 0;
    size_t at = 0;
};
// The inputs of every node by item (entry 0 empty): its children in order, with each cross link
// then inserted at its position (past the last: appended), as the loader wires them.
std::vector<std::vector<StreamInput>> wiredInputs(const StreamGraph& graph);

}  // namespace qf::authoring
