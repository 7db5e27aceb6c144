/*
 * Resolves an address to a place in the parsed source. The constructor walks the node lists of
 * both graphs once into numbered items; locate then finds the owning map, a node by number or name
 * or a clip of the timeline, looks up the first key in it and takes the remaining steps one by one
 * into the value. The location carries along the first alias passed on the way, so that an edit
 * can tell shared text from the place's own. When the last key is left out, it says instead where
 * the key would go and what its default is. Failures throw SourceError at a position in the
 * source.
 */
#include "source_locator.h"

#include <algorithm>
#include <array>

#include "show_source.h"
#include "show_vocabulary.h"

namespace qf::authoring {

namespace {

using Kind = SourceNode::Kind;

// The keys a clip address may start with; start checks against this list and prints it in its
// message.
constexpr std::array<std::string_view, 5> kClipKeys = {"node", "start", "end", "offset", "scale"};

// The separator goes in only once the list holds something, so "a" and "b" give "a, b".
std::string joined(auto names) {
    std::string list;
    for (const auto& name : names) list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

// What a key inside a value is when the source leaves it out.
std::string keyDefault(const SourceTree& tree, int map, const std::string& key) {
    // The key's name alone picks the default, whatever kind of map it is in; only in and out also
    // look at the map.
    if (key == "tension" || key == "continuity" || key == "bias" || key == "offset") return "0";
    if (key == "scale") return "1";
    if (key == "before" || key == "after") return "constant";
    // in and out fall back on the type of the same key: with type: step written there, a left-out
    // in is "step". A map of -1 stands for a short key [time, value], which has no place for a
    // type, so the answer is "linear".
    if (key == "in" || key == "out") {
        const int type = map >= 0 ? tree.mapValue(map, "type") : -1;
        return type >= 0 ? std::string(tree.text(tree.resolved(type))) : "linear";
    }
    if (key == "type") return "linear";
    // An empty text tells the caller that no default is known for this key.
    return {};
}

}  // namespace

// Keeps a reference to the tree, not a copy, so the tree must outlive the locator. The item lists
// hold ids into that tree and are built only here.
SourceLocator::SourceLocator(const SourceTree& tree, std::string file)
    : tree_(tree), file_(std::move(file)) {
    // A source without this list gives -1, which collect takes as nothing to do.
    collect(tree.mapValue(tree.root(), "nodes"), -1, main_);
    const int loading = tree.mapValue(tree.root(), "loading");
    // mapValue uses the id it gets as an index, so a missing loading map must not be passed on to
    // it.
    if (loading >= 0) collect(tree.mapValue(loading, "nodes"), -1, loading_);
}

// Takes an offset into the tree's text and turns it into the line and column the error reports.
void SourceLocator::fail(size_t offset, const std::string& message) const {
    const SourcePosition at = tree_.position(offset);
    throw SourceError(file_, at.line, at.column, message);
}

// Every entry of a list of nodes is an item, and so are their children, in pre-order; entries
// that follow their parent (childrenFollow) are in the same list, so the order is the same.
void SourceLocator::collect(int list, int through, std::vector<SourceItem>& out) const {
    if (list < 0) return;
    // The outermost alias is the one kept: once through is set, aliases further in do not replace
    // it.
    if (tree_.node(list).kind == Kind::Alias && through < 0) through = list;
    list = tree_.resolved(list);
    if (tree_.node(list).kind != Kind::Sequence) return;
    for (const int entry : tree_.node(list).children) {
        SourceItem item;
        // Numbers continue over the whole graph, since out is shared by all levels of the
        // recursion. An entry that is no map still takes a number, with an empty name and class.
        item.item = static_cast<int32_t>(out.size()) + 1;
        item.written = entry;
        item.node = tree_.resolved(entry);
        // An entry that resolves to itself is written in place and inherits through; otherwise the
        // entry is the alias. If a node with one child is followed by an alias of it, the items
        // are 1, 2 and then 3, 4, and the last two both carry that alias.
        item.through = through >= 0 || entry == item.node ? through : entry;
        for (auto [key, field] : {std::pair{kNameKey, &item.name}, {kClassKey, &item.className}}) {
            const int value = tree_.mapValue(item.node, key);
            if (value >= 0 && tree_.node(tree_.resolved(value)).kind == Kind::Scalar)
                *field = tree_.node(tree_.resolved(value)).scalar;
        }
        const int children = tree_.mapValue(item.node, kChildrenKey);
        const int childThrough = item.through;
        // The parent goes in before its children are collected: this is what makes the order
        // pre-order and gives the first child the next number.
        out.push_back(std::move(item));
        collect(children, childThrough, out);
    }
}

const SourceItem& SourceLocator::findItem(const SourceAddress& address) const {
    const std::vector<SourceItem>& list = items(address.loading);
    const int graph = address.loading ? tree_.mapValue(tree_.root(), "loading") : tree_.root();
    const int nodes = graph >= 0 ? tree_.mapValue(graph, "nodes") : -1;
    // Errors point at the graph's node list, or at the start of the text when there is none.
    const size_t where = nodes >= 0 ? tree_.node(nodes).begin : 0;
    const char* graphName = address.loading ? "the loading-screen graph" : "the show";
    if (address.item > 0) {
        if (address.item > static_cast<int32_t>(list.size()))
            fail(where, "there is no item " + std::to_string(address.item) + ": " + graphName +
                            " has " + std::to_string(list.size()));
        return list[size_t(address.item - 1)];
    }
    // When several nodes share a name, the first in item order is taken; the others can be reached
    // by number.
    const auto named = std::find_if(list.begin(), list.end(),
                                    [&](const SourceItem& i) { return i.name == address.name; });
    if (named == list.end()) fail(where, "no node is named '" + address.name + "' in " + graphName);
    return *named;
}

// The clip's map, counting the node's clips over all tracks in order.
int SourceLocator::findClip(const SourceAddress& address, int& through) const {
    const int timeline = tree_.mapValue(tree_.root(), "timeline");
    std::vector<std::pair<int, int>> clips;  // map, alias passed
    if (timeline >= 0 && tree_.node(tree_.resolved(timeline)).kind == Kind::Sequence) {
        const int viaTimeline = tree_.node(timeline).kind == Kind::Alias ? timeline : -1;
        // Clips are counted across tracks: with clips of A and B on the first track and one of A
        // on the second, A[1] is the clip on the second. The alias noted is the outermost of
        // timeline, track and clip.
        for (const int track : tree_.node(tree_.resolved(timeline)).children) {
            const int viaTrack = viaTimeline >= 0                 ? viaTimeline
                                 : track != tree_.resolved(track) ? track
                                                                  : -1;
            if (tree_.node(tree_.resolved(track)).kind != Kind::Sequence) continue;
            for (const int clip : tree_.node(tree_.resolved(track)).children) {
                const int node = tree_.mapValue(clip, "node");
                if (node < 0 || tree_.node(tree_.resolved(node)).scalar != address.name) continue;
                const int via = viaTrack >= 0 ? viaTrack : clip != tree_.resolved(clip) ? clip : -1;
                clips.emplace_back(tree_.resolved(clip), via);
            }
        }
    }
    const size_t where = timeline >= 0 ? tree_.node(timeline).begin : 0;
    const std::string count = std::to_string(clips.size());
    if (clips.empty()) fail(where, "no clip of the timeline shows '" + address.name + "'");
    // Without an index the name must have exactly one clip, so that the choice is not made
    // silently.
    if (!address.clip && clips.size() > 1)
        fail(where, "'" + address.name + "' has " + count + " clips: say which, as timeline." +
                        address.name + "[0] to [" + std::to_string(clips.size() - 1) + "]");
    // A negative index becomes a very large size_t and fails the range check below.
    const size_t index = size_t(address.clip.value_or(0));
    if (index >= clips.size())
        fail(where, "'" + address.name + "' has " + count + " clip" +
                        (clips.size() == 1 ? "" : "s") + ", counted from 0");
    through = clips[index].second;
    return clips[index].first;
}

// The node's or clip's map and the value under the address's first key.
SourceLocation SourceLocator::start(const SourceAddress& address) const {
    SourceLocation at;
    // The address must have at least one step.
    const std::string& key = address.steps.front().key;
    if (address.target == SourceAddress::Target::Clip) {
        at.owner = findClip(address, at.through);
        if (std::find(kClipKeys.begin(), kClipKeys.end(), key) == kClipKeys.end())
            fail(tree_.node(at.owner).begin,
                 "a clip has no key '" + key + "' (its keys: " + joined(kClipKeys) + ")");
        at.defaultText = keyDefault(tree_, at.owner, key);
    } else {
        const SourceItem& item = findItem(address);
        at.owner = item.node;
        at.through = item.through;
        at.schema = findClassByName(item.className);
        if (!at.schema) fail(tree_.node(item.node).begin, "unknown class '" + item.className + "'");
        for (const FieldSchema& f : at.schema->fields)
            if (key == f.name) at.field = &f;
        if (!at.field) {
            std::vector<std::string_view> names;
            for (const FieldSchema& f : at.schema->fields) names.push_back(f.name);
            fail(tree_.node(item.node).begin,
                 std::string(at.schema->name) + " has no field '" + key + "'" +
                     (names.empty() ? " (it has none)" : " (its fields: " + joined(names) + ")"));
        }
        at.defaultText = fieldDefault(*at.schema, *at.field);
    }
    // The value is kept as written, possibly an alias; step notes and follows it. When it is
    // missing, map and key say where it would be added.
    at.node = tree_.mapValue(at.owner, key);
    if (at.node < 0) {
        at.map = at.owner;
        at.key = key;
    }
    return at;
}

// One step into the value: a list's item or a map's key.
void SourceLocator::step(SourceLocation& at, const AddressStep& step, bool last) const {
    const std::string what =
        step.key.empty() ? "[" + std::to_string(step.index) + "]" : "." + step.key;
    // Only a first key that is left out brings node below 0 here: a missing key further in fails
    // unless it is the last step.
    if (at.node < 0)
        fail(tree_.node(at.map).begin, "there is no " + at.key + " here to go into with " + what);
    if (tree_.node(at.node).kind == Kind::Alias && at.through < 0) at.through = at.node;
    const int value = tree_.resolved(at.node);
    const SourceNode& n = tree_.node(value);
    const size_t where = n.begin;
    // The default found so far belonged to the outer value and would be wrong for the part now
    // entered.
    at.defaultText.clear();
    if (step.key.empty()) {
        if (n.kind != Kind::Sequence) fail(where, "expected a list here to take " + what);
        // The cast also sends a negative index into this failure.
        if (size_t(step.index) >= n.children.size())
            fail(where,
                 "this list has " + std::to_string(n.children.size()) + " items, counted from 0");
        at.node = n.children[size_t(step.index)];
        return;
    }
    if (n.kind == Kind::Map) {
        at.node = tree_.mapValue(value, step.key);
        if (at.node >= 0) return;
        if (!last) fail(where, "this map has no '" + step.key + "' to go into");
        at.map = value;
        at.key = step.key;
        at.defaultText = keyDefault(tree_, value, step.key);
        return;
    }
    // A short curve key: [time, value] in a curve's list of keys.
    const int keys = n.parent >= 0 ? tree_.keyOf(n.parent) : -1;
    // A two-item list counts as a short key only when the list around it is the value under
    // "keys"; any other pair takes an index, not a name.
    if (n.kind == Kind::Sequence && n.children.size() == 2 && keys >= 0 &&
        tree_.node(keys).scalar == "keys") {
        if (step.key == "time" || step.key == "value") {
            at.node = n.children[step.key == "time" ? 0 : 1];
            return;
        }
        if (!last) fail(where, "this key has no '" + step.key + "' to go into");
        // A short key has no room for another key, so shortKey is set instead of map, and the edit
        // has to rewrite the whole pair.
        at.node = -1;
        at.shortKey = value;
        at.key = step.key;
        at.defaultText = keyDefault(tree_, -1, step.key);
        return;
    }
    fail(where, "expected a map here to take " + what);
}

SourceLocation SourceLocator::locate(const SourceAddress& address) const {
    SourceLocation at = start(address);
    // start has used the first step already. Only the final step may name a key that is left out.
    for (size_t i = 1; i < address.steps.size(); ++i)
        step(at, address.steps[i], i + 1 == address.steps.size());
    return at;
}

}  // namespace qf::authoring
