/*
 * Turns a list of assignments into one EditCommand of text splices, or throws and leaves the
 * caller's tree as it was. setCommand parses the addresses, then has assign splice and reparse for
 * one assignment after another, each on the tree the one before produced. Meanwhile follow keeps
 * the byte range of each written value in step with later splices. By those ranges compileEdited
 * names the assignment at fault and checkLimits picks the numbers to test, both on the final text.
 */
#include "source_edit.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <stdexcept>

#include "show_source.h"

namespace qf::authoring {

namespace {

using Kind = SourceNode::Kind;

// Where an assignment's text lies in the text as it is after the later splices.
struct Written {
    size_t begin, end;
};

// Carries the earlier ranges over splice s, then appends the range s itself wrote. It must run
// once per splice, in order, so that written[i] belongs to assignment i.
void follow(std::vector<Written>& written, const TextSplice& s) {
    const size_t removedEnd = s.offset + s.removed.size();
    const auto delta = static_cast<std::ptrdiff_t>(s.inserted.size()) -
                       static_cast<std::ptrdiff_t>(s.removed.size());
    for (Written& w : written) {
        // Wholly behind the removed text, so it shifts: a splice at 4 that puts 3 bytes for 1
        // moves [10, 14) to [12, 16).
        if (w.begin >= removedEnd) {
            w.begin = size_t(std::ptrdiff_t(w.begin) + delta);
            w.end = size_t(std::ptrdiff_t(w.end) + delta);
        } else if (w.end > s.offset) {  // overlapping: the union
            // For [10, 20) and a splice at 12 putting 5 bytes for 3, the end is max(17, 22),
            // giving [10, 22). The clamp to 0 matters when much is removed: an end of 3 with a
            // delta of -9 would otherwise wrap to a huge size_t.
            w.begin = std::min(w.begin, s.offset);
            w.end = std::max(s.offset + s.inserted.size(),
                             size_t(std::max<std::ptrdiff_t>(std::ptrdiff_t(w.end) + delta, 0)));
        }
    }
    written.push_back({s.offset, s.offset + s.inserted.size()});
}

std::string describe(const Assignment& a) {
    return "setting " + a.address + " to " + a.value;
}

// The text after one assignment, checked to change only what it names.
std::unique_ptr<SourceTree> assign(const SourceTree& tree, const std::string& file,
                                   const Assignment& a, const SourceAddress& address,
                                   TextSplice& splice) {
    const SourceLocator locator(tree, file);
    const SourceLocation at = locator.locate(address);
    const size_t place = at.node >= 0  ? tree.node(at.node).begin
                         : at.map >= 0 ? tree.node(at.map).begin
                                       : tree.node(at.shortKey).begin;
    checkValueText(a.value, locator, place);
    const PlannedSplice plan = planSplice(tree, at, a.value, locator);
    std::string text = tree.source();
    text.replace(plan.splice.offset, plan.splice.removed.size(), plan.splice.inserted);
    std::unique_ptr<SourceTree> after;
    try {
        after = std::make_unique<SourceTree>(std::move(text), file);
    } catch (const SourceError& e) {
        throw SourceError(e.file(), e.line(), e.column(), describe(a) + ": " + e.message());
    }
    // Parsing is not enough: the new text may be valid YAML and still have changed more than the
    // planned value, so the two trees are compared.
    if (!onlyPlannedChange(tree, *after, plan))
        locator.fail(place, describe(a) + ": the text around this value does not take '" + a.value +
                                "' as one value in its place; edit it by hand");
    splice = plan.splice;
    return after;
}

// Compiles the edited text; a fault inside what an assignment wrote is reported as its.
void compileEdited(const SourceTree& tree, const std::string& original,
                   const std::filesystem::path& file, const std::vector<Assignment>& assignments,
                   const std::vector<Written>& written) {
    try {
        compileShow(tree.source(), file);
        return;
    } catch (const SourceError& e) {
        const size_t at = tree.offset({e.line(), e.column()});
        for (size_t i = 0; i < written.size(); ++i) {
            // The end counts as inside, so a fault reported just past the value is still laid to
            // it. Where ranges overlap, the earliest assignment is named.
            if (at >= written[i].begin && at <= written[i].end)
                throw SourceError(e.file(), e.line(), e.column(),
                                  describe(assignments[i]) + ": " + e.message());
        }
        // The fault lies outside the written ranges, so the original is compiled too, to tell
        // whether it was there before.
        try {
            compileShow(original, file);
        } catch (const SourceError& before) {
            throw SourceError(before.file(), before.line(), before.column(),
                              "the source has a fault before any edit: " + before.message());
        }
        throw SourceError(e.file(), e.line(), e.column(),
                          "after " + describe(assignments.front()) +
                              (assignments.size() > 1 ? " and the rest" : "") + ": " + e.message());
    }
}

// The numbers a field's value holds as constants: plain, per component, or as curve keys'
// values.
void constants(const SourceTree& tree, int id, std::vector<int>& out) {
    // Collects node ids, not numbers, so the caller can see where each constant stands. [0, {keys:
    // [[0, 1], [2, 5]]}] gives the nodes of 0, 1 and 5; key times are left out, and a map without
    // keys adds nothing.
    const SourceNode& n = tree.node(id);
    if (n.kind == Kind::Scalar) {
        out.push_back(id);
    } else if (n.kind == Kind::Sequence) {
        for (const int c : n.children) constants(tree, c, out);
    } else if (const int keys = tree.mapValue(id, "keys");
               n.kind == Kind::Map && keys >= 0 && tree.node(keys).kind == Kind::Sequence) {
        for (const int key : tree.node(keys).children) {
            const SourceNode& k = tree.node(key);
            if (k.kind == Kind::Sequence && k.children.size() == 2) out.push_back(k.children[1]);
            if (k.kind == Kind::Map && tree.mapValue(key, "value") >= 0)
                out.push_back(tree.mapValue(key, "value"));
        }
    }
}

// The schema's limits, on the constants an assignment wrote into a field.
void checkLimits(const SourceTree& tree, const std::string& file, const Assignment& a,
                 const SourceAddress& address, const Written& written) {
    const SourceLocator locator(tree, file);
    const SourceLocation at = locator.locate(address);
    if (!at.field) return;
    const FieldSchema& f = *at.field;
    const bool numeric = f.kind == FieldKind::Int32 ||
                         (f.kind == FieldKind::Parameter && f.param != ParamKind::Color);
    if (!numeric || (f.doc.min == -kUnlimited && f.doc.max == kUnlimited)) return;
    // Read as the whole field even if the address steps into it; the range test below then keeps
    // an older value beside the edited one from being blamed.
    const int value = tree.mapValue(at.owner, f.name);
    if (value < 0) return;
    std::vector<int> numbers;
    constants(tree, value, numbers);
    for (const int id : numbers) {
        const SourceNode& n = tree.node(id);
        if (n.begin < written.begin || n.end > written.end) continue;
        double v = 0;
        const auto [end, ec] =
            std::from_chars(n.scalar.data(), n.scalar.data() + n.scalar.size(), v);
        if (ec != std::errc() || (v >= f.doc.min && v <= f.doc.max)) continue;
        const std::string unit = *f.doc.unit ? std::string(" ") + f.doc.unit : "";
        locator.fail(n.begin, describe(a) + ": " + at.schema->name + "." + f.name + " takes " +
                                  rangeText(f) + unit + "; " + n.scalar + " is outside");
    }
}

}  // namespace

std::string EditCommand::applyTo(std::string text) const {
    for (const TextSplice& s : splices) {
        // The bound comes first because compare throws out_of_range for an offset past the end of
        // the text.
        if (s.offset > text.size() || text.compare(s.offset, s.removed.size(), s.removed) != 0)
            throw std::logic_error("'" + label + "' was made for another text");
        text.replace(s.offset, s.removed.size(), s.inserted);
    }
    return text;
}

EditCommand EditCommand::inverse() const {
    EditCommand undo{"undo " + label, {}};
    // Each offset counts in the text the splice before it left, so undoing runs backwards. If
    // splices at 2 and 7 turned 'a 1 b 2' into 'a 10 b 3', the 2 is restored at 7 first, then the
    // 1 at 2.
    for (auto s = splices.rbegin(); s != splices.rend(); ++s)
        undo.splices.push_back({s->offset, s->inserted, s->removed});
    return undo;
}

EditCommand setCommand(const SourceTree& tree, const std::filesystem::path& file,
                       const std::vector<Assignment>& assignments) {
    const std::string name = file.string();
    EditCommand command;
    // Every address first: one that does not parse is refused before any is looked for.
    std::vector<SourceAddress> addresses;
    for (const Assignment& a : assignments) addresses.push_back(parseAddress(a.address));
    if (assignments.empty()) return command;
    const SourceTree* current = &tree;
    std::unique_ptr<SourceTree> edited;  // the text after the assignments so far
    std::vector<Written> written;
    for (size_t i = 0; i < assignments.size(); ++i) {
        const Assignment& a = assignments[i];
        TextSplice splice;
        // assign reads *current before its result replaces, and so frees, the tree current may
        // point to; current must therefore be set anew at once.
        edited = assign(*current, name, a, addresses[i], splice);
        current = edited.get();
        follow(written, splice);
        command.splices.push_back(std::move(splice));
        command.label += (command.label.empty() ? "set " : ", ") + a.address + " to " + a.value;
    }
    // Compiled once, after the last splice, so that values which only fit together can be set in
    // one command, such as a clip's start moved past its old end.
    compileEdited(*current, tree.source(), file, assignments, written);
    for (size_t i = 0; i < assignments.size(); ++i)
        checkLimits(*current, name, assignments[i], addresses[i], written[i]);
    return command;
}

}  // namespace qf::authoring
