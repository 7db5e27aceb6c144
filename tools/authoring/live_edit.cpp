/*
 * Turns the difference between two stream models into a plan and carries that plan into a loaded
 * Graph. The record comparisons at the top feed Planner, which walks both models by position and
 * either collects parameter and clip changes or stops at the first difference that needs a reload.
 * Applying goes the other way: an item number and a field index lead to an operator, then to its
 * components, then to a constant or a curve set on them. Both halves share modeChange, so planning
 * and applying refuse the same changes of mode. A plan's item, field, track and clip indices fit
 * only a graph loaded from the `before` model.
 */
#include "live_edit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <variant>

#include "core/animation_operator.h"
#include "core/float_operator.h"
#include "core/graph_loader.h"
#include "core/int_operator.h"
#include "core/timeline_clip.h"

namespace qf::authoring {

namespace {

// [SECTION] Comparing records

bool sameKeys(const CurveKeyRecord& a, const CurveKeyRecord& b) {
    return a.time == b.time && a.value == b.value && a.tension == b.tension &&
           a.continuity == b.continuity && a.bias == b.bias && a.inType == b.inType &&
           a.outType == b.outType;
}

bool sameCurve(const CurveRecord& a, const CurveRecord& b) {
    // The four-iterator std::equal also returns false when the key counts differ, so neither list
    // is read past its end.
    return a.before == b.before && a.after == b.after &&
           std::equal(a.keys.begin(), a.keys.end(), b.keys.begin(), b.keys.end(), sameKeys);
}

bool sameRaw(const StreamFieldValue& a, const StreamFieldValue& b) {
    // Differing alternatives end here, so the std::get calls on b below cannot throw. This also
    // covers a parameter held against a raw value.
    if (a.index() != b.index()) return false;
    if (const auto* pixels = std::get_if<StreamPixels>(&a)) {
        const auto& other = std::get<StreamPixels>(b);
        return pixels->width == other.width && pixels->height == other.height &&
               std::ranges::equal(pixels->bytes, other.bytes);
    }
    if (const auto* number = std::get_if<int32_t>(&a)) return *number == std::get<int32_t>(b);
    // What remains must be text: two StreamParameters would throw here, so callers send such pairs
    // to sameParameter instead.
    return std::get<std::string>(a) == std::get<std::string>(b);
}

bool sameCrossLinks(const StreamGraph& a, const StreamGraph& b) {
    auto same = [](const StreamCrossLink& x, const StreamCrossLink& y) {
        return x.consumer == y.consumer && x.producer == y.producer && x.position == y.position;
    };
    // Compared in order: the same links listed in another order count as a change.
    return std::equal(a.crossLinks.begin(), a.crossLinks.end(), b.crossLinks.begin(),
                      b.crossLinks.end(), same);
}

// Whether two graphs are one graph with the same values: the loading screen's, which the
// editor never shows, is only compared.
bool sameGraph(const StreamGraph& a, const StreamGraph& b) {
    // Equal node counts are needed before the loop, which indexes b by a's size.
    if (a.rootCount != b.rootCount || a.nodes.size() != b.nodes.size() || !sameCrossLinks(a, b))
        return false;
    for (size_t i = 0; i < a.nodes.size(); ++i) {
        const StreamNode& x = a.nodes[i];
        const StreamNode& y = b.nodes[i];
        if (x.schema != y.schema || x.childCount != y.childCount) return false;
        // Bounded by x's fields alone; the schema test above is what lets y be read with the same
        // index.
        for (size_t f = 0; f < x.fields.size(); ++f) {
            const auto* p = std::get_if<StreamParameter>(&x.fields[f].value);
            const auto* q = std::get_if<StreamParameter>(&y.fields[f].value);
            // Two parameters are compared as parameters. Any other pair goes to sameRaw, which
            // answers false when just one side is a parameter.
            if (p && q ? !sameParameter(*p, *q) : !sameRaw(x.fields[f].value, y.fields[f].value))
                return false;
        }
    }
    return true;
}

// [SECTION] Planning

class Planner {
public:
    Planner(const StreamModel& before, const StreamModel& after,
            const std::vector<std::string>* names)
        : before_(before), after_(after), names_(names) {
        // The scalars the viewer's settings set when the show loads (the five settings and the
        // screen's size): a constant written there is overridden by a reload too.
        for (size_t i = 0; i < after.bindings.size() && i < 8; ++i)
            if (i != 5) bound_.insert(after.bindings[i].item);
    }

    LivePlan plan() {
        // The has_value test comes first so that both graphs exist when they are dereferenced; two
        // models without a loading screen count as the same.
        const bool loadingSame = before_.loading.has_value() == after_.loading.has_value() &&
                                 (!before_.loading || sameGraph(*before_.loading, *after_.loading));
        if (!loadingSame) return reload("the loading screen's graph changed");
        if (!sameBindings()) return reload("the bindings changed");
        const StreamGraph& a = before_.main;
        const StreamGraph& b = after_.main;
        // Must come before the node loop: nodes are paired by position, so an inserted node could
        // not be told from a changed one, and b could be read past its end.
        if (a.nodes.size() != b.nodes.size() || a.rootCount != b.rootCount)
            return reload("nodes were added or removed");
        if (!sameCrossLinks(a, b)) return reload("the cross links changed");
        for (size_t i = 0; i < a.nodes.size(); ++i) {
            // node() and timeline() write the reason into plan_ themselves, so a false result only
            // has to hand the plan over. Moving plan_ out leaves it spent, so a Planner serves one
            // plan() call.
            if (!node(a.nodes[i], b.nodes[i])) return std::move(plan_);
        }
        if (!timeline()) return std::move(plan_);
        plan_.lengthSteps = after_.lengthSteps;
        // Compares optionals, so gaining or losing a stated length counts as a change just as a
        // new number does.
        plan_.lengthChanged = before_.lengthSteps != after_.lengthSteps;
        return std::move(plan_);
    }

private:
    LivePlan reload(std::string why) {
        plan_.reload = std::move(why);
        return std::move(plan_);
    }

    std::string nodeLabel(const StreamNode& n) const {
        const std::string cls = n.schema->name;
        // A negative item becomes a huge size_t and fails the range test below, so the label falls
        // back to the number.
        const auto item = static_cast<size_t>(n.item);
        if (names_ && item < names_->size() && !(*names_)[item].empty())
            return cls + " '" + (*names_)[item] + "'";
        return cls + " #" + std::to_string(n.item);
    }

    bool sameBindings() const {
        // Looks at the bound items and their order; a binding that differs in anything else
        // passes.
        return std::ranges::equal(before_.bindings, after_.bindings,
                                  [](auto& x, auto& y) { return x.item == y.item; });
    }

    // False once a reload is needed.
    bool node(const StreamNode& a, const StreamNode& b) {
        if (a.schema != b.schema || a.childCount != b.childCount) {
            plan_.reload = nodeLabel(a) + " changed its class or children";
            return false;
        }
        for (size_t f = 0; f < a.fields.size(); ++f) {
            const auto* p = std::get_if<StreamParameter>(&a.fields[f].value);
            const auto* q = std::get_if<StreamParameter>(&b.fields[f].value);
            const std::string field = a.schema->fields[f].name;
            // At least one side is raw here. An equal raw value is skipped, and any difference
            // ends the plan, because there is no parameter to set in the running graph.
            if (!p || !q) {
                if (sameRaw(a.fields[f].value, b.fields[f].value)) continue;
                plan_.reload = nodeLabel(a) + ": " + field + " is read when the show loads";
                return false;
            }
            if (sameParameter(*p, *q)) continue;
            // Asked before the change is recorded, so each entry in plan_.parameters keeps its
            // mode, its link target and its number of curves.
            if (const std::string why = modeChange(*p, *q); !why.empty()) {
                plan_.reload = nodeLabel(a) + ": " + field + " " + why;
                return false;
            }
            // The modes are equal by now, so both sides are constants. The edit is dropped without
            // a reload reason; if nothing else changed, the plan comes out empty.
            if (q->mode == kConstant && bound_.contains(a.item)) continue;
            plan_.parameters.push_back({a.item, f, *p, *q});
        }
        return true;
    }

    bool timeline() {
        const auto& a = before_.tracks;
        const auto& b = after_.tracks;
        if (a.size() != b.size()) {
            plan_.reload = "tracks were added or removed";
            return false;
        }
        for (size_t t = 0; t < a.size(); ++t) {
            if (a[t].size() != b[t].size()) {
                plan_.reload = "clips were added or removed";
                return false;
            }
            for (size_t c = 0; c < a[t].size(); ++c) {
                const ClipRecord& x = a[t][c];
                const ClipRecord& y = b[t][c];
                // A live clip change replaces times and keeps the node, so a clip that points at
                // another item cannot be expressed as one.
                if (x.item != y.item) {
                    plan_.reload = "a clip shows another node";
                    return false;
                }
                if (x.start != y.start || x.end != y.end || x.offset != y.offset ||
                    x.scale != y.scale)
                    plan_.clips.push_back({t, c, y});
            }
        }
        return true;
    }

    const StreamModel& before_;
    const StreamModel& after_;
    const std::vector<std::string>* names_;
    // Items whose constants the viewer's settings override; filled in the constructor and
    // consulted by node().
    std::set<int32_t> bound_;
    // Filled as the walk proceeds, so when a reload reason is set the lists hold just what was
    // found before it.
    LivePlan plan_;
};

// [SECTION] Applying

const char* modeName(uint8_t mode) {
    switch (mode) {
        case kConstant:
            return "a constant";
        case kAnimated:
            return "a curve";
        case kLinked:
            return "a link";
        default:
            return "an unknown mode";
    }
}

// The operators that hold each component's value: the parameter itself for a scalar.
std::vector<Operator*> componentsOf(Operator* parameter, ParamKind kind) {
    // Can return fewer operators than the kind has components when the parameter has fewer
    // children. applyParameter therefore compares the sizes before it sets anything.
    const int n = componentCount(kind);
    if (n == 1) return {parameter};
    std::vector<Operator*> components;
    for (int i = 0; i < n && i < parameter->parameterCount(); ++i)
        components.push_back(parameter->parameter(i));
    return components;
}

// Where the last clip ends, as the loader counts it for a show without a stated length.
int32_t clipsEndMs(const Graph& graph) {
    // Starts at 0, so a graph without clips has length 0. A last clip ending at 2.5 s gives 2500.
    int32_t end = 0;
    for (const auto& clip : graph.clips)
        end = std::max(end, static_cast<int32_t>(std::lround(double{clip->end()} * 1000.0)));
    return end;
}

AnimationOperator* curveFeeding(Operator* component) {
    // Takes the first input that is a curve; null tells the callers that this component is not
    // animated.
    for (Operator* input : component->inputs())
        if (auto* curve = dynamic_cast<AnimationOperator*>(input)) return curve;
    return nullptr;
}

void setConstant(Operator* component, ParamKind kind, int32_t value) {
    if (auto* scalar = dynamic_cast<FloatOperator*>(component)) {
        // Colour and integer kinds hold whole numbers even in a float operator, so 255 is set as
        // 255.0. Other kinds hold steps of 1/1024, so 512 becomes 0.5.
        const bool integer = kind == ParamKind::Color || isIntegerKind(kind);
        scalar->setValue(integer ? static_cast<float>(value) : fixedStepsToFloat(value));
    } else if (auto* integer = dynamic_cast<IntOperator*>(component)) {
        integer->setValue(value);
    }
}

}  // namespace

bool sameParameter(const ParameterValueRecord& a, const ParameterValueRecord& b) {
    // Compares the constant, link and curves whatever the mode is, so a difference in a part the
    // mode does not use still counts.
    return a.mode == b.mode && a.constant == b.constant && a.link == b.link &&
           std::equal(a.curves.begin(), a.curves.end(), b.curves.begin(), b.curves.end(),
                      sameCurve);
}

std::string modeChange(const ParameterValueRecord& before, const ParameterValueRecord& after) {
    // Differing modes return here, so the tests below need to look at after.mode alone.
    if (before.mode != after.mode)
        return std::string("changed from ") + modeName(before.mode) + " to " + modeName(after.mode);
    if (after.mode == kLinked && before.link != after.link) return "links to another node";
    if (after.mode == kAnimated && before.curves.size() != after.curves.size())
        return "has curves for other components";
    if (after.mode != kConstant && after.mode != kAnimated && after.mode != kLinked)
        return "has an unknown mode";
    return {};
}

LivePlan planLiveEdit(const StreamModel& before, const StreamModel& after,
                      const std::vector<std::string>* names) {
    return Planner(before, after, names).plan();
}

int32_t fixedSteps(double value) {
    // 0.1 gives 102.4 and so 102 steps; halves round away from zero. The value must stay within
    // about ±2097151 for the steps to fit an int32_t.
    return static_cast<int32_t>(std::lround(value * 1024.0));
}

Operator* parameterOf(Operator& node, const ClassSchema& schema, size_t field) {
    if (field >= schema.fields.size() || schema.fields[field].kind != FieldKind::Parameter)
        return nullptr;
    // Operators number their parameters without the raw fields, so the schema index is converted
    // by counting the Parameter fields before it. With fields raw, Parameter, raw, Parameter,
    // field 3 becomes parameter 1.
    int32_t index = 0;
    for (size_t f = 0; f < field; ++f)
        if (schema.fields[f].kind == FieldKind::Parameter) ++index;
    if (index < node.parameterCount()) return node.parameter(index);
    // A scalar node reads its own value's record: it is its own parameter.
    if (node.parameterCount() == 0 && index == 0 && asScalar(&node)) return &node;
    return nullptr;
}

AnimationOperator* curveOf(Operator& node, const ClassSchema& schema, size_t field, int component) {
    Operator* parameter = parameterOf(node, schema, field);
    if (!parameter) return nullptr;
    const std::vector<Operator*> components = componentsOf(parameter, schema.fields[field].param);
    // The range is that of the operators found, which may be smaller than the kind's component
    // count.
    if (component < 0 || component >= static_cast<int>(components.size())) return nullptr;
    return curveFeeding(components[static_cast<size_t>(component)]);
}

std::string applyParameter(Graph& graph, int32_t item, size_t field,
                           const ParameterValueRecord& before, const ParameterValueRecord& after) {
    Operator* node = graph.item(item);
    // Each lookup depends on the one before, so an unknown item, an unknown class and a raw field
    // all end in the single null test below.
    const ClassSchema* schema = node ? findClass(node->getType()) : nullptr;
    Operator* parameter = schema ? parameterOf(*node, *schema, field) : nullptr;
    if (!parameter) return "item " + std::to_string(item) + " has no such parameter";
    if (std::string why = modeChange(before, after); !why.empty()) return why;
    const ParamKind kind = schema->fields[field].param;
    const std::vector<Operator*> components = componentsOf(parameter, kind);
    // A link that passed modeChange still points at the same node, so it matches neither branch
    // and nothing is set.
    if (after.mode == kConstant) {
        if (after.constant.size() != components.size()) return "has another number of components";
        for (size_t i = 0; i < components.size(); ++i)
            setConstant(components[i], kind, after.constant[i]);
    } else if (after.mode == kAnimated) {
        // All curves are gathered and checked before the first setCurve, so a refusal leaves no
        // component changed. Curves and components are matched by position.
        std::vector<AnimationOperator*> curves;
        for (Operator* c : components) curves.push_back(curveFeeding(c));
        if (curves.size() != after.curves.size() || std::ranges::count(curves, nullptr) > 0)
            return "is not animated here";
        for (size_t i = 0; i < curves.size(); ++i) curves[i]->setCurve(after.curves[i]);
    }
    return {};
}

void retimeClip(Graph& graph, const LiveClipChange& change) {
    // at() throws std::out_of_range for a track index the graph does not have.
    PtrList& track = *graph.tracks.at(change.track);
    TimelineClip* old = track.pointerAt<TimelineClip>(static_cast<int32_t>(change.clip));
    const ClipRecord& r = change.after;
    // Built while the old clip is alive, since its node is read from there.
    auto fresh = std::make_unique<TimelineClip>(
        old->op(), fixedStepsToFloat(r.start), fixedStepsToFloat(r.end),
        fixedStepsToFloat(r.offset), fixedStepsToFloat(r.scale));
    // The loader bounded this node's walk when it made the clip.
    int64_t visits = GraphLoader::kMaxTimelineVisits;
    fresh->collect(visits);
    // Taken before the unique_ptr is moved from, which would leave fresh null. The track's slot
    // holds a plain pointer, so copying the pointer's bytes over it redirects the track to the new
    // clip.
    TimelineClip* raw = fresh.get();
    std::memcpy(track.get(static_cast<int32_t>(change.clip)), &raw, sizeof raw);
    for (auto& owned : graph.clips) {
        if (owned.get() == old) {
            // This assignment destroys the old clip, so the track must already point at the new
            // one and `old` must not be used afterwards. It relies on graph.clips owning every
            // clip a track points to; ownership passes only on a match.
            owned = std::move(fresh);
            break;
        }
    }
    // Runs after the owner is replaced, because clipsEndMs reads graph.clips and would otherwise
    // count the old end.
    if (!graph.lengthStated) graph.lengthMs = clipsEndMs(graph);
}

std::string applyLivePlan(Graph& graph, const LivePlan& plan) {
    // Returned before anything is touched, since the lists of such a plan are incomplete.
    if (!plan.reload.empty()) return plan.reload;
    for (const LiveParameterChange& change : plan.parameters) {
        const std::string why =
            applyParameter(graph, change.item, change.field, change.before, change.after);
        if (!why.empty()) return why;
    }
    for (const LiveClipChange& change : plan.clips) retimeClip(graph, change);
    // Comes after the clips because retimeClip still goes by the old lengthStated. If a stated
    // length is removed while a clip moves, retimeClip leaves lengthMs alone and the new end is
    // counted here; a newly stated 2560 steps gives 2500 ms whatever the clips do.
    if (plan.lengthChanged) {
        graph.lengthStated = plan.lengthSteps.has_value();
        graph.lengthMs = plan.lengthSteps ? fixedStepsToMs(*plan.lengthSteps) : clipsEndMs(graph);
    }
    return {};
}

}  // namespace qf::authoring
