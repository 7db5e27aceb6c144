// quillfen classes: the class reference, read from the class table (text, JSON or Markdown).

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.h"
#include "core/operator_schema.h"
#include "shell_completion.h"

namespace qf::cli {

namespace {

using Json = nlohmann::ordered_json;

std::string lowered(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values, which a plain char above 127 can have, hence
    // the cast to unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits (insertions, deletions, substitutions) that turn a into b.
size_t editDistance(std::string_view a, std::string_view b) {
    // One row of the Levenshtein table is enough: after round i, row[j] is the number of edits
    // from the first i letters of a to the first j of b. It starts as round 0, where an empty a
    // needs j insertions.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // The value up and to the left, from the previous round. It is held apart because row[j -
        // 1] has already been overwritten when row[j] is worked out.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // The cheapest of a deletion, an insertion and a substitution, which is free when the
            // letters match. "cat" to "cut" passes 0 along the diagonal for c, 1 for a against u,
            // and stays 1 for t.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The classes a mistyped name may have meant: near misses first, then names that contain it.
std::vector<const ClassSchema*> likelyMeant(std::string_view typed) {
    const std::string wanted = lowered(typed);
    // A slip or two in a short name, about one letter in three in a long one.
    const size_t tolerance = wanted.size() <= 4 ? 1 : std::max<size_t>(2, (wanted.size() + 2) / 3);
    // Each score goes with a pointer into the class table, where the lowest score is the best
    // match. The tolerance is 1 for 4 letters, max(2, 7 / 3) = 2 for 5, and 12 / 3 = 4 for 10.
    std::vector<std::pair<size_t, const ClassSchema*>> scored;
    for (const ClassSchema& cls : allClasses()) {
        const std::string name = lowered(cls.name);
        const size_t distance = editDistance(wanted, name);
        // Names that merely contain the typed text score one past the tolerance, which sorts them
        // behind each near miss. Under three letters the containment test is skipped, since such a
        // fragment turns up in too many names.
        if (distance <= tolerance)
            scored.push_back({distance, &cls});
        else if (wanted.size() >= 3 && name.find(wanted) != std::string::npos)
            scored.push_back({tolerance + 1, &cls});
    }
    // The sort is stable, so classes with equal scores keep the order of the class table.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const ClassSchema*> out;
    for (const auto& [distance, cls] : scored) {
        // At most four suggestions, to keep the error message to a readable length.
        if (out.size() == 4) break;
        out.push_back(cls);
    }
    return out;
}

// Resolves a type id or a name in any case, and throws with suggestions when neither fits. The
// result refers to the class table itself, not to a copy.
const ClassSchema& findNamedClass(const std::string& typed) {
    int32_t id = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), id);
    // The text counts as an id only if the number uses all of it. "12abc" stops at the a, and an
    // empty or overflowing text reports an error, so these go on to the name search.
    if (error == std::errc() && end == typed.data() + typed.size()) {
        if (const ClassSchema* cls = findClass(id)) return *cls;
        // A whole number that is no id ends here, because spelling suggestions would not help with
        // it.
        throw std::runtime_error("no class has the type id " + typed + " (the ids are " +
                                 std::to_string(kFirstTypeId) + " to " +
                                 std::to_string(kLastTypeId) + ")");
    }
    for (const ClassSchema& cls : allClasses())
        if (lowered(cls.name) == lowered(typed)) return cls;
    std::string message = "no class is called '" + typed + "'";
    const std::vector<const ClassSchema*> near = likelyMeant(typed);
    // The separator goes before each name: three matches read "; did you mean A, B or C?". The
    // test for i == 0 comes first, so that a single match, which is also the last, gets the
    // opening words and not " or ".
    for (size_t i = 0; i < near.size(); ++i)
        message += (i == 0                 ? "; did you mean "
                    : i + 1 == near.size() ? " or "
                                           : ", ") +
                   std::string(near[i]->name);
    message += near.empty() ? " (`quillfen classes` lists them)" : "?";
    throw std::runtime_error(message);
}

std::string kindName(const FieldSchema& field) {
    switch (field.kind) {
        case FieldKind::Parameter:
            return paramKindName(field.param);
        case FieldKind::Int32:
            return "int32";
        case FieldKind::String:
            return "text";
        case FieldKind::PixelBlock:
            return "pixels";
    }
    // Reached only by a value outside the cases above. With no default label, compilers can warn
    // when a new FieldKind lacks a case.
    return "?";
}

std::vector<std::string> familyNames(uint8_t families) {
    std::vector<std::string> names;
    // The mask is read bit by bit in the order of allFamilies, so the names come out in that order
    // however the mask was put together.
    for (Family family : allFamilies())
        if (families & familyBit(family)) names.push_back(familyName(family));
    return names;
}

// Puts ", " between words and the given text before the final one: scene, spline and image with "
// or " give "scene, spline or image". A single word gets no separator, and an empty list gives an
// empty string.
std::string joined(const std::vector<std::string>& words, const char* last) {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i)
        out += (i == 0 ? "" : i + 1 == words.size() ? last : ", ") + words[i];
    return out;
}

// "none", "1 scene node", "2 to 3 scene or spline nodes: the scene, the path ...".
std::string inputsLine(const InputsDoc& in) {
    if (in.max == 0) return "none";
    // The order of the tests matters: equal limits give one number, such as "2", and a finite
    // maximum gives "2 to 3". Only an unlimited maximum reaches the last two forms, "any number
    // of" for a minimum of 0 and otherwise "2 or more".
    const std::string count = in.min == in.max ? std::to_string(in.min)
                              : in.max != kAnyInputCount
                                  ? std::to_string(in.min) + " to " + std::to_string(in.max)
                              : in.min == 0 ? "any number of"
                                            : std::to_string(in.min) + " or more";
    std::string line =
        count + " " + joined(familyNames(in.families), " or ") + (in.max == 1 ? " node" : " nodes");
    // Looks at the first character to see whether there is text, so roles must point to a string,
    // an empty one for no description.
    if (*in.roles) line += ": " + std::string(in.roles);
    return line;
}

// A summary as the start of a sentence.
std::string capitalised(std::string text) {
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Json is the ordered kind, so keys print in the order written here. The class list and the full
// description share this part.
Json classSummaryJson(const ClassSchema& cls) {
    return {{"id", cls.typeId},
            {"name", cls.name},
            {"family", familyName(cls.family)},
            {"summary", cls.doc.summary}};
}

// A limit as a number, or null where there is none.
Json limitJson(double limit) {
    // JSON has no number for infinity, which is how the table marks an open end.
    return std::isinf(limit) ? Json(nullptr) : Json(limit);
}

Json fieldJson(const ClassSchema& cls, size_t index) {
    const FieldSchema& f = cls.fields[index];
    // Made an array explicitly, so a field without named values prints [] and not null.
    Json values = Json::array();
    for (const NamedValue& v : f.doc.values)
        values.push_back({{"value", v.value}, {"name", v.name}});
    return {{"index", index},
            {"name", f.name},
            {"kind", kindName(f)},
            {"unit", std::string(f.doc.unit)},
            {"range", rangeText(f)},
            {"min", limitJson(f.doc.min)},
            {"max", limitJson(f.doc.max)},
            {"values", values},
            {"default", fieldDefault(cls, f)},
            {"meaning", f.doc.meaning}};
}

Json classJson(const ClassSchema& cls) {
    // Starts from the summary's keys and adds the inputs and fields after them, so a reader of the
    // list finds the same keys here.
    Json out = classSummaryJson(cls);
    const InputsDoc& in = cls.doc.inputs;
    // A null max means any number of inputs, so the table's internal marker does not reach the
    // output.
    out["inputs"] = {{"min", in.min},
                     {"max", in.max == kAnyInputCount ? Json(nullptr) : Json(in.max)},
                     {"families", familyNames(in.families)},
                     {"roles", std::string(in.roles)}};
    Json fields = Json::array();
    for (size_t i = 0; i < cls.fields.size(); ++i) fields.push_back(fieldJson(cls, i));
    out["fields"] = fields;
    return out;
}

void printList() {
    // A first pass finds the longest name, so that the families and summaries line up. The * in
    // the format takes an int, hence the cast below.
    size_t width = 0;
    for (const ClassSchema& cls : allClasses()) width = std::max(width, std::strlen(cls.name));
    for (const ClassSchema& cls : allClasses()) {
        std::printf("%3d  %-*s  %-6s  %s\n", cls.typeId, static_cast<int>(width), cls.name,
                    familyName(cls.family), cls.doc.summary);
    }
}

void printClass(const ClassSchema& cls) {
    // The full stop after the summary is added here, as in the Markdown form, so the table's text
    // should not end with its own.
    std::printf("%s: type id %d, %s family\n%s.\nInputs: %s\n", cls.name, cls.typeId,
                familyName(cls.family), capitalised(cls.doc.summary).c_str(),
                inputsLine(cls.doc.inputs).c_str());
    if (cls.fields.empty()) {
        std::printf("Fields: none\n");
        return;
    }
    std::printf("Fields, in record order:\n");
    for (size_t i = 0; i < cls.fields.size(); ++i) {
        const FieldSchema& f = cls.fields[i];
        // Collects the parts in brackets after the field's name. Kind and default are given for
        // each field, while the unit and the range appear only when they have text.
        std::string facts = kindName(f);
        if (*f.doc.unit) facts += ", " + std::string(f.doc.unit);
        // A field with named values lists them under "values", because "range" would suggest that
        // anything in between is allowed.
        if (const std::string range = rangeText(f); !range.empty())
            facts += (f.doc.values.empty() ? ", range " : ", values ") + range;
        facts += ", default " + fieldDefault(cls, f);
        std::printf("  %2zu %s (%s)\n       %s\n", i, f.name, facts.c_str(), f.doc.meaning);
    }
}

// Text for a Markdown table cell.
std::string cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        // A bare bar would end the cell and shift the columns after it, so a|b becomes a\|b. Other
        // characters pass unchanged, which means the text must be free of line breaks to stay in
        // its row.
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

std::string classMarkdown(const ClassSchema& cls) {
    std::string md = "### " + std::string(cls.name) + "\n\n" + capitalised(cls.doc.summary) +
                     ".\n\n" + "Type id " + std::to_string(cls.typeId) + ", " +
                     familyName(cls.family) + " family. Inputs: " + inputsLine(cls.doc.inputs) +
                     ".\n\n";
    // Returns before the header is written, so a class without fields gets a sentence and no empty
    // table.
    if (cls.fields.empty()) return md + "No fields.\n";
    // The header, the rule below it and the rows built in the loop must keep the same seven
    // columns in the same order.
    md += "| # | Field | Kind | Unit | Range | Default | Meaning |\n";
    md += "|---|---|---|---|---|---|---|\n";
    for (size_t i = 0; i < cls.fields.size(); ++i) {
        const FieldSchema& f = cls.fields[i];
        md += "| " + std::to_string(i) + " | `" + f.name + "` | " + kindName(f) + " | " +
              cell(f.doc.unit) + " | " + cell(rangeText(f)) + " | `" + fieldDefault(cls, f) +
              "` | " + cell(f.doc.meaning) + " |\n";
    }
    return md;
}

std::string referenceMarkdown() {
    std::string md =
        "# The class reference\n\n"
        "<!-- Made by `quillfen classes --markdown > docs/classes.md`; edit the class table "
        "(src/core/operator_schema.cpp) instead. -->\n\n"
        "Every class a show can use, with its inputs and the fields of its record in order. "
        "A field left out of a show source takes its default; see "
        "[show-format.md](show-format.md) for how values are written. The same reference is "
        "printed by `quillfen classes [NAME] [--json]`.\n";
    // Each family gets an index table followed by the full sections of its classes. This takes two
    // passes over the classes, since a section in between would break the table apart.
    for (Family family : allFamilies()) {
        md += "\n## " + capitalised(familyName(family)) +
              "\n\n| Class | Id | What it does |\n|---|---|---|\n";
        for (const ClassSchema& cls : allClasses()) {
            if (cls.family != family) continue;
            // The link relies on the anchor that Markdown renderers derive from a heading, here
            // the lowercased name. It works as long as classMarkdown uses the bare class name as
            // its heading.
            md += "| [" + std::string(cls.name) + "](#" + lowered(cls.name) + ") | " +
                  std::to_string(cls.typeId) + " | " + cell(cls.doc.summary) + " |\n";
        }
        // The leading line break leaves the blank line that separates a section from the table or
        // section before it.
        for (const ClassSchema& cls : allClasses())
            if (cls.family == family) md += "\n" + classMarkdown(cls);
    }
    return md;
}

// With neither flag set the output is plain text. The two flags exclude each other on the command
// line.
struct ClassesOptions {
    std::string name;  // a class name (any case) or type id; empty: every class
    bool json = false;
    bool markdown = false;
};

// The class reference: the list of classes, or one class with its inputs and fields.
int runClasses(const ClassesOptions& options) {
    if (options.name.empty()) {
        if (options.markdown) {
            // Written with fputs because the text is data: as a printf format, a percent sign in
            // it would be read as a conversion. The text already ends in a line break.
            std::fputs(referenceMarkdown().c_str(), stdout);
        } else if (options.json) {
            Json list = Json::array();
            for (const ClassSchema& cls : allClasses()) list.push_back(classSummaryJson(cls));
            std::printf("%s\n", list.dump(2).c_str());
        } else {
            printList();
        }
        return 0;
    }
    // An unknown name throws here, before anything is printed, so redirected output never holds
    // half a description.
    const ClassSchema& cls = findNamedClass(options.name);
    if (options.markdown)
        std::fputs(classMarkdown(cls).c_str(), stdout);
    else if (options.json)
        std::printf("%s\n", classJson(cls).dump(2).c_str());
    else
        printClass(cls);
    return 0;
}

RunCommand addClasses(CLI::App& command) {
    auto options = std::make_shared<ClassesOptions>();
    std::vector<std::string> names;
    for (const ClassSchema& cls : allClasses()) names.push_back(cls.name);
    offerWords(command.add_option("NAME", options->name, "class name (any case) or type id"),
               std::move(names));
    // Kept in a variable because the --markdown flag below names it as the one it cannot be
    // combined with.
    auto* json = command.add_flag("--json", options->json, "print JSON");
    command
        .add_flag("--markdown", options->markdown,
                  "print Markdown (without NAME: the whole reference, as docs/classes.md)")
        ->excludes(json);
    // The parser writes into the options after this function has returned. The lambda's copy of
    // the shared pointer keeps them alive until the command runs.
    return [options] { return runClasses(*options); };
}

const CommandEntry registered{
    "classes",
    "List the classes a show can use, or describe one: its inputs and its fields in record order "
    "with kind, unit, range, default and meaning",
    addClasses};

}  // namespace

}  // namespace qf::cli
