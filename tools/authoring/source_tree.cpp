/*
 * Parses YAML into a flat array of nodes that know where their text lies. The parser's events give
 * each node's kind, start and nesting but not its end, so the builder scans the text again for
 * that: scalars, aliases and nulls first, then lists and maps from the ends of their children. Ids
 * follow the events, so a parent comes before its children and a key before its value. Aliases
 * remain nodes of their own that point to their target, which lets callers tell shared text from
 * text written in place. The lookups work on these ids and give -1 when there is nothing to find.
 */
#include "source_tree.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "show_source.h"

namespace qf::authoring {

namespace {

using Kind = SourceNode::Kind;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isBreak(char c) {
    return c == '\n' || c == '\r';
}
bool isFlowIndicator(char c) {
    return c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
}

// Where the text of a node begins once its anchor and tag are passed.
size_t afterProperties(std::string_view text, size_t at) {
    // Anchor and tag may come in either order: for "&a !t 5" the result is the place of the 5. A
    // line break ends the scan, so properties alone on their line leave the result at that break.
    while (at < text.size() && (text[at] == '&' || text[at] == '!')) {
        while (at < text.size() && !isBlank(text[at]) && !isBreak(text[at])) ++at;
        while (at < text.size() && isBlank(text[at])) ++at;
    }
    return at;
}

// An anchor's or alias's name, after its '&' or '*'.
std::string nameAt(std::string_view text, size_t at) {
    size_t end = at + 1;
    // The name also stops at brackets and commas, so "*a, 2]" gives "a".
    while (end < text.size() && !isBlank(text[end]) && !isBreak(text[end]) &&
           !isFlowIndicator(text[end]))
        ++end;
    return std::string(text.substr(at + 1, end - at - 1));
}

std::string anchorName(std::string_view text, size_t at) {
    // A tag before the anchor is skipped: "!t &a 5" gives "a". With no anchor the name is empty.
    while (at < text.size() && (text[at] == '&' || text[at] == '!')) {
        if (text[at] == '&') return nameAt(text, at);
        while (at < text.size() && !isBlank(text[at]) && !isBreak(text[at])) ++at;
        while (at < text.size() && isBlank(text[at])) ++at;
    }
    return {};
}

size_t quotedEnd(std::string_view text, size_t at) {
    const char quote = text[at];
    for (size_t i = at + 1; i < text.size(); ++i) {
        // In double quotes a backslash takes the next character with it, so \" does not end the
        // text. In single quotes a doubled quote stands for one: 'it''s' ends only after its
        // seventh character.
        if (quote == '"' && text[i] == '\\') {
            ++i;
        } else if (text[i] == quote) {
            if (quote == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    // A quote that is not closed runs to the end of the text.
    return text.size();
}

size_t nextLine(std::string_view text, size_t at) {
    const size_t newline = text.find('\n', at);
    return newline == std::string_view::npos ? text.size() : newline + 1;
}

// A plain scalar ends at a comment, a line break, a ": " and, inside brackets, at a flow
// indicator; trailing blanks are not its own.
size_t plainEnd(std::string_view text, size_t at, bool inFlow) {
    size_t i = at;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isBreak(c)) break;
        // A '#' begins a comment only after a blank; in a#b it is part of the scalar.
        if (c == '#' && i > at && isBlank(text[i - 1])) break;
        if (inFlow && isFlowIndicator(c)) break;
        if (c == ':') {
            // A colon ends the scalar only before a blank, a break or, inside brackets, an
            // indicator, so 12:30 stays whole. The '\n' stands in at the end of the text, where a
            // colon ends the scalar too.
            const char next = i + 1 < text.size() ? text[i + 1] : '\n';
            if (isBlank(next) || isBreak(next) || (inFlow && isFlowIndicator(next))) break;
        }
    }
    while (i > at && isBlank(text[i - 1])) --i;
    return i;
}

// Outside brackets a plain scalar that reaches the end of its line goes on over the lines
// indented more than its parent's entries, up to a blank or comment line.
size_t plainBlockEnd(std::string_view text, size_t at, int parentColumn) {
    // end moves only when a further line is accepted, so a refused line leaves it at the last text
    // that belongs. For "text: one" followed by "two" indented by 2, with the parent at column 0,
    // it ends after "two".
    size_t end = plainEnd(text, at, false);
    while (end < text.size() && isBreak(text[end])) {
        const size_t line = nextLine(text, end);
        size_t first = line;
        while (first < text.size() && text[first] == ' ') ++first;
        if (first >= text.size() || isBreak(text[first]) || text[first] == '#' ||
            static_cast<int>(first - line) <= parentColumn)
            break;
        end = plainEnd(text, first, false);
    }
    return end;
}

// A literal or folded scalar: its header, then the lines indented more than its parent.
size_t blockScalarEnd(std::string_view text, size_t at, int parentColumn) {
    size_t end = at + 1;
    // Passes the indentation and chomping signs, as in |2-, so that a scalar without content still
    // ends after its header.
    while (end < text.size() &&
           (text[end] == '+' || text[end] == '-' || (text[end] >= '0' && text[end] <= '9')))
        ++end;
    int contentColumn = -1;
    for (size_t line = nextLine(text, at); line < text.size(); line = nextLine(text, line)) {
        size_t first = line;
        while (first < text.size() && text[first] == ' ') ++first;
        // A blank line does not move end: between content lines it lies inside the range, after
        // the last one it stays outside.
        if (first >= text.size() || isBreak(text[first])) continue;  // blank lines belong
        const int column = static_cast<int>(first - line);
        // The first line with text sets the indentation; a later line with less of it ends the
        // scalar.
        if (contentColumn < 0) contentColumn = column;
        if (column < contentColumn || column <= parentColumn) break;
        end = first;
        while (end < text.size() && !isBreak(text[end])) ++end;
    }
    return end;
}

bool isNullWord(std::string_view text, size_t at) {
    for (std::string_view word : {"~", "null", "Null", "NULL"}) {
        if (text.substr(at, word.size()) != word) continue;
        // The word must stand alone: "nullable" starts with null but is a text.
        const size_t after = at + word.size();
        if (after >= text.size() || isBlank(text[after]) || isBreak(text[after]) ||
            isFlowIndicator(text[after]))
            return true;
    }
    return false;
}

}  // namespace

// Builds the tree from the parser's events, then finds where each node's text ends.
class TreeBuilder final : public YAML::EventHandler {
public:
    // Writes straight into the tree's node array. The events must all have come before finish is
    // called, as ends depend on later nodes.
    explicit TreeBuilder(SourceTree& tree) : tree_(tree) {}

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        add(Kind::Null, mark, anchor);
        // Remembered until the next node arrives, whose start shows whether this null was written
        // at all.
        pendingNull_ = static_cast<int>(tree_.nodes_.size()) - 1;
    }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        // The alias goes in first and the reference is taken after, because adding a node can move
        // the array.
        const int id = add(Kind::Alias, mark, 0);
        SourceNode& n = tree_.nodes_[size_t(id)];
        n.target = anchors_.at(anchor);
        n.scalar = nameAt(tree_.text_, n.begin);
        // The target lists its aliases, so sharedText can find them without searching the tree.
        tree_.nodes_[size_t(n.target)].aliases.push_back(id);
    }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  const std::string& value) override {
        // This is the content as the parser reads it, without quotes or escapes; the text range
        // still covers what the source writes.
        tree_.nodes_[size_t(add(Kind::Scalar, mark, anchor))].scalar = value;
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value style) override {
        open(Kind::Sequence, mark, anchor, style);
    }
    void OnSequenceEnd() override { open_.pop_back(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value style) override {
        open(Kind::Map, mark, anchor, style);
    }
    void OnMapEnd() override { open_.pop_back(); }

    void finish();

private:
    int add(Kind kind, const YAML::Mark& mark, YAML::anchor_t anchor) {
        auto& nodes = tree_.nodes_;
        // An empty value is reported at the next token: the node after it starts there too.
        if (pendingNull_ >= 0 && nodes[size_t(pendingNull_)].begin == size_t(mark.pos))
            empty_.insert(pendingNull_);
        pendingNull_ = -1;
        const int id = static_cast<int>(nodes.size());
        SourceNode& n = nodes.emplace_back();
        n.kind = kind;
        n.begin = static_cast<size_t>(mark.pos);
        // The innermost list or map still open is the parent. Its children are kept in event
        // order, which in a map alternates keys and values.
        n.parent = open_.empty() ? -1 : open_.back();
        if (n.parent >= 0) nodes[size_t(n.parent)].children.push_back(id);
        // An anchor of 0 means there is none. The node is registered by the parser's number, which
        // later alias events use.
        if (anchor) {
            anchors_[anchor] = id;
            n.anchor = anchorName(tree_.text_, n.begin);
        }
        return id;
    }
    void open(Kind kind, const YAML::Mark& mark, YAML::anchor_t anchor,
              YAML::EmitterStyle::value style) {
        const int id = add(kind, mark, anchor);
        tree_.nodes_[size_t(id)].flow = style == YAML::EmitterStyle::Flow;
        // From here until the matching end event, new nodes become children of this one.
        open_.push_back(id);
    }
    bool inFlow(int id) const {
        // Any flow parent counts, however far up, since brackets around a scalar change where it
        // ends.
        for (int p = tree_.nodes_[size_t(id)].parent; p >= 0; p = tree_.nodes_[size_t(p)].parent)
            if (tree_.nodes_[size_t(p)].flow) return true;
        return false;
    }
    // The column its parent's entries start at: a block scalar's lines are indented further.
    int parentColumn(int id) const {
        const SourceNode& n = tree_.nodes_[size_t(id)];
        // The root has no parent, and with -1 even a line at column 0 counts as indented further.
        if (n.parent < 0) return -1;
        const int key = tree_.keyOf(id);
        const size_t at =
            key >= 0 ? tree_.nodes_[size_t(key)].begin : tree_.nodes_[size_t(n.parent)].begin;
        return tree_.position(at).column - 1;
    }
    void findEnd(int id, bool empty);

    SourceTree& tree_;
    std::vector<int> open_;
    std::map<YAML::anchor_t, int> anchors_;
    int pendingNull_ = -1;
    std::set<int> empty_;  // nulls written as nothing (also found by their text when last)
};

void TreeBuilder::findEnd(int id, bool empty) {
    SourceNode& n = tree_.nodes_[size_t(id)];
    const std::string_view text = tree_.text_;
    // begin may stand on an anchor or tag; the form of the node is judged by the character after
    // them.
    const size_t at = afterProperties(text, n.begin);
    switch (n.kind) {
        case Kind::Scalar:
            // The first character decides the form. Quotes and block headers are tested before
            // plain text, whose end is found differently inside and outside brackets.
            if (at < text.size() && (text[at] == '"' || text[at] == '\''))
                n.end = quotedEnd(text, at);
            else if (at < text.size() && (text[at] == '|' || text[at] == '>'))
                n.end = blockScalarEnd(text, at, parentColumn(id));
            else if (inFlow(id))
                n.end = plainEnd(text, at, true);
            else
                n.end = plainBlockEnd(text, at, parentColumn(id));
            break;
        case Kind::Alias:
            // The '*' and the name.
            n.end = at + 1 + n.scalar.size();
            break;
        case Kind::Null:
            // An empty value's begin is where the next token stands, so a null read there would be
            // the next node's. The empty flag rules that out.
            if (!empty && isNullWord(text, at)) {
                // "~" is one character, the other three words are four.
                n.end = text[at] == '~' ? at + 1 : at + 4;
            } else if (const int key = tree_.keyOf(id); key >= 0) {
                // Nothing after the key's colon: the value is there, empty.
                n.begin = n.end = tree_.afterColon(key);
            } else {
                // An empty list item has no key to go by and gets an empty range at its begin.
                n.end = n.begin;
            }
            break;
        case Kind::Sequence:
        case Kind::Map: {
            // Children have their ends already. An empty list or map is taken to start its search
            // just behind the opening bracket.
            size_t end = n.children.empty() ? at + 1 : tree_.nodes_[size_t(n.children.back())].end;
            if (n.flow) {
                // Past separators and comments to the closing bracket.
                while (end < text.size() && text[end] != ']' && text[end] != '}') {
                    // A comment is passed up to its line break because it may hold a bracket
                    // itself, which would otherwise be taken for the closing one.
                    if (text[end] == '#') end = text.find('\n', end);
                    if (end == std::string_view::npos)
                        end = text.size();
                    else
                        ++end;
                }
                n.end = std::min(end + 1, text.size());
            } else {
                n.end = end;
            }
            break;
        }
    }
}

void TreeBuilder::finish() {
    auto& nodes = tree_.nodes_;
    // A text without any node still gets one, so that the tree has a root to ask about.
    if (nodes.empty()) nodes.emplace_back();
    // Ids follow the text: a map's key comes before its value (an empty value's place is
    // after its key), and children after their parents (whose ends are their last child's).
    for (int id = 0; id < static_cast<int>(nodes.size()); ++id) {
        const SourceNode& n = nodes[size_t(id)];
        if (n.kind == Kind::Sequence || n.kind == Kind::Map) continue;
        findEnd(id, empty_.count(id) > 0);
    }
    // Going backwards does inner lists before outer ones. In [1, [2]] the ids are 0 to 3; the
    // inner list, 2, gets its end before the outer one, 0, goes on from there.
    for (int id = static_cast<int>(nodes.size()) - 1; id >= 0; --id) {
        const SourceNode& n = nodes[size_t(id)];
        if (n.kind == Kind::Sequence || n.kind == Kind::Map) findEnd(id, false);
    }
}

SourceTree::SourceTree(std::string text, const std::string& file) : text_(std::move(text)) {
    // The line starts are needed before the builder finishes, since finding the end of a scalar
    // asks for columns. For "a", a line break and "b" they are 0 and 2.
    lineStarts_.push_back(0);
    for (size_t i = 0; i < text_.size(); ++i)
        if (text_[i] == '\n') lineStarts_.push_back(i + 1);
    std::istringstream in(text_);
    YAML::Parser parser(in);
    TreeBuilder builder(*this);
    try {
        // Reads one document only; what follows it gets no nodes.
        parser.HandleNextDocument(builder);
    } catch (const YAML::Exception& e) {
        // The parser counts lines and columns from 0, SourceError from 1.
        throw SourceError(file, e.mark.line + 1, e.mark.column + 1, e.msg);
    }
    builder.finish();
}

// Gives back -1 unchanged, so a missing value can be passed through. A node that is no alias
// resolves to itself.
int SourceTree::resolved(int id) const {
    while (id >= 0 && nodes_[size_t(id)].kind == Kind::Alias) id = nodes_[size_t(id)].target;
    return id;
}

int SourceTree::mapValue(int map, std::string_view key) const {
    // The map may be given as an alias, but its id must not be negative. The value comes back as
    // written, so a caller can see that it is an alias; -1 means no such key or no map at all.
    map = resolved(map);
    const SourceNode& m = nodes_[size_t(map)];
    if (m.kind != Kind::Map) return -1;
    for (size_t i = 0; i + 1 < m.children.size(); i += 2) {
        const SourceNode& k = nodes_[size_t(resolved(m.children[i]))];
        // Returns at the first match, so of two equal keys the earlier one counts.
        if (k.kind == Kind::Scalar && k.scalar == key) return m.children[i + 1];
    }
    return -1;
}

int SourceTree::keyOf(int id) const {
    const int parent = nodes_[size_t(id)].parent;
    if (parent < 0 || nodes_[size_t(parent)].kind != Kind::Map) return -1;
    const auto& siblings = nodes_[size_t(parent)].children;
    const auto at = std::find(siblings.begin(), siblings.end(), id) - siblings.begin();
    // Values stand at odd places, each right after its key: in {a: 1, b: 2} the 2 is at 3 and its
    // key at 2. A key, a list item or the root gives -1.
    return at % 2 == 1 ? siblings[size_t(at - 1)] : -1;
}

int SourceTree::sharedText(int id, bool inside) const {
    // An alias of the node or of anything around it repeats this text, so the way up to the root
    // is checked first.
    for (int p = id; p >= 0; p = nodes_[size_t(p)].parent)
        if (!nodes_[size_t(p)].aliases.empty()) return p;
    if (!inside) return -1;
    // Ids in a subtree are consecutive: those after id until one ends past it.
    for (size_t i = size_t(id) + 1; i < nodes_.size() && nodes_[i].begin < nodes_[size_t(id)].end;
         ++i) {
        for (const int alias : nodes_[i].aliases) {
            // An alias inside the same value goes along with its anchor: all of [&a 1, *a] can be
            // replaced. Only an alias outside the range makes the anchor shared.
            const size_t at = nodes_[size_t(alias)].begin;
            if (at < nodes_[size_t(id)].begin || at >= nodes_[size_t(id)].end)
                return static_cast<int>(i);
        }
    }
    return -1;
}

SourcePosition SourceTree::position(size_t offset) const {
    const auto line = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - 1;
    return {static_cast<int>(line - lineStarts_.begin()) + 1, static_cast<int>(offset - *line) + 1};
}

size_t SourceTree::offset(SourcePosition at) const {
    // A line outside the text is moved to the first or last one. The column is held back only by
    // the end of the text, so one too large for its line runs on into the next.
    const size_t line =
        std::clamp<size_t>(size_t(std::max(at.line, 1)) - 1, 0, lineStarts_.size() - 1);
    return std::min(lineStarts_[line] + size_t(std::max(at.column, 1)) - 1, text_.size());
}

std::string_view SourceTree::text(int id) const {
    const SourceNode& n = nodes_[size_t(id)];
    // A view into the tree's own text, good only as long as the tree; it includes an anchor or tag
    // before the value.
    return std::string_view(text_).substr(n.begin, n.end - n.begin);
}

size_t SourceTree::afterColon(int key) const {
    // Relies on the key's end being known already, which holds because keys have lower ids than
    // their values. Without a colon there, the place itself is returned.
    size_t at = nodes_[size_t(key)].end;
    while (at < text_.size() && isBlank(text_[at])) ++at;
    return at < text_.size() && text_[at] == ':' ? at + 1 : at;
}

size_t SourceTree::afterAnchor(int id) const {
    const SourceNode& n = nodes_[size_t(id)];
    size_t at = n.begin;
    // Only an anchor that stands first is passed; with a tag in front, the node's begin is
    // returned. For "&a 5" the result is the place of the 5.
    if (n.anchor.empty() || at >= n.end || text_[at] != '&') return at;
    at += 1 + n.anchor.size();
    while (at < n.end && isBlank(text_[at])) ++at;
    return at;
}

size_t SourceTree::lineEnd(size_t offset) const {
    size_t end = text_.find('\n', offset);
    if (end == std::string::npos) return text_.size();
    // Stops before the '\r' of a "\r\n", but does not go back past offset.
    if (end > offset && text_[end - 1] == '\r') --end;
    return end;
}

bool SourceTree::crlf() const {
    // The first line break speaks for the whole text.
    const size_t newline = text_.find('\n');
    return newline != std::string::npos && newline > 0 && text_[newline - 1] == '\r';
}

}  // namespace qf::authoring
