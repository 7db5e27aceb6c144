/*
 * Ties a show's arena to its meter and finds an operator's item number by linear search, which
 * messages use to name it.
 */
#include "core/graph.h"

#include "core/operator.h"
#include "core/operator_schema.h"
#include "core/timeline_clip.h"

namespace qf {

Graph::Graph() {
    arena.setMeter(&meter);
}

// Defined here because destroying the clips needs the complete TimelineClip, which the header only
// declares.
Graph::~Graph() = default;

int32_t Graph::itemNumberOf(const Operator* op) const {
    // Entry 0 is a null placeholder, so 0 can mean "not found".
    for (int32_t i = 1; i <= nodeCount(); ++i)
        if (items[static_cast<size_t>(i)] == op) return i;
    return 0;
}

std::string Graph::describe(const Operator* op) const {
    if (!op) return "no operator";
    const int32_t item = itemNumberOf(op);
    if (item == 0) return "an operator of type " + std::to_string(op->getType());
    const ClassSchema* schema = findClass(op->getType());
    return "item " + std::to_string(item) + " (" + (schema ? schema->name : "?") + ")";
}

}  // namespace qf
