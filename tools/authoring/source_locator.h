#pragma once

// Finds what an address names in a show source's tree: the node's or clip's map, then the
// value under it, or where a value left out would go.

#include <string>
#include <vector>

#include "core/operator_schema.h"
#include "source_address.h"
#include "source_tree.h"

namespace qf::authoring {

// A node of one graph as the source lists it.
struct SourceItem {
    int32_t item = 0;  // pre-order, from 1, as the compiler numbers them
    int node = -1;     // its map (what an alias in the list names)
    int written = -1;  // its entry in the list: the map, or an alias
    int through = -1;  // the alias it was reached through, or -1: its own text
    std::string name;  // empty when it has none
    std::string className;
};

struct SourceLocation {
    int node = -1;      // the value, when the source writes it; else where it would go:
    int map = -1;       // into this map, under key,
    int shortKey = -1;  // or into this short curve key [time, value], written as a map then
    std::string key;
    int owner = -1;    // the node's map, or the clip's
    int through = -1;  // an alias the way into the value passed: its text is shared
    const ClassSchema* schema = nullptr;  // the node's class (node addresses)
    const FieldSchema* field = nullptr;   // the field the address starts with (node addresses)
    std::string defaultText;  // a value left out, as a source would write it; empty: none
};

class SourceLocator {
public:
    SourceLocator(const SourceTree& tree, std::string file);

    const std::vector<SourceItem>& items(bool loading) const { return loading ? loading_ : main_; }
    // Throws SourceError at the place in the source that shows what is missing or wrong.
    SourceLocation locate(const SourceAddress& address) const;
    [[noreturn]] void fail(size_t offset, const std::string& message) const;

private:
    void collect(int list, int through, std::vector<SourceItem>& out) const;
    const SourceItem& findItem(const SourceAddress& address) const;
    int findClip(const SourceAddress& address, int& through) const;
    SourceLocation start(const SourceAddress& address) const;
    void step(SourceLocation& at, const AddressStep& step, bool last) const;

    const SourceTree& tree_;
    std::string file_;
    std::vector<SourceItem> main_, loading_;
};

}  // namespace qf::authoring
