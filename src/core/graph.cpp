#include "core/graph.h"

#include "core/demo_context.h"
#include "core/timeline_clip.h"

namespace qf {

Graph::Graph() {
    arena.setMeter(&meter);
}

Graph::~Graph() {
    PtrList& timeline = DemoContext::instance().timeline();
    for (const auto& track : tracks) timeline.remove(timeline.indexOfPointer(track.get()));
}

}  // namespace qf
