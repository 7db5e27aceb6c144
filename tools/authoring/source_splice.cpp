/*
 * Plans the change of one value as a splice of the source text, and checks the result on the
 * parsed trees. planSplice refuses text that an alias repeats, then picks one of three edits:
 * replace a written value, add a key to a map, or rewrite a short curve key as a map. Beside the
 * splice the plan records what the new tree must look like, and onlyPlannedChange walks the trees
 * before and after side by side to compare them with it. The offsets and ids in a plan belong to
 * the tree it was made from.
 */
#include "source_splice.h"

#include <algorithm>
#include <optional>

#include "show_source.h"
#include "show_vocabulary.h"

namespace qf::authoring {

namespace {

using Kind = SourceNode::Kind;

// Strips blanks only. Line breaks stay, so that checkValueText can refuse them.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string where(const SourceTree& tree, int id) {
    const SourcePosition at = tree.position(tree.node(id).begin);
    return std::to_string(at.line) + ":" + std::to_string(at.column);
}

// Refuses an edit of text that an alias elsewhere repeats: the edit would change it there too.
void refuseSharedText(const SourceTree& tree, const SourceLocation& at, int target,
                      const SourceLocator& source) {
    // The owner or value was reached through an alias, so the text found is the anchor's and an
    // edit would show up in each of its uses.
    if (at.through >= 0) {
        const SourceNode& alias = tree.node(at.through);
        source.fail(tree.node(target).begin,
                    "this value is reached through the alias *" + alias.scalar + " at " +
                        where(tree, at.through) +
                        ", so its text is the anchor's, shared with "
                        "every alias of it; edit it at the anchor, or give this place a copy of "
                        "its own");
    }
    // Replacing a value or short key removes the anchors inside it, which would leave aliases
    // elsewhere without their target, so those are looked for too. Adding a key to a map leaves
    // its contents standing, and only anchors on the map or around it matter.
    const bool inside = target == at.node || target == at.shortKey;
    const int anchored = tree.sharedText(target, inside);
    if (anchored < 0) return;
    const SourceNode& a = tree.node(anchored);
    source.fail(tree.node(target).begin,
                "this text is shared: the anchor &" + a.anchor + " at " + where(tree, anchored) +
                    " is repeated by the alias at " + where(tree, a.aliases.front()) +
                    ", which an edit here would change too");
}

PlannedSplice replaceValue(const SourceTree& tree, int id, const std::string& value) {
    const SourceNode& n = tree.node(id);
    PlannedSplice plan;
    plan.replaced = id;
    plan.expected = value;
    // An anchor no alias uses stays (one that is used is refused before).
    size_t from = tree.afterAnchor(id);
    std::string text = value;
    const int key = tree.keyOf(id);
    // An empty value lies right after its key's colon. With nothing behind the colon, "start:"
    // gets " 5"; with a blank there, the 5 goes after it.
    if (key >= 0 && n.begin == n.end) {
        // An empty value: after "key:", with the one blank there or a new one.
        from = n.begin;
        if (from < tree.source().size() && tree.source()[from] == ' ')
            ++from;
        else
            text = " " + value;
    } else if (key >= 0 && tree.position(from).line != tree.position(tree.node(key).begin).line) {
        // A block list or map below its key: the flow value takes its place on the key's line.
        from = tree.afterColon(key);
        // The removed text starts right after the colon and so takes in the line break and
        // indentation, and the new value ends up beside its key.
        text = " " + value;
    }
    // Stepping over the blank can put from past the end of an empty value; the max keeps the
    // removed length at 0 instead of letting it wrap around.
    plan.splice = {from, tree.source().substr(from, std::max(n.end, from) - from), text};
    return plan;
}

// The entry a new key goes before: after the last one that is not the node's children.
size_t insertionEntry(const SourceTree& tree, const SourceNode& map) {
    // Entries are key-value pairs, so entry e has its key at 2e - 2 and its value at 2e - 1. For
    // class, name, children the result is 2, which puts the new key between name and children. A
    // map with only children gives 1, after it.
    for (size_t entry = map.children.size() / 2; entry > 0; --entry) {
        const SourceNode& key = tree.node(map.children[2 * entry - 2]);
        if (key.scalar != kChildrenKey) return entry;
    }
    return map.children.size() / 2;
}

PlannedSplice insertKey(const SourceTree& tree, int mapId, const std::string& key,
                        const std::string& value) {
    const SourceNode& map = tree.node(mapId);
    const std::string& text = tree.source();
    PlannedSplice plan;
    plan.intoMap = mapId;
    plan.key = key;
    plan.expected = value;
    const std::string entry = key + ": " + value;
    size_t k = insertionEntry(tree, map);
    if (map.flow) {
        // An empty flow map has no entry to follow, so the new one goes right behind the brace: {}
        // becomes {scale: 2}. The brace is searched for because begin may stand on an anchor or
        // tag.
        if (k == 0) {
            size_t open = map.begin;
            while (open < text.size() && text[open] != '{') ++open;
            const bool more = !map.children.empty();
            plan.splice = {open + 1, "", entry + (more ? ", " : "")};
        } else {
            // The text goes directly after the previous value: {node: a, start: 1} with end 3
            // becomes {node: a, start: 1, end: 3}.
            plan.splice = {tree.node(map.children[2 * k - 1]).end, "", ", " + entry};
        }
        plan.entry = k;
        return plan;
    }
    // A block map: a line of its own after the line where the entry before ends.
    if (k == 0) k = map.children.size() / 2;
    plan.entry = k;
    // The first key sets the indentation. The column is 1-based, so one less is the number of
    // spaces.
    const int column = tree.position(tree.node(map.children.front()).begin).column - 1;
    const std::string indent(size_t(column), ' ');
    // Going to the end of the line leaves a comment after the previous value on that value's own
    // line.
    const size_t lineEnd = tree.lineEnd(tree.node(map.children[2 * k - 1]).end);
    const std::string eol = tree.crlf() ? "\r\n" : "\n";
    // The last line has no line break to go behind, so the break comes first and the text again
    // ends without one.
    if (lineEnd >= text.size()) {
        plan.splice = {text.size(), "", eol + indent + entry};
    } else {
        // lineEnd stops at the '\r' of a "\r\n", so two characters are passed there and one
        // otherwise. The new line ends the way this one does.
        const size_t next = lineEnd + (text[lineEnd] == '\r' ? 2 : 1);
        plan.splice = {next, "", indent + entry + (text[lineEnd] == '\r' ? "\r\n" : "\n")};
    }
    return plan;
}

// [time, value] becomes {time: ..., value: ..., key: value}.
PlannedSplice rewriteShortKey(const SourceTree& tree, int id, const std::string& key,
                              const std::string& value) {
    const SourceNode& n = tree.node(id);
    PlannedSplice plan;
    plan.replaced = id;
    // Time and value are copied as written, not reformatted: [0.5, 2] given in: linear becomes
    // {time: 0.5, value: 2, in: linear}. The same text serves as insertion and as expected tree.
    plan.expected = "{time: " + std::string(tree.text(n.children[0])) +
                    ", value: " + std::string(tree.text(n.children[1])) + ", " + key + ": " +
                    value + "}";
    plan.splice = {n.begin, std::string(tree.text(id)), plan.expected};
    return plan;
}

// Compares kinds, scalar contents and children in order. Flow or block style is not compared, so a
// list on one line equals the same list over several.
bool sameTree(const SourceTree& a, int x, const SourceTree& b, int y) {
    const SourceNode& m = a.node(x);
    const SourceNode& n = b.node(y);
    if (m.kind != n.kind || m.scalar != n.scalar || m.children.size() != n.children.size())
        return false;
    for (size_t i = 0; i < m.children.size(); ++i)
        if (!sameTree(a, m.children[i], b, n.children[i])) return false;
    return true;
}

bool kept(const SourceTree& before, int x, const SourceTree& after, int y,
          const PlannedSplice& plan, const SourceTree& expected) {
    // At the replaced node the comparison switches from the old tree to the expected value;
    // nothing below the old node is looked at.
    if (x == plan.replaced) return sameTree(expected, expected.root(), after, y);
    const SourceNode& m = before.node(x);
    const SourceNode& n = after.node(y);
    if (m.kind != n.kind || m.scalar != n.scalar) return false;
    if (x != plan.intoMap) {
        if (m.children.size() != n.children.size()) return false;
        for (size_t i = 0; i < m.children.size(); ++i)
            if (!kept(before, m.children[i], after, n.children[i], plan, expected)) return false;
        return true;
    }
    // The extended map must have grown by exactly one pair, a key and a value.
    if (n.children.size() != m.children.size() + 2) return false;
    const size_t at = 2 * plan.entry;
    const SourceNode& key = after.node(n.children[at]);
    if (key.kind != Kind::Scalar || key.scalar != plan.key ||
        !sameTree(expected, expected.root(), after, n.children[at + 1]))
        return false;
    // Old children from the new pair onwards moved up by two. With entry 2 the new key and value
    // are at 4 and 5, and the old child 4 is compared with the new child 6.
    for (size_t i = 0; i < m.children.size(); ++i) {
        const int other = n.children[i < at ? i : i + 2];
        if (!kept(before, m.children[i], after, other, plan, expected)) return false;
    }
    return true;
}

}  // namespace

// Each test relies on those before it: the first character is read only once the text is known not
// to be empty, and the tree is used only once it has parsed.
void checkValueText(const std::string& value, const SourceLocator& source, size_t at) {
    const std::string text = trimmed(value);
    // fail does not return, so each refusal leaves the function.
    auto refuse = [&](const std::string& why) {
        source.fail(at, "the value '" + value + "' " + why);
    };
    if (text.empty()) refuse("is empty");
    if (text.find_first_of("\r\n") != std::string::npos) refuse("must be one line");
    if (text[0] == '|' || text[0] == '>')
        refuse("is a block scalar; give a text in quotes instead");
    std::optional<SourceTree> tree;
    try {
        tree.emplace(text, "the value");
    } catch (const SourceError& e) {
        refuse("is not YAML (" + e.message() + " at character " + std::to_string(e.column()) + ")");
    }
    const SourceNode& root = tree->node(tree->root());
    // One line can still hold block style: "- 1" is a list and "a: 1" a map, and neither can stand
    // behind a key on its line.
    if ((root.kind == Kind::Sequence || root.kind == Kind::Map) && !root.flow)
        refuse("is no single value; write a list as [1, 2] and a map as {key: value}");
    // The parser stops after the first value, so leftovers show only by its end: in "[1, 2] 3" the
    // list ends at 6 of 8 characters.
    if (root.end != text.size()) refuse("holds more than one value, or a comment");
    // All nodes are checked, since an anchor can sit deep inside, as in [1, &a 2]. The later tree
    // comparison looks at alias names, not their targets, and would not notice a reused anchor
    // name.
    for (int id = 0; id < tree->size(); ++id)
        if (!tree->node(id).anchor.empty() || tree->node(id).kind == Kind::Alias)
            refuse("may not hold anchors or aliases");
}

// The value is trimmed here but not checked; checkValueText has to accept it first. A location
// fills node, shortKey or map, tried in that order, and sharing is refused before any splice is
// built.
PlannedSplice planSplice(const SourceTree& tree, const SourceLocation& at, const std::string& value,
                         const SourceLocator& source) {
    const std::string text = trimmed(value);
    if (at.node >= 0) {
        refuseSharedText(tree, at, at.node, source);
        return replaceValue(tree, at.node, text);
    }
    if (at.shortKey >= 0) {
        refuseSharedText(tree, at, at.shortKey, source);
        return rewriteShortKey(tree, at.shortKey, at.key, text);
    }
    refuseSharedText(tree, at, at.map, source);
    return insertKey(tree, at.map, at.key, text);
}

bool onlyPlannedChange(const SourceTree& before, const SourceTree& after,
                       const PlannedSplice& plan) {
    try {
        // For a rewritten short key this is the whole new map, otherwise just the value.
        const SourceTree expected(plan.expected, "the value");
        return kept(before, before.root(), after, after.root(), plan, expected);
    } catch (const SourceError&) {
        // An expected text that does not parse counts as a failed check, not as an error for the
        // caller.
        return false;
    }
}

}  // namespace qf::authoring
