/*
 * Reads and changes single values of a loaded show by address, while the graph stays in place. An
 * address is resolved into a ValueTarget, whose item, field, curve and clip indices point into
 * model_, the stream's records as kept here. A setter edits a copy of the record, checks the
 * numbers against schema and stream format, hands the change to the graph and only then stores it
 * in model_, so a refusal leaves the model as it was. Reading takes whole values from the graph's
 * operators, but curve and clip parts from model_, which is why changes made to the graph by other
 * routes must be reported through heldElsewhere and retimedElsewhere.
 */
#include "live_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "show_vocabulary.h"
#include "source_address.h"
#include "source_editor.h"

namespace qf::remote {

using authoring::SourceAddress;
using authoring::StreamParameter;
using Part = ValueTarget::Part;

namespace {

// [SECTION] Parts and numbers

struct PartName {
    const char* name;
    Part part;
};
// The address words for a key's parts. partNamed looks them up and partList lists them in error
// messages. A new numeric part also needs a case in keyNumber, whose default is the bias.
constexpr PartName kKeyParts[] = {
    {"time", Part::Time},       {"value", Part::Value},
    {"tension", Part::Tension}, {"continuity", Part::Continuity},
    {"bias", Part::Bias},       {"type", Part::Type},
    {"in", Part::In},           {"out", Part::Out},
};
constexpr PartName kClipParts[] = {
    {"start", Part::Start}, {"end", Part::End}, {"offset", Part::Offset}, {"scale", Part::Scale}};

template <size_t N>
std::optional<Part> partNamed(const PartName (&parts)[N], const std::string& name) {
    for (const PartName& p : parts)
        if (name == p.name) return p.part;
    return std::nullopt;
}

template <size_t N>
std::string partList(const PartName (&parts)[N]) {
    std::string list;
    for (const PartName& p : parts) list += (list.empty() ? "" : ", ") + std::string(p.name);
    return list;
}

// These parts hold an index into a table of names. resolveSteps gives them a count of 0, since
// they take no number.
bool isNamePart(Part part) {
    return part == Part::Type || part == Part::In || part == Part::Out || part == Part::Before ||
           part == Part::After;
}

// Kinds whose constants are stored as plain whole numbers rather than in steps of 1/1024.
bool integral(ParamKind kind) {
    return kind == ParamKind::Color || isIntegerKind(kind);
}

// A number in the stream's fixed point (steps of 1/1024), or none outside its range.
std::optional<int32_t> fixedSteps(double value) {
    // 1.5 becomes 1536 steps; anything finer than 1/1024 is rounded to the nearest step.
    const double steps = std::round(value * 1024.0);
    constexpr double kMin = -(1 << 23), kMax = (1 << 23) - 1;
    // The test is negated so that NaN, which fails both comparisons, is refused too. The largest
    // value is 8388607 steps, just under 8192.
    if (!(steps >= kMin && steps <= kMax)) return std::nullopt;
    return static_cast<int32_t>(steps);
}

std::string numberText(double value) {
    return authoring::editNumber(value);
}

// A curve as the compiler writes a plain number among curves: one key at 0, nothing else.
bool isHeld(const CurveRecord& curve) {
    if (curve.keys.size() != 1 || curve.before != 0 || curve.after != 0) return false;
    const CurveKeyRecord& k = curve.keys[0];
    return k.time == 0 && k.tension == 0 && k.continuity == 0 && k.bias == 0 && k.inType == 0 &&
           k.outType == 0;
}

// Returns a reference, so the same choice of member serves writing in setNumbers and reading in
// get. Name parts must be sorted out beforehand, as they would land on the bias.
int32_t& keyNumber(CurveKeyRecord& key, Part part) {
    switch (part) {
        case Part::Time:
            return key.time;
        case Part::Value:
            return key.value;
        case Part::Tension:
            return key.tension;
        case Part::Continuity:
            return key.continuity;
        default:
            return key.bias;
    }
}

// Expects one of the four clip parts; whatever is not start, end or offset is taken as the scale.
int32_t& clipNumber(ClipRecord& clip, Part part) {
    switch (part) {
        case Part::Start:
            return clip.start;
        case Part::End:
            return clip.end;
        case Part::Offset:
            return clip.offset;
        default:
            return clip.scale;
    }
}

// The operators that hold each component's value: the parameter itself for a scalar.
std::vector<Operator*> componentsOf(Operator* parameter, ParamKind kind) {
    // A vector's components are the parameter operator's own parameters. The loop also stops at
    // the number the operator has, so the list can be shorter than the kind's component count.
    const int n = componentCount(kind);
    if (n == 1) return {parameter};
    std::vector<Operator*> components;
    for (int i = 0; i < n && i < parameter->parameterCount(); ++i)
        components.push_back(parameter->parameter(i));
    return components;
}

// Integers are widened to double, so one reply type serves both; an operator of another class
// reads as 0.
double valueOf(Operator* component) {
    if (auto* scalar = dynamic_cast<FloatOperator*>(component)) return scalar->getValue();
    if (auto* integer = dynamic_cast<IntOperator*>(component)) return integer->getValue();
    return 0;
}

}  // namespace

// [SECTION] Resolving addresses

LiveValues::LiveValues(Graph& graph, std::span<const uint8_t> stream,
                       std::vector<std::string> names)
    : graph_(graph), model_(authoring::readStreamModel(stream)), names_(std::move(names)) {
    // names_ is indexed by item number, and items start at 1, so slot 0 belongs to no node. The
    // resize gives nodes without a name an empty one and drops surplus names.
    names_.resize(model_.main.nodes.size() + 1);
    // As the editor's live edits leave them: a reload sets them from the viewer's settings.
    for (size_t i = 0; i < model_.bindings.size() && i < 8; ++i)
        if (i != 5) settingItems_.push_back(model_.bindings[i].item);
}

// Throws in each case, so callers carry on after it without a return, relying on the condition
// they have just checked.
void LiveValues::fail(const ValueTarget& target, const std::string& why) const {
    throw RemoteError(target.address + ": " + why);
}

// Turns an address's item number, "#N" or node name into an item number from 1 to the node count,
// or -1 when there is no such node.
int32_t LiveValues::itemOf(const SourceAddress& address) const {
    const int32_t count = static_cast<int32_t>(model_.main.nodes.size());
    int32_t item = address.item;
    // A clip's node by number: timeline.#12.start.
    if (item == 0 && address.name.size() > 1 && address.name[0] == '#') {
        item = 0;
        // "#12" is built up as 1, then 12. Testing item against count before each further digit
        // keeps a long number from overflowing: with 50 nodes, "#999" reaches 99 and is refused at
        // the third digit.
        for (char c : address.name.substr(1)) {
            if (c < '0' || c > '9' || item > count) return -1;
            item = item * 10 + (c - '0');
        }
        // "#0" is refused here, because an item of 0 would go on to the search by name below.
        if (item == 0) return -1;
    }
    if (item != 0) return item <= count ? item : -1;
    // The position in names_ is the item number. Of several nodes with the same name, the first is
    // found.
    const auto named = std::find(names_.begin() + 1, names_.end(), address.name);
    return named == names_.end() ? -1 : static_cast<int32_t>(named - names_.begin());
}

ValueTarget LiveValues::resolve(const std::string& address) const {
    return resolve(address, true);
}

// Stops at the field: steps after its name are not looked at, and the target stands for the whole
// parameter. A clip address resolves just as it does in resolve.
ValueTarget LiveValues::fieldOf(const std::string& address) const {
    return resolve(address, false);
}

ValueTarget LiveValues::resolve(const std::string& address, bool steps) const {
    ValueTarget target;
    target.address = address;
    SourceAddress parsed;
    try {
        parsed = authoring::parseAddress(address);
    } catch (const authoring::AddressError& e) {
        // Address errors leave as RemoteError, the type fail throws, so callers have one kind of
        // refusal to handle.
        throw RemoteError(e.what());
    }
    if (parsed.loading) fail(target, "the loading screen's graph is not live while the show plays");
    target.item = itemOf(parsed);
    if (target.item < 0) {
        // An address by number is told the valid range, one by name that the name is unknown.
        const std::string what =
            parsed.item > 0 || parsed.name.starts_with('#')
                ? "the show has items 1 to " + std::to_string(model_.main.nodes.size())
                : "no node is named '" + parsed.name + "'";
        fail(target, what);
    }
    if (parsed.target == SourceAddress::Target::Clip) {
        resolveClip(target, parsed);
    } else {
        resolveField(target, parsed);
        if (steps) resolveSteps(target, parsed);
    }
    return target;
}

void LiveValues::resolveField(ValueTarget& target, const SourceAddress& address) const {
    const authoring::StreamNode& n = node(target.item);
    const auto& fields = n.schema->fields;
    const std::string& name = address.steps[0].key;
    const auto field = std::find_if(fields.begin(), fields.end(),
                                    [&](const FieldSchema& f) { return name == f.name; });
    if (field == fields.end())
        fail(target, std::string(n.schema->name) + " has no field '" + name + "'");
    // The schema's fields and the node's fields run in parallel, so this one index serves both.
    target.field = static_cast<size_t>(field - fields.begin());
    // Only parameters pass. The later std::get<StreamParameter> on this field depends on it.
    if (field->kind != FieldKind::Parameter)
        fail(target, name + " is read when the show loads: change it in the source");
    target.kind = field->param;
    // The count is how many numbers a set must bring: all components here, until resolveSteps
    // narrows the target.
    target.count = componentCount(target.kind);
}

// Walks the steps after the field name, with s at the next one unread. For
// position[1].keys[2].value, step 1 gives component 1, step 2 is "keys", step 3 gives key 2 and
// step 4 the part; s is 2 there, and s + 3 equals the five steps.
void LiveValues::resolveSteps(ValueTarget& target, const SourceAddress& address) const {
    const authoring::StreamNode& n = node(target.item);
    const std::string& name = address.steps[0].key;
    const int components = componentCount(target.kind);
    const auto& steps = address.steps;
    size_t s = 1;
    if (s < steps.size() && steps[s].index >= 0) {
        if (components == 1) fail(target, name + " is one value, not a list");
        if (steps[s].index >= components)
            fail(target, name + " has components 0 to " + std::to_string(components - 1));
        target.component = steps[s].index;
        target.count = 1;
        ++s;
    }
    // The whole field or one component is meant, whatever its mode; whether it can be set is
    // decided in setNumbers.
    if (s == steps.size()) return;
    // Into a curve: .before, .after or .keys[K].PART.
    const StreamParameter& p = std::get<StreamParameter>(n.fields[target.field].value);
    if (p.mode != kAnimated) fail(target, name + " is not a curve here");
    if (components > 1 && target.component < 0)
        fail(target, name + " is animated per component: give " + name + "[I] first");
    // A scalar keeps component -1, and its only curve is at index 0. The setters and get use the
    // same max.
    const size_t curve = static_cast<size_t>(std::max(target.component, 0));
    const std::string& step = steps[s].key;
    target.count = 1;
    if ((step == "before" || step == "after") && s + 1 == steps.size()) {
        target.part = step == "before" ? Part::Before : Part::After;
        // A count of 0 means the target takes a name instead of numbers.
        target.count = 0;
        return;
    }
    if (step != "keys" || s + 3 != steps.size() || steps[s + 1].index < 0 ||
        steps[s + 2].key.empty())
        fail(target, "a curve's live values are before, after and keys[K]." + partList(kKeyParts));
    target.key = steps[s + 1].index;
    const size_t keys = p.curves[curve].keys.size();
    if (static_cast<size_t>(target.key) >= keys)
        fail(target, "the curve has keys 0 to " + std::to_string(keys - 1));
    const std::optional<Part> part = partNamed(kKeyParts, steps[s + 2].key);
    if (!part) fail(target, "a key's parts are " + partList(kKeyParts));
    target.part = *part;
    if (isNamePart(target.part)) target.count = 0;
}

// Clips of one node are numbered across all tracks, by track and then by place within it. With one
// clip on track 0 and two on track 2, index 1 is the first of those on track 2.
void LiveValues::resolveClip(ValueTarget& target, const SourceAddress& address) const {
    target.clip = true;
    std::vector<std::pair<size_t, size_t>> clips;
    for (size_t t = 0; t < model_.tracks.size(); ++t)
        for (size_t c = 0; c < model_.tracks[t].size(); ++c)
            if (model_.tracks[t][c].item == target.item) clips.emplace_back(t, c);
    if (clips.empty()) fail(target, "no clip shows " + address.name);
    // The index may be left out only when the node has a single clip; value_or then picks clip 0.
    if (!address.clip && clips.size() > 1)
        fail(target, address.name + " has " + std::to_string(clips.size()) +
                         " clips: give timeline." + address.name + "[I]");
    const size_t index = static_cast<size_t>(address.clip.value_or(0));
    if (index >= clips.size())
        fail(target, address.name + " has clips 0 to " + std::to_string(clips.size() - 1));
    std::tie(target.track, target.clipIndex) = clips[index];
    const std::optional<Part> part =
        address.steps.size() == 1 ? partNamed(kClipParts, address.steps[0].key) : std::nullopt;
    if (!part) fail(target, "a clip's values are " + partList(kClipParts));
    target.part = *part;
}

// [SECTION] Setting

const StreamParameter& LiveValues::parameter(const ValueTarget& target) const {
    return std::get<StreamParameter>(node(target.item).fields[target.field].value);
}

StreamParameter& LiveValues::parameterAt(const ValueTarget& target) {
    // Items count from 1, nodes from 0.
    auto& n = model_.main.nodes[static_cast<size_t>(target.item - 1)];
    return std::get<StreamParameter>(n.fields[target.field].value);
}

// The range a single number may take. There is none for clips, for several components at once, for
// key parts other than the value, or when either documented bound is not finite.
std::optional<std::pair<double, double>> LiveValues::limits(const ValueTarget& target) const {
    if (target.clip || target.count != 1) return std::nullopt;
    if (target.part != Part::Whole && target.part != Part::Value) return std::nullopt;
    if (target.kind == ParamKind::Color) return std::pair(0.0, 255.0);
    const FieldDoc& doc = node(target.item).schema->fields[target.field].doc;
    if (!std::isfinite(doc.min) || !std::isfinite(doc.max)) return std::nullopt;
    return std::pair(doc.min, doc.max);
}

// The number as the stream stores it at target: fixed-point steps, an integer or a colour
// byte. Refused as the compiler and `set` refuse it.
int32_t LiveValues::stored(const ValueTarget& target, double value) const {
    const auto refuse = [&](const std::string& why) {
        fail(target, numberText(value) + " " + why);
    };
    if (!std::isfinite(value)) fail(target, "takes finite numbers");
    // A constant is kept in its kind's own form. A key's value goes to fixed point even for
    // colours and integers, so it skips the whole-number checks.
    const bool constant = !target.clip && target.part == Part::Whole;
    if (constant && target.kind == ParamKind::Color) {
        if (value != std::floor(value) || value < 0 || value > 255)
            refuse("is no colour byte (0-255)");
        return static_cast<int32_t>(value);
    }
    if (constant || target.part == Part::Value) {
        const FieldSchema& f = node(target.item).schema->fields[target.field];
        // The documented range binds constants and key values alike; tension, times and clip
        // numbers are not measured against it.
        if (f.doc.min != -kUnlimited || f.doc.max != kUnlimited)
            if (value < f.doc.min || value > f.doc.max)
                refuse("is outside " + std::string(f.name) + "'s range " + rangeText(f));
    }
    // Returns before the fixed-point step, so an integer constant such as 100000 is accepted
    // although a curve could not hold it. The bounds are tested before the cast, which is
    // undefined for a double outside int32_t.
    if (constant && isIntegerKind(target.kind)) {
        if (value != std::floor(value)) refuse("is no integer");
        if (value < std::numeric_limits<int32_t>::min() ||
            value > std::numeric_limits<int32_t>::max())
            refuse("is outside the integers of a stream");
        return static_cast<int32_t>(value);
    }
    const std::optional<int32_t> steps = fixedSteps(value);
    if (!steps) refuse("is outside -8192 ... 8191.999, the range of the stream's fixed point");
    // Key times must rise strictly, compared in steps after rounding: with the previous key at 1
    // (1024 steps), 1.0004 also rounds to 1024 and is refused.
    if (target.part == Part::Time) {
        const auto& keys =
            parameter(target).curves[static_cast<size_t>(std::max(target.component, 0))].keys;
        const auto k = static_cast<size_t>(target.key);
        if (k > 0 && *steps <= keys[k - 1].time)
            refuse("is not after the previous key's time " + numberText(keys[k - 1].time / 1024.0));
        if (k + 1 < keys.size() && *steps >= keys[k + 1].time)
            refuse("is not before the next key's time " + numberText(keys[k + 1].time / 1024.0));
    }
    return *steps;
}

// Runs the conversion only for its refusals and changes nothing. Whether the field's mode allows a
// set is not tested here.
void LiveValues::checkNumber(const ValueTarget& target, double value) const {
    stored(target, value);
}

// Converts and checks the numbers on a copy of the clip or parameter; setClip or apply then makes
// the change.
void LiveValues::setNumbers(const ValueTarget& target, std::span<const double> numbers) {
    if (target.takesName()) fail(target, "takes a name, not a number");
    if (static_cast<int>(numbers.size()) != target.count)
        fail(target, "takes " + std::to_string(target.count) +
                         (target.count == 1 ? " number" : " numbers"));
    if (target.clip) {
        ClipRecord after = model_.tracks[target.track][target.clipIndex];
        clipNumber(after, target.part) = stored(target, numbers[0]);
        setClip(target, after);
        return;
    }
    StreamParameter after = parameter(target);
    // One component of an animated vector can be replaced by a held number; an animated field as a
    // whole cannot.
    if (target.part == Part::Whole && after.mode == kAnimated && target.component >= 0) {
        holdComponent(target, after, numbers[0]);
    } else if (target.part == Part::Whole) {
        if (after.mode == kAnimated)
            fail(target,
                 "follows a curve: set its keys (.keys[K].value), or change it in the source");
        if (after.mode != kConstant) fail(target, "follows a link: change it in the source");
        for (size_t i = 0; i < numbers.size(); ++i) {
            // With a component in the address there is one number and it goes there; otherwise
            // number i goes to component i.
            const size_t c = target.component >= 0 ? static_cast<size_t>(target.component) : i;
            after.constant[c] = stored(target, numbers[i]);
        }
    } else {
        auto& curve = after.curves[static_cast<size_t>(std::max(target.component, 0))];
        keyNumber(curve.keys[static_cast<size_t>(target.key)], target.part) =
            stored(target, numbers[0]);
    }
    apply(target, after);
}

// A number among a vector's curves is a curve that holds it, as the compiler writes one. Were
// every component then a number, the source would hold a constant: a change of mode.
void LiveValues::holdComponent(const ValueTarget& target, StreamParameter& after,
                               double value) const {
    const auto c = static_cast<size_t>(target.component);
    // The component being set is skipped by comparing addresses, as its old curve is about to go.
    // With curves moving, held, held, component 1 can be set because component 0 still moves, but
    // component 0 cannot.
    const bool othersHold = std::ranges::all_of(after.curves, [&](const CurveRecord& curve) {
        return &curve == &after.curves[c] || isHeld(curve);
    });
    if (othersHold)
        fail(target,
             "every other component holds a number: the field would become a constant; "
             "change it in the source");
    const int32_t v = stored(target, value);
    // Curves hold fixed point for whole-number kinds too, so v must survive the factor of 1024
    // below: 8191 gives 8387584 steps, within the limit of 8388607.
    if (integral(target.kind) && (v < -8192 || v > 8191))
        fail(target, std::to_string(v) + " is outside -8192 ... 8191, what a curve holds");
    CurveRecord held;
    held.keys.resize(1);
    // stored returned a plain whole number for these kinds, but steps already for the others, so
    // only the former are scaled.
    held.keys[0].value = integral(target.kind) ? v * 1024 : v;
    after.curves[c] = held;
}

void LiveValues::setName(const ValueTarget& target, const std::string& name) {
    if (!target.takesName()) fail(target, "takes numbers, not a name");
    StreamParameter after = parameter(target);
    auto& curve = after.curves[static_cast<size_t>(std::max(target.component, 0))];
    if (target.part == Part::Before || target.part == Part::After) {
        // The index in the name table is what the record stores, and get uses it to look the name
        // up again.
        const std::optional<int> mapper = authoring::indexOfName(authoring::kMapperNames, name);
        if (!mapper)
            fail(target, "'" + name + "' is none of constant, cycle, cycleWithOffset, oscillate");
        (target.part == Part::Before ? curve.before : curve.after) = *mapper;
    } else {
        const std::optional<int> type =
            authoring::indexOfName(authoring::kInterpolationNames, name);
        if (!type) fail(target, "'" + name + "' is none of linear, smooth, step, eased");
        CurveKeyRecord& key = curve.keys[static_cast<size_t>(target.key)];
        // "type" sets both sides of the key, "in" and "out" only their own.
        if (target.part != Part::Out) key.inType = static_cast<uint8_t>(*type);
        if (target.part != Part::In) key.outType = static_cast<uint8_t>(*type);
    }
    apply(target, after);
}

// Replaces the whole value, mode and curves included. The record must already be in stored form,
// as its numbers do not pass through stored. The cast assigns only the base part, leaving whatever
// else StreamParameter holds.
void LiveValues::setRecord(const ValueTarget& target, const ParameterValueRecord& after) {
    StreamParameter record = parameter(target);
    static_cast<ParameterValueRecord&>(record) = after;
    apply(target, record);
}

void LiveValues::setClip(const ValueTarget& target, const ClipRecord& after) {
    // Compared in stored steps, so times that differ by less than a step can count as equal.
    if (after.start == after.end) fail(target, "a clip that ends where it starts never shows");
    ClipRecord& clip = model_.tracks[target.track][target.clipIndex];
    // The graph comes first: if this throws, model_ still describes what is playing. The four
    // members are then copied singly, which leaves the clip's item alone.
    authoring::retimeClip(graph_, {target.track, target.clipIndex, after});
    clip.start = after.start;
    clip.end = after.end;
    clip.offset = after.offset;
    clip.scale = after.scale;
}

// The last step of each parameter change, whether from numbers, a name or a record.
void LiveValues::apply(const ValueTarget& target, const StreamParameter& after) {
    if (std::ranges::count(settingItems_, target.item) > 0)
        fail(target, "is set from the display settings when the show loads");
    // Refers into model_, so it is the old value only until the assignment at the end.
    const StreamParameter& before = parameter(target);
    // An empty string means the graph took the change; otherwise it is the reason for the refusal,
    // and model_ stays untouched.
    if (const std::string why =
            authoring::applyParameter(graph_, target.item, target.field, before, after);
        !why.empty())
        fail(target, std::string(node(target.item).schema->fields[target.field].name) + " " + why +
                         ": change it in the source");
    parameterAt(target) = after;
}

// Gives null where resolve would throw: for an item or field out of range, or a field that is no
// parameter.
const StreamParameter* LiveValues::held(int32_t item, size_t field) const {
    if (item < 1 || item > static_cast<int32_t>(model_.main.nodes.size())) return nullptr;
    const auto& fields = node(item).fields;
    return field < fields.size() ? std::get_if<StreamParameter>(&fields[field].value) : nullptr;
}

// Updates model_ alone, without touching the graph or checking the value. Without it, the next set
// would start from an outdated record and undo the other change.
void LiveValues::heldElsewhere(int32_t item, size_t field, const ParameterValueRecord& value) {
    if (!held(item, field)) return;
    auto& fields = model_.main.nodes[static_cast<size_t>(item - 1)].fields;
    static_cast<ParameterValueRecord&>(std::get<StreamParameter>(fields[field].value)) = value;
}

// The clip counterpart of heldElsewhere; a track or clip that model_ does not have is ignored.
void LiveValues::retimedElsewhere(const authoring::LiveClipChange& change) {
    if (change.track >= model_.tracks.size() || change.clip >= model_.tracks[change.track].size())
        return;
    ClipRecord& clip = model_.tracks[change.track][change.clip];
    clip.start = change.after.start;
    clip.end = change.after.end;
    clip.offset = change.after.offset;
    clip.scale = change.after.scale;
}

// [SECTION] Reading

ValueReply LiveValues::get(const ValueTarget& target) const {
    ValueReply reply;
    if (target.clip) {
        // A copy, because clipNumber needs a record it could write to. Dividing by 1024 undoes
        // fixedSteps: 1536 reads as 1.5.
        ClipRecord clip = model_.tracks[target.track][target.clipIndex];
        reply.numbers.push_back(clipNumber(clip, target.part) / 1024.0);
        return reply;
    }
    if (target.part != Part::Whole) {
        const StreamParameter& p = parameter(target);
        const CurveRecord& curve = p.curves[static_cast<size_t>(std::max(target.component, 0))];
        if (target.part == Part::Before || target.part == Part::After) {
            reply.name = authoring::kMapperNames[static_cast<size_t>(
                target.part == Part::Before ? curve.before : curve.after)];
            return reply;
        }
        CurveKeyRecord key = curve.keys[static_cast<size_t>(target.key)];
        if (isNamePart(target.part)) {
            // "type" answers with the incoming side, even when the two sides differ.
            reply.name =
                authoring::kInterpolationNames[target.part == Part::Out ? key.outType : key.inType];
            return reply;
        }
        reply.numbers.push_back(keyNumber(key, target.part) / 1024.0);
        return reply;
    }
    // Whole values are asked of the loaded operators rather than model_, so fields that follow a
    // curve or a link can be read as well, though setNumbers refuses to set them whole.
    Operator* n = graph_.item(target.item);
    const ClassSchema& schema = *node(target.item).schema;
    Operator* held = n ? authoring::parameterOf(*n, schema, target.field) : nullptr;
    if (!held) fail(target, "is not held by the loaded node");
    const std::vector<Operator*> components = componentsOf(held, target.kind);
    reply.integers = integral(target.kind);
    // Keeps the one component asked for, or all of them when the address names none.
    for (size_t i = 0; i < components.size(); ++i)
        if (target.component < 0 || static_cast<int>(i) == target.component)
            reply.numbers.push_back(valueOf(components[i]));
    return reply;
}

}  // namespace qf::remote
