#include "core/graph.h"

#include <unordered_set>

#include "core/demo_context.h"
#include "playback/timeline_clip.h"

namespace qf {

Graph::~Graph() {
    PtrList& timeline = DemoContext::instance().timeline();
    for (const auto& track : tracks) timeline.remove(timeline.indexOfPointer(track.get()));
}

}  // namespace qf
