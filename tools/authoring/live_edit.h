#pragma once

// Edits carried into a loaded show without loading it again: a parameter's new constant or
// curve, a clip's new window. A value is set as a time change sets one, so the parameter and
// everything that reads it are invalidated and the next frame computes them again. What a
// change needs is decided from the streams before and after it (the stream has the last word
// on what a source means): values and clip times go in live, anything else (a link, a raw field
// such as a size or a text, the graph's shape, the cross links, the tracks) needs the show
// loaded again. For the editor, and for anything else that changes a running show's values
// (a remote control); no window or GL is involved.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/graph.h"
#include "core/stream_records.h"
#include "stream_model.h"

namespace qf {
class AnimationOperator;
}

namespace qf::authoring {

// A field of a node of the main graph takes a new parameter value.
struct LiveParameterChange {
    int32_t item = 0;
    size_t field = 0;  // index into its class's fields
    ParameterValueRecord before, after;
};

// A clip keeps its node and takes a new start, end, offset or scale.
struct LiveClipChange {
    size_t track = 0, clip = 0;
    ClipRecord after;
};

struct LivePlan {
    std::vector<LiveParameterChange> parameters;
    std::vector<LiveClipChange> clips;
    // The show's stated length after the change, in 1/1024 s; none: it ends where its last
    // clip ends (which a moved clip may move).
    std::optional<int32_t> lengthSteps;
    bool lengthChanged = false;
    // When not empty, why the change cannot go in live (the show must be loaded again); the
    // lists are then incomplete.
    std::string reload;

    bool empty() const {
        return reload.empty() && parameters.empty() && clips.empty() && !lengthChanged;
    }
};

// What turns the show loaded from `before` into the one `after` describes. names, when given,
// are the main graph's node names by item (SourceMap::names), for the reason of a reload.
LivePlan planLiveEdit(const StreamModel& before, const StreamModel& after,
                      const std::vector<std::string>* names = nullptr);

// Whether two records hold the same value (where in the stream they are aside).
bool sameParameter(const ParameterValueRecord& a, const ParameterValueRecord& b);

// Why a parameter cannot go from one record to the other live ("changed from a constant to a
// curve", "links to another node"); empty when it can.
std::string modeChange(const ParameterValueRecord& before, const ParameterValueRecord& after);

// Sets a field of graph's node `item` from `before` (what it holds now) to `after`, and
// invalidates what reads it. Returns empty when done, or why it cannot be done live (another
// mode, a link to another node, a curve count that differs); the graph is then unchanged.
std::string applyParameter(Graph& graph, int32_t item, size_t field,
                           const ParameterValueRecord& before, const ParameterValueRecord& after);

// Gives the clip its new window; its node stays. A show without a stated length then ends
// where its last clip ends.
void retimeClip(Graph& graph, const LiveClipChange& change);

// Applies every change of a plan without a reload reason. Returns empty, or the first reason
// a change could not go in (the changes before it are in).
std::string applyLivePlan(Graph& graph, const LivePlan& plan);

// The operator that holds a field's value in a loaded node: the parameter bound to the field,
// or, for a scalar node's own value, the node itself. Null for a raw field.
Operator* parameterOf(Operator& node, const ClassSchema& schema, size_t field);

// The curve that drives component `component` of an animated field of a loaded node (0 for a
// scalar), or null when that component follows no curve.
AnimationOperator* curveOf(Operator& node, const ClassSchema& schema, size_t field, int component);

// A Float constant as the stream holds it: steps of 1/1024, rounded to the nearest.
int32_t fixedSteps(double value);

}  // namespace qf::authoring
