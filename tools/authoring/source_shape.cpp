/*
 * Walks the parser's events without building nodes and throws a SourceError at the first breach of
 * a rule. Each scalar, alias, list or map first passes the key check, then is added to the running
 * node total, and at its end tells the enclosing map that a node is complete. A stack of open
 * levels supplies the context, and two tables keyed by anchor let an alias be weighed and compared
 * without being expanded. checkSourceShape drives the parser and turns its own errors into the
 * same type.
 */
#include "source_shape.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "show_source.h"

namespace qf::authoring {

namespace {

class ShapeCheck final : public YAML::EventHandler {
public:
    explicit ShapeCheck(const std::string& file) : file_(file) {}

    void OnDocumentStart(const YAML::Mark& mark) override { documentStart_ = mark; }
    void OnDocumentEnd() override {}

    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        // Null keys share this text, so two of them in one map count as a duplicate.
        leaf(mark, anchor, std::string("~"));
    }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  const std::string& value) override {
        leaf(mark, anchor, value);
    }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        const auto size = expandedSize_.find(anchor);
        // An anchor gets its size when its node ends, so an alias met inside that node finds none.
        if (size == expandedSize_.end())
            fail(mark, "this alias is used inside the node it names, which would never end");
        const auto text = scalarOfAnchor_.find(anchor);
        // An alias can stand as a key; if it names a scalar, that text takes part in the duplicate
        // check.
        key(mark, text == scalarOfAnchor_.end() ? nullptr : &text->second);
        count(mark, size->second, true);
        completed();
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        open(mark, anchor, false);
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        open(mark, anchor, true);
    }
    void OnMapEnd() override { close(); }

    const YAML::Mark& documentStart() const { return documentStart_; }

    [[noreturn]] void fail(const YAML::Mark& at, const std::string& message) const {
        throw SourceError(file_, at.line + 1, at.column + 1, message);
    }

private:
    // A list or map being read.
    struct Level {
        bool map;
        YAML::anchor_t anchor;
        // The total before this list or map was counted, so that its size includes itself.
        int64_t nodesBefore;
        bool atKey = true;                    // maps: the next node is a key
        std::map<std::string, int> keyLines;  // maps: keys seen, at their line
    };

    void leaf(const YAML::Mark& mark, YAML::anchor_t anchor, const std::string& text) {
        key(mark, &text);
        count(mark, 1, false);
        if (anchor) {
            expandedSize_[anchor] = 1;
            scalarOfAnchor_[anchor] = text;
        }
        completed();
    }
    // The size test comes before the push, so 400 open levels pass and the 401st fails.
    void open(const YAML::Mark& mark, YAML::anchor_t anchor, bool map) {
        key(mark, nullptr);
        count(mark, 1, false);
        if (static_cast<int32_t>(levels_.size()) >= kMaxSourceNesting)
            fail(mark, "lists and maps nest more than " + std::to_string(kMaxSourceNesting) +
                           " deep here; give the children of deep trees with 'childrenFollow'");
        levels_.push_back({map, anchor, nodes_ - 1, true, {}});
    }
    void close() {
        const Level level = std::move(levels_.back());
        levels_.pop_back();
        // With nodesBefore 10, a list of three scalars ends at a total of 14 and has size 4.
        // Aliases inside have already added their full sizes, so nested expansion multiplies
        // correctly.
        if (level.anchor) expandedSize_[level.anchor] = nodes_ - level.nodesBefore;
        completed();
    }
    // A node that is a map's key: a scalar key may appear once in its map.
    void key(const YAML::Mark& mark, const std::string* text) {
        // Values, list entries and keys that are themselves lists or maps (null text) are not
        // checked.
        if (levels_.empty() || !levels_.back().map || !levels_.back().atKey || !text) return;
        const auto [it, fresh] = levels_.back().keyLines.emplace(*text, mark.line + 1);
        if (!fresh)
            fail(mark, "the key '" + *text + "' is given twice in this map (first on line " +
                           std::to_string(it->second) + ")");
    }
    // Flips the enclosing map between key and value. A nested list or map does this at its end,
    // after close() has popped it, so that the parent's flag is the one that changes.
    void completed() {
        if (!levels_.empty() && levels_.back().map) levels_.back().atKey = !levels_.back().atKey;
    }
    // Both the total and a recorded size stay within the limit until a throw, so the sum cannot
    // overflow.
    void count(const YAML::Mark& mark, int64_t nodes, bool alias) {
        nodes_ += nodes;
        if (nodes_ <= kMaxSourceNodes) return;
        const std::string limit = std::to_string(kMaxSourceNodes);
        fail(mark, alias ? "aliases expand the source beyond " + limit +
                               " nodes here (each use of an alias counts as a copy)"
                         : "the source has more than " + limit + " nodes");
    }

    std::string file_;
    YAML::Mark documentStart_;
    std::vector<Level> levels_;
    int64_t nodes_ = 0;
    std::map<YAML::anchor_t, int64_t> expandedSize_;  // only anchors whose node is complete
    std::map<YAML::anchor_t, std::string> scalarOfAnchor_;
};

}  // namespace

void checkSourceShape(const std::string& text, const std::string& file) {
    std::istringstream in(text);
    YAML::Parser parser(in);
    ShapeCheck check(file);
    try {
        parser.HandleNextDocument(check);
        // The second call reads a further document through the same handler, so a fault inside it
        // is reported before the complaint about its presence.
        if (parser.HandleNextDocument(check))
            check.fail(check.documentStart(),
                       "a second YAML document begins here; a show source is one document");
    } catch (const YAML::Exception& e) {
        // Parser marks count from 0, SourceError from 1. A SourceError thrown by the handler is
        // not a YAML::Exception and passes through unchanged.
        throw SourceError(file, e.mark.line + 1, e.mark.column + 1, e.msg);
    }
}

}  // namespace qf::authoring
