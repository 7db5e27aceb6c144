/*
 * Holds one source text with its parsed tree and an undo history, and answers reads and edits
 * against them. set, moveClip and moveKey are const and just build an EditCommand; the text
 * changes when a command goes through apply, undo or redo, which all call setText. A command fits
 * the text it was made from, so it has to be applied before another edit changes that text.
 */
#include "source_editor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "show_source.h"
#include "source_shape.h"

namespace qf::authoring {

namespace {

using Kind = SourceNode::Kind;

// The parsed value of a node: the document followed down the node's keys and indices.
YAML::Node parsedValue(const SourceTree& tree, YAML::Node document, int id) {
    std::vector<int> chain;
    for (int n = id; tree.node(n).parent >= 0; n = tree.node(n).parent) chain.push_back(n);
    YAML::Node at = document;
    for (auto n = chain.rbegin(); n != chain.rend(); ++n) {
        const SourceNode& parent = tree.node(tree.node(*n).parent);
        if (parent.kind == Kind::Map) {
            // reset rebinds the handle; a plain assignment to a YAML::Node would write the child
            // over its parent inside the shared document.
            at.reset(at[tree.node(tree.resolved(tree.keyOf(*n))).scalar]);
        } else {
            const auto& items = parent.children;
            const auto index = std::find(items.begin(), items.end(), *n) - items.begin();
            at.reset(at[static_cast<size_t>(index)]);
        }
    }
    return at;
}

}  // namespace

std::string editNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    // Zeros are cut back to the point, which shields those of the whole part: 10.0000 gives 10 and
    // 2.5000 gives 2.5.
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // -0.00001 prints as -0.0000 and is cut to -0.
    return s == "-0" ? "0" : s;
}

SourceEditor::SourceEditor(std::string text, std::filesystem::path file) : file_(std::move(file)) {
    // Before anything follows an alias: a few lines of aliases may stand for billions of nodes.
    // The edits that follow add no alias, and no key to a map that has it.
    checkSourceShape(text, file_.string());
    setText(std::move(text));
}

void SourceEditor::setText(std::string text) {
    // Parsed before anything is stored, so a text that throws here leaves the editor as it was.
    tree_ = std::make_unique<SourceTree>(text, file_.string());
    text_ = std::move(text);
    // Belongs to the old text; value loads it again when it next needs it.
    document_.reset();
}

std::vector<SourceNodeEntry> SourceEditor::nodes() const {
    const SourceLocator locator(*tree_, file_.string());
    std::vector<SourceNodeEntry> entries;
    for (const bool loading : {false, true}) {
        for (const SourceItem& item : locator.items(loading)) {
            entries.push_back({loading, item.item, item.name, item.className,
                               tree_->position(tree_->node(item.written).begin),
                               item.through >= 0});
        }
    }
    return entries;
}

SourceValue SourceEditor::value(std::string_view address) const {
    const SourceLocator locator(*tree_, file_.string());
    const SourceLocation at = locator.locate(parseAddress(address));
    SourceValue result;
    if (at.node >= 0) {
        if (!document_) document_ = YAML::Load(text_);
        result.text = tree_->text(at.node);
        result.at = tree_->position(tree_->node(at.node).begin);
        result.value = parsedValue(*tree_, *document_, at.node);
        return result;
    }
    const int place = at.map >= 0 ? at.map : at.shortKey;
    // Here the source omits the value, so the answer is the default's text, placed at the map or
    // short key that lacks it.
    if (at.defaultText.empty())
        locator.fail(tree_->node(place).begin,
                     "the source leaves " + std::string(address) + " out, and it has no default");
    result.text = at.defaultText;
    result.byDefault = true;
    result.at = tree_->position(tree_->node(place).begin);
    result.value = YAML::Load(at.defaultText);
    return result;
}

EditCommand SourceEditor::set(const std::vector<Assignment>& assignments) const {
    return setCommand(*tree_, file_, assignments);
}

double SourceEditor::number(const std::string& address) const {
    const SourceValue v = value(address);
    double n = 0;
    const auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), n);
    // The whole text must be one number; '2 s' would otherwise pass as 2.
    if (ec != std::errc() || end != v.text.data() + v.text.size())
        throw SourceError(file_.string(), v.at.line, v.at.column,
                          address + " is '" + v.text + "', not a number to move");
    return n;
}

EditCommand SourceEditor::moveClip(std::string_view clip, double start) const {
    const std::string at(clip);
    // The length is kept: a clip from 2 to 5 moved to 4 ends at 7. Both keys go into one command,
    // so one undo takes both back.
    const double length = number(at + ".end") - number(at + ".start");
    EditCommand command =
        set({{at + ".start", editNumber(start)}, {at + ".end", editNumber(start + length)}});
    command.label = "move " + at + " to " + editNumber(start);
    return command;
}

EditCommand SourceEditor::moveKey(std::string_view curve, int key, double time,
                                  double value) const {
    const std::string at = std::string(curve) + ".keys[" + std::to_string(key) + "]";
    EditCommand command =
        set({{at + ".time", editNumber(time)}, {at + ".value", editNumber(value)}});
    command.label = "move " + at + " to " + editNumber(time) + " s, " + editNumber(value);
    return command;
}

void SourceEditor::apply(EditCommand command) {
    // Text first, history after: if applyTo or the parse throws, done_ and undone_ are unchanged.
    setText(command.applyTo(text_));
    done_.push_back(std::move(command));
    // The undone commands were made for the text this edit has just replaced.
    undone_.clear();
}

void SourceEditor::undo() {
    if (done_.empty()) return;
    // The inverse is built for this one use; the stored command stays the forward one, so redo can
    // apply it as it is.
    setText(done_.back().inverse().applyTo(text_));
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
}

void SourceEditor::redo() {
    if (undone_.empty()) return;
    setText(undone_.back().applyTo(text_));
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
}

}  // namespace qf::authoring
