#pragma once

// What the show checker's passes share: the show read as records, each graph's wiring, reading
// constant values out of parameter records, and the list the warnings go to.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "show_check.h"
#include "stream_model.h"

namespace qf::authoring::check {

// One graph of the show: the main one or the loading screen's.
struct GraphView {
    const StreamGraph* graph = nullptr;
    std::vector<std::vector<StreamInput>> inputs;     // by item, as wiredInputs gives them
    const std::vector<std::string>* names = nullptr;  // by item, from the source map
    bool loading = false;

    int32_t count() const { return static_cast<int32_t>(graph->nodes.size()); }
    const StreamNode& node(int32_t item) const { return graph->node(item); }
    const std::vector<StreamInput>& inputsOf(int32_t item) const {
        return inputs[static_cast<size_t>(item)];
    }
    int32_t typeOf(int32_t item) const { return node(item).schema->typeId; }
    Family familyOf(int32_t item) const { return node(item).schema->family; }
    // "Class 'name'", or "Class" for a node without a name; "Class, item N" in a stream.
    std::string describe(int32_t item) const;
};

class CheckContext {
public:
    CheckContext(const StreamModel& model, const SourceMap* source, std::string streamLabel);

    const StreamModel& model() const { return model_; }
    const GraphView& main() const { return graphs_.front(); }
    // The main graph, then the loading screen's if the show has one.
    const std::vector<GraphView>& graphs() const { return graphs_; }

    // A warning about node item of graph g (0: about no node), at stream offset at.
    void warn(const GraphView& g, int32_t item, size_t at, std::string field, std::string message);
    // The warnings in stream order, each once.
    std::vector<ShowWarning> takeWarnings();

private:
    const StreamModel& model_;
    const SourceMap* source_;
    std::string streamLabel_;
    std::vector<GraphView> graphs_;
    std::vector<ShowWarning> warnings_;
};

// [SECTION] Values

// The parameter field of this name, or null (no such field, or not a parameter).
const StreamParameter* parameterOf(const StreamNode& node, std::string_view name);
// Where the field's record starts; the node's type id when there is no such field.
size_t fieldAt(const StreamNode& node, std::string_view name);
// A component's constant in the field's units (a fixed value's steps / 1024, an integer, a
// colour byte); nothing for a curve, a link or an unknown mode.
std::optional<double> constantOf(const StreamParameter& p, int component);
// Whether every value the component takes passes test, as far as the record tells: its
// constant, or every key of its curve. False for a link or an unknown mode.
bool always(const StreamParameter& p, int component, const std::function<bool(double)>& test);
// The same for the field named name of node; false when there is no such field.
bool always(const StreamNode& node, std::string_view name, int component,
            const std::function<bool(double)>& test);
// The constant of a one-component field, or nothing.
std::optional<double> constantOf(const StreamNode& node, std::string_view name);
// "scale.x" for a vector field's component, the name alone for a one-component field.
std::string componentName(const FieldSchema& field, int component);
// A number as messages write it: 0.5, 400, 1e+06.
std::string numberText(double v);

// [SECTION] Findings shared by passes

struct Finding {
    size_t at = 0;
    std::string field;
    std::string message;
};
// Whether a Cube, Plane or Torus has no faces to draw, as far as constant values tell, and
// why; a cause that a field's range check names already has no finding of its own.
struct EmptyMesh {
    bool empty = false;
    std::vector<Finding> findings;
};
EmptyMesh emptyMesh(const StreamNode& generator);

// [SECTION] Passes

void checkFieldRanges(CheckContext& ctx);
void checkInputs(CheckContext& ctx);
void checkTimeline(CheckContext& ctx, const CheckOptions& options);
void checkReach(CheckContext& ctx);
// Sizes, transparency, cameras and lights, node by node.
void checkVisibility(CheckContext& ctx);
// What each SceneToRender draws: lighting without a light, meshes seen from inside or culled.
void checkScenes(CheckContext& ctx);

}  // namespace qf::authoring::check
