/*
 * Turns a stream into a sorted list of warnings and formats them as text. checkShow reads the
 * stream into a model, wraps it in a context that holds one view per graph, and hands that context
 * to six passes, which report through warn in whatever order they find things. takeWarnings then
 * sorts and dedupes what was gathered. The context only refers to the model and the source map, so
 * both must outlive it. The value helpers between them let passes ask about constants and get no
 * answer, or false, when a record can't tell.
 */
#include "show_check.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "show_check_context.h"

// [SECTION] Graphs and warnings
// [SECTION] Values
// [SECTION] Entry points

namespace qf::authoring {

namespace check {

// [SECTION] Graphs and warnings

std::string GraphView::describe(int32_t item) const {
    const char* cls = node(item).schema->name;
    // A stream has no names, but its item numbers are what the other tools take.
    if (!names) return std::string(cls) + ", item " + std::to_string(item);
    // Names are indexed by item number itself, not by item minus one. A table too short for the
    // item falls through to the bare class.
    if (static_cast<size_t>(item) < names->size() && !(*names)[static_cast<size_t>(item)].empty())
        return std::string(cls) + " '" + (*names)[static_cast<size_t>(item)] + "'";
    return cls;
}

CheckContext::CheckContext(const StreamModel& model, const SourceMap* source,
                           std::string streamLabel)
    : model_(model), source_(source), streamLabel_(std::move(streamLabel)) {
    // This reference points into graphs_, so it must be filled in before the loading graph is
    // appended, which may reallocate the vector. The main graph also has to come first: main()
    // returns the front element.
    GraphView& main = graphs_.emplace_back();
    main.graph = &model.main;
    main.inputs = wiredInputs(model.main);
    if (source) main.names = &source->names;
    if (model.loading) {
        GraphView& loading = graphs_.emplace_back();
        loading.graph = &*model.loading;
        loading.inputs = wiredInputs(*model.loading);
        if (source) loading.names = &source->loadingNames;
        loading.loading = true;
    }
}

void CheckContext::warn(const GraphView& g, int32_t item, size_t at, std::string field,
                        std::string message) {
    ShowWarning& w = warnings_.emplace_back();
    w.offset = at;
    w.file = source_ ? source_->file : streamLabel_;
    // Without a source map, line and column stay 0, which is how formatWarning knows to print a
    // byte offset instead.
    if (source_) {
        const SourcePosition position = source_->at(at);
        w.line = position.line;
        w.column = position.column;
    }
    w.item = item;
    w.loading = g.loading;
    // Item 0 stands for no node, so it must not be looked up; nodeClass then stays empty.
    if (item > 0) {
        w.nodeClass = g.node(item).schema->name;
        if (g.names && static_cast<size_t>(item) < g.names->size())
            w.node = (*g.names)[static_cast<size_t>(item)];
    }
    w.field = std::move(field);
    w.message = std::move(message);
}

std::vector<ShowWarning> CheckContext::takeWarnings() {
    // File, position and names are left out of the key because they follow from the offset, graph
    // and item within one run.
    auto key = [](const ShowWarning& w) {
        return std::tie(w.offset, w.loading, w.item, w.field, w.message);
    };
    std::stable_sort(warnings_.begin(), warnings_.end(),
                     [&](const ShowWarning& a, const ShowWarning& b) { return key(a) < key(b); });
    // unique drops only neighbours, so it relies on the sort above using the same key. Repeats do
    // occur: a mesh reached along two scene paths can be judged twice with the same text.
    warnings_.erase(
        std::unique(warnings_.begin(), warnings_.end(),
                    [&](const ShowWarning& a, const ShowWarning& b) { return key(a) == key(b); }),
        warnings_.end());
    // This empties the list, so call it once, after the last pass.
    return std::move(warnings_);
}

// [SECTION] Values

const StreamParameter* parameterOf(const StreamNode& node, std::string_view name) {
    // A node's fields run parallel to its schema's, so one index serves both.
    for (size_t i = 0; i < node.fields.size(); ++i) {
        if (node.schema->fields[i].name == name)
            return std::get_if<StreamParameter>(&node.fields[i].value);
    }
    return nullptr;
}

size_t fieldAt(const StreamNode& node, std::string_view name) {
    for (size_t i = 0; i < node.fields.size(); ++i) {
        if (node.schema->fields[i].name == name) return node.fields[i].at;
    }
    return node.at;
}

namespace {

// A stored number in the field's units.
double unitValue(ParamKind kind, int32_t stored) {
    if (kind == ParamKind::Color || isIntegerKind(kind)) return stored;
    // Fixed-point values have 1024 steps to the unit: a stored 1536 reads as 1.5.
    return stored / 1024.0;
}

}  // namespace

std::optional<double> constantOf(const StreamParameter& p, int component) {
    // Callers may ask for a component the field lacks, as when reading x, y and z of a field by
    // name; they get nothing rather than a read past the end.
    if (p.mode != kConstant || component >= static_cast<int>(p.constant.size())) return {};
    return unitValue(p.kind, p.constant[static_cast<size_t>(component)]);
}

bool always(const StreamParameter& p, int component, const std::function<bool(double)>& test) {
    if (const auto v = constantOf(p, component)) return test(*v);
    if (p.mode != kAnimated || component >= static_cast<int>(p.curves.size())) return false;
    // A curve passes through its keys; with every key alike it holds that value throughout.
    // Curve values are fixed-point whatever the field's kind.
    return std::all_of(p.curves[static_cast<size_t>(component)].keys.begin(),
                       p.curves[static_cast<size_t>(component)].keys.end(),
                       [&](const CurveKeyRecord& k) { return test(k.value / 1024.0); });
}

bool always(const StreamNode& node, std::string_view name, int component,
            const std::function<bool(double)>& test) {
    const StreamParameter* p = parameterOf(node, name);
    return p && always(*p, component, test);
}

// Looks at component 0 only, so a vector field asked for this way yields just its x.
std::optional<double> constantOf(const StreamNode& node, std::string_view name) {
    const StreamParameter* p = parameterOf(node, name);
    return p ? constantOf(*p, 0) : std::nullopt;
}

std::string componentName(const FieldSchema& field, int component) {
    if (field.kind != FieldKind::Parameter || componentCount(field.param) == 1) return field.name;
    // The component must be below the field's component count: 1 gives "zoom.y", and 3 of a colour
    // gives "diffuse.a".
    const char* names = field.param == ParamKind::Color ? "rgba" : "xyzw";
    return std::string(field.name) + "." + names[component];
}

std::string numberText(double v) {
    char text[32];
    // %g keeps six significant digits, so 1234567 comes out as 1.23457e+06.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace check

// [SECTION] Entry points

std::vector<ShowWarning> checkShow(std::span<const uint8_t> stream, const CheckOptions& options,
                                   const SourceMap* source) {
    const StreamModel model = readStreamModel(stream);
    check::CheckContext ctx(model, source, options.streamLabel);
    // The order of the passes doesn't show in the result, since takeWarnings sorts everything by
    // stream offset.
    check::checkFieldRanges(ctx);
    check::checkInputs(ctx);
    check::checkTimeline(ctx, options);
    check::checkReach(ctx);
    check::checkVisibility(ctx);
    check::checkScenes(ctx);
    return ctx.takeWarnings();
}

std::string formatWarning(const ShowWarning& w) {
    std::string text = w.file;
    if (w.line > 0)
        text += ":" + std::to_string(w.line) + ":" + std::to_string(w.column);
    else
        text += ": byte " + std::to_string(w.offset);
    text += ": warning: ";
    // A warning about no node goes straight from "warning: " to its message.
    if (!w.nodeClass.empty()) {
        if (w.line == 0)
            text += "item " + std::to_string(w.item) + " (" + w.nodeClass + ")";
        else
            text += w.node.empty() ? w.nodeClass : w.nodeClass + " '" + w.node + "'";
        // Each graph numbers its own items, so the same item number can occur in both; this tells
        // them apart.
        if (w.loading) text += " of the loading screen";
        text += ": ";
    }
    return text + w.message;
}

}  // namespace qf::authoring
