// The show checker's passes over the graph as data: field values against their rows' ranges,
// inputs against what each class reads, the timeline's clips, and nodes that nothing reaches.

#include <algorithm>
#include <cmath>

#include "show_check_context.h"

// [SECTION] Field ranges
// [SECTION] Inputs
// [SECTION] Timeline
// [SECTION] Reach

namespace qf::authoring::check {

// [SECTION] Field ranges

namespace {

bool outsideLimits(const FieldDoc& doc, double v) {
    return v < doc.min || v > doc.max;
}

bool namedValue(const FieldDoc& doc, double v) {
    return std::any_of(doc.values.begin(), doc.values.end(),
                       [&](const NamedValue& n) { return n.value == v; });
}

void checkParameterRange(CheckContext& ctx, const GraphView& g, const StreamNode& n,
                         const FieldSchema& f, const StreamField& field) {
    const auto& p = std::get<StreamParameter>(field.value);
    if (p.kind == ParamKind::Color) return;  // bytes: every value is one
    const FieldDoc& doc = f.doc;
    // A field switched off takes any value.
    if (doc.onlyWith && always(n, doc.onlyWith, 0, [](double v) { return v == 0; })) return;
    const bool named = !doc.values.empty();
    if (!named && doc.min == -kUnlimited && doc.max == kUnlimited) return;
    for (int c = 0; c < componentCount(p.kind); ++c) {
        const std::string name = componentName(f, c);
        if (const auto v = constantOf(p, c)) {
            if (named && !namedValue(doc, *v)) {
                ctx.warn(
                    g, n.item, field.at, name,
                    name + " " + numberText(*v) + " is none of its values (" + rangeText(f) + ")");
            } else if (!named && outsideLimits(doc, *v)) {
                ctx.warn(g, n.item, field.at, name,
                         name + " " + numberText(*v) + " is outside its range " + rangeText(f));
            }
            continue;
        }
        // A curve takes each key's value at the key's time, rounded for an integer field.
        if (p.mode != kAnimated || named) continue;
        for (const CurveKeyRecord& key : p.curves[static_cast<size_t>(c)].keys) {
            const double v =
                isIntegerKind(p.kind) ? std::round(key.value / 1024.0) : key.value / 1024.0;
            if (!outsideLimits(doc, v)) continue;
            ctx.warn(g, n.item, key.timeAt, name,
                     name + " reaches " + numberText(v) + " at " + numberText(key.time / 1024.0) +
                         " s, outside its range " + rangeText(f));
        }
    }
}

}  // namespace

void checkFieldRanges(CheckContext& ctx) {
    for (const GraphView& g : ctx.graphs()) {
        for (const StreamNode& n : g.graph->nodes) {
            for (size_t i = 0; i < n.fields.size(); ++i) {
                const FieldSchema& f = n.schema->fields[i];
                const StreamField& field = n.fields[i];
                if (f.kind == FieldKind::Parameter) {
                    checkParameterRange(ctx, g, n, f, field);
                } else if (f.kind == FieldKind::Int32) {
                    const int32_t v = std::get<int32_t>(field.value);
                    if (outsideLimits(f.doc, v))
                        ctx.warn(g, n.item, field.at, f.name,
                                 std::string(f.name) + " " + std::to_string(v) +
                                     " is outside its range " + rangeText(f));
                }
            }
        }
    }
}

// [SECTION] Inputs

namespace {

std::string familiesText(uint8_t families) {
    std::string text;
    for (Family f : allFamilies()) {
        if (!(families & familyBit(f))) continue;
        text += (text.empty() ? "" : " or ") + std::string(familyName(f));
    }
    return text;
}

// The families the class reads at input position k.
uint8_t familiesAt(const InputsDoc& doc, size_t k) {
    return k < doc.positions.size() ? doc.positions[k] : doc.families;
}

void checkNodeInputs(CheckContext& ctx, const GraphView& g, const StreamNode& n) {
    const InputsDoc& doc = n.schema->doc.inputs;
    const auto& inputs = g.inputsOf(n.item);
    const auto count = static_cast<int>(inputs.size());
    const char* cls = n.schema->name;
    // Fewer inputs than the class reads are left alone: several classes do something useful
    // without them (a RenderMerge of its target alone clears it).
    for (int k = 0; k < count; ++k) {
        const StreamInput& in = inputs[static_cast<size_t>(k)];
        const std::string which =
            "input " + std::to_string(k + 1) + " (" + g.describe(in.item) + ")";
        if (doc.max != kAnyInputCount && k >= doc.max) {
            ctx.warn(g, n.item, in.at, "",
                     which + " is never read: " + cls +
                         (doc.max == 0 ? " reads no inputs"
                          : doc.max == 1
                              ? " reads only its first input"
                              : " reads only its first " + std::to_string(doc.max) + " inputs"));
            continue;
        }
        const uint8_t wanted = familiesAt(doc, static_cast<size_t>(k));
        const Family family = g.familyOf(in.item);
        if (wanted & familyBit(family)) continue;
        ctx.warn(g, n.item, in.at, "",
                 which + " is a " + familyName(family) + " node, but " + cls + " reads a " +
                     familiesText(wanted) + " node there");
    }
}

}  // namespace

void checkInputs(CheckContext& ctx) {
    for (const GraphView& g : ctx.graphs()) {
        for (const StreamNode& n : g.graph->nodes) checkNodeInputs(ctx, g, n);
    }
}

// [SECTION] Timeline

namespace {

// How to show a node of a family that does not draw.
const char* howToDraw(Family family) {
    switch (family) {
        case Family::Bitmap:
            return "; give it to a BitmapToRender under a Layer2D, and clip the Layer2D";
        case Family::Scene:
            return "; give it to a SceneToRender, and clip that";
        case Family::Mesh:
            return "; draw it with a MeshToScene under a SceneToRender, and clip that";
        default:
            return "";
    }
}

}  // namespace

void checkTimeline(CheckContext& ctx, const CheckOptions& options) {
    const GraphView& g = ctx.main();
    for (const auto& track : ctx.model().tracks) {
        for (const ClipRecord& clip : track) {
            const Family family = g.familyOf(clip.item);
            if (family != Family::Render) {
                ctx.warn(g, clip.item, clip.at, "",
                         std::string("the clip on it draws nothing: only render nodes draw, and "
                                     "this is a ") +
                             familyName(family) + " node" + howToDraw(family));
            }
            const double start = clip.start / 1024.0;
            if (options.musicSeconds && start >= *options.musicSeconds) {
                ctx.warn(g, clip.item, clip.at, "",
                         "the clip starts at " + numberText(start) +
                             " s, when the music has ended (at " +
                             numberText(*options.musicSeconds) + " s): it never shows");
            }
        }
    }
}

// [SECTION] Reach

namespace {

// The nodes a node reads: its inputs and the nodes its parameters link to.
template <class Visit>
void forEachSource(const GraphView& g, int32_t item, Visit visit) {
    for (const StreamInput& in : g.inputsOf(item)) visit(in.item);
    for (const StreamField& f : g.node(item).fields) {
        const auto* p = std::get_if<StreamParameter>(&f.value);
        if (p && p->mode == kLinked && p->link > 0) visit(p->link);
    }
}

// Marks what the start nodes read, and what that reads, and so on.
std::vector<bool> reachedFrom(const GraphView& g, const std::vector<int32_t>& start) {
    std::vector<bool> reached(static_cast<size_t>(g.count()) + 1, false);
    std::vector<int32_t> stack;
    auto push = [&](int32_t item) {
        if (item < 1 || item > g.count() || reached[static_cast<size_t>(item)]) return;
        reached[static_cast<size_t>(item)] = true;
        stack.push_back(item);
    };
    for (int32_t item : start) push(item);
    while (!stack.empty()) {
        const int32_t item = stack.back();
        stack.pop_back();
        forEachSource(g, item, push);
    }
    return reached;
}

void warnUnreached(CheckContext& ctx, const GraphView& g, const std::vector<int32_t>& start,
                   const char* what) {
    const std::vector<bool> reached = reachedFrom(g, start);
    std::vector<bool> read(reached.size(), false);  // something reads it
    for (int32_t item = 1; item <= g.count(); ++item)
        forEachSource(g, item, [&](int32_t source) { read[static_cast<size_t>(source)] = true; });
    // Each unused part is named once, by the node at its top: the one that nothing reads.
    for (int32_t item = 1; item <= g.count(); ++item) {
        if (reached[static_cast<size_t>(item)] || read[static_cast<size_t>(item)]) continue;
        const std::vector<bool> below = reachedFrom(g, {item});
        int64_t more = -1;  // itself aside
        for (size_t i = 0; i < below.size(); ++i) more += below[i] && !reached[i];
        std::string message = std::string("nothing reaches it: ") + what;
        if (more > 0)
            message += "; nor the " + std::to_string(more) +
                       (more == 1 ? " node only it reads" : " nodes only it reads");
        ctx.warn(g, item, g.node(item).at, "", message);
    }
}

}  // namespace

void checkReach(CheckContext& ctx) {
    const GraphView& main = ctx.main();
    std::vector<int32_t> used;
    for (const auto& track : ctx.model().tracks) {
        for (const ClipRecord& clip : track) used.push_back(clip.item);
    }
    for (const StreamBinding& b : ctx.model().bindings) used.push_back(b.item);
    warnUnreached(ctx, main, used, "no clip or binding uses it, nor anything they read");
    // The loading screen shows its first root.
    if (ctx.graphs().size() > 1 && ctx.graphs()[1].count() > 0)
        warnUnreached(ctx, ctx.graphs()[1], {1},
                      "the loading screen shows its first node, which does not read it");
}

}  // namespace qf::authoring::check
