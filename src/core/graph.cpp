/*
 * Connects each graph's arena to its meter.
 */
#include "core/graph.h"

#include "core/timeline_clip.h"

namespace qf {

Graph::Graph() {
    arena.setMeter(&meter);
}

// Defined here because deleting clips needs the complete TimelineClip.
Graph::~Graph() = default;

}  // namespace qf
