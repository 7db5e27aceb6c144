#pragma once

// Where a new value goes in a source's text, and the check that it went only there: the text
// after the splice is parsed again and must be the tree before it with that one value changed.

#include <string>

#include "source_locator.h"
#include "source_tree.h"

namespace qf::authoring {

// One change of a text: at offset, removed gives way to inserted.
struct TextSplice {
    size_t offset = 0;
    std::string removed;
    std::string inserted;
};

struct PlannedSplice {
    TextSplice splice;
    // What the tree after it must be: the one before with this node's text replaced ...
    int replaced = -1;
    // ... or with this map given key at entry (counted in key-value pairs),
    int intoMap = -1;
    size_t entry = 0;
    std::string key;
    // ... by what this text parses to.
    std::string expected;
};

// A value as `set` takes it: one line of YAML in flow style (a scalar, [..] or {..}), without
// anchors, aliases or comments. Throws SourceError at `at` in the source when it is not.
void checkValueText(const std::string& value, const SourceLocator& source, size_t at);

// The splice that writes value where `at` says: in place of the value's text; a key left out
// on a line of its own after its map's last entry (before `children`), indented as they are,
// or before a flow map's '}'; a short curve key [time, value] rewritten as a map. Refuses text
// that an anchor shares with an alias elsewhere.
PlannedSplice planSplice(const SourceTree& tree, const SourceLocation& at, const std::string& value,
                         const SourceLocator& source);

// Whether after is before with exactly the planned change (structure and values, not layout).
bool onlyPlannedChange(const SourceTree& before, const SourceTree& after,
                       const PlannedSplice& plan);

}  // namespace qf::authoring
