#pragma once

// A show source's YAML as a tree of nodes that know where their text is: the byte range of
// every scalar, list and map, with the anchors and aliases as written. yaml-cpp marks only where
// a node begins (at its anchor or tag if it has one); the ends are found by reading the text
// from there, by the node's own syntax.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "source_position.h"

namespace qf::authoring {

struct SourceNode {
    enum class Kind : uint8_t { Scalar, Null, Sequence, Map, Alias };
    Kind kind = Kind::Null;
    bool flow = false;          // a list or map written in brackets or braces
    size_t begin = 0;           // its text, anchor and tag included ...
    size_t end = 0;             // ... up to here; an empty value has begin == end
    std::string scalar;         // scalars: the value; aliases: the anchor's name
    std::string anchor;         // the anchor's name, when it has one
    int target = -1;            // aliases: the node the alias names
    int parent = -1;            // -1 for the root
    std::vector<int> children;  // lists: the items; maps: key, value, key, value, ...
    std::vector<int> aliases;   // the aliases that name this node
};

class SourceTree {
public:
    // Parses one YAML document (a copy of text); a fault is a SourceError at its line in file.
    SourceTree(std::string text, const std::string& file);

    const SourceNode& node(int id) const { return nodes_[size_t(id)]; }
    int root() const { return 0; }
    int size() const { return static_cast<int>(nodes_.size()); }
    // What an alias names, else the node itself.
    int resolved(int id) const;
    // The value under key in a map (aliases followed), or -1.
    int mapValue(int map, std::string_view key) const;
    // The key of a map's value, or -1 when id is not a map value.
    int keyOf(int id) const;
    // The node whose anchor some alias names and whose text holds this node's (it, or one
    // around it; with inside, also one within it): the text is shared. -1 when there is none.
    int sharedText(int id, bool inside) const;

    SourcePosition position(size_t offset) const;
    // The byte at a line and column, clamped to the text.
    size_t offset(SourcePosition at) const;
    std::string_view text(int id) const;
    // Just past the colon after a map's key.
    size_t afterColon(int key) const;
    // Where a node's text begins after its anchor (&name and the blanks after it), if any.
    size_t afterAnchor(int id) const;
    const std::string& source() const { return text_; }
    // The byte just past the last byte of the line that holds offset (its \n or \r\n excluded).
    size_t lineEnd(size_t offset) const;
    // Whether the file ends its lines with \r\n.
    bool crlf() const;

private:
    friend class TreeBuilder;
    std::string text_;
    std::vector<SourceNode> nodes_;
    std::vector<size_t> lineStarts_;
};

}  // namespace qf::authoring
