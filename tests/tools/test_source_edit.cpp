// Editing show sources in place: sets write only the bytes of their values over a table of
// sources in different styles, refusals name file:line:column and change nothing, and the
// editor's commands undo and redo byte for byte.

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "atomic_file.h"
#include "show_source.h"
#include "source_editor.h"
#include "support/random_show.h"

namespace {

using namespace qf::authoring;

const std::filesystem::path kFile = "show.yaml";

// Block maps with comments, children, a flow map without the field.
const std::string kBlock = R"(# A comment that stays.
nodes:
  - class: Clamp   # limits
    name: kick
    max: 1         # the top
    children:
      - {class: FloatOperator, name: level, value: 2}
  - {class: FloatOperator, name: bare}
)";

std::string crlf(std::string text) {
    return std::regex_replace(text, std::regex("\n"), "\r\n");
}

// A sequence at its key's column, and maps indented by two and four.
const std::string kOddIndent = R"(nodes:
- class: Clamp
  name: k
  children:
  -   class: FloatOperator
      name: f
      value: 1
)";

const std::string kMultiLineList = R"(nodes:
  - class: Rect
    name: r
    size: [64,
           32]   # wide
    color: "#ff0000ff"
)";

const std::string kBlockList = R"(nodes:
  - class: Rect
    name: r
    size:
      - 64
      - 32
    color: [255, 0, 0, 255]
)";

const std::string kAnchors = R"(nodes:
  - {class: FloatOperator, name: a, value: &two 2}
  - {class: FloatOperator, name: b, value: *two}
  - {class: FloatOperator, name: c, value: &own 5}
)";

const std::string kAliasedNode = R"(nodes:
  - &blob {class: FloatOperator, value: 1}
  - *blob
)";

const std::string kTimeline = R"(nodes:
  - class: FloatOperator
    name: ramp
    value: {keys: [[0, 0], {time: 2, value: 1, type: smooth}], after: cycle}
timeline:
  - - {node: ramp, start: 0, end: 4}
    - {node: ramp, start: 4, end: 8, offset: 4}
)";

const std::string kBlockScalar = R"(nodes:
  - class: Text
    name: t
    text: |
      hello

    style: 3
)";

// A plain text that goes on over the next line.
const std::string kFoldedText = R"(nodes:
  - class: Text
    name: t
    text: two words
      over two lines
    style: 3
)";

struct EditCase {
    const char* name;
    std::string source;
    std::vector<Assignment> set;
    std::string expected;
};
void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

class SourceEditText : public ::testing::TestWithParam<EditCase> {};

TEST_P(SourceEditText, WritesOnlyTheValuesBytes) {
    const EditCase& c = GetParam();
    ASSERT_NO_THROW(compileShow(c.source, kFile)) << "the case's source must compile";
    SourceEditor editor(c.source, kFile);
    const EditCommand command = editor.set(c.set);
    EXPECT_EQ(editor.textAfter(command), c.expected);
    EXPECT_EQ(editor.text(), c.source) << "textAfter writes nothing";
    editor.apply(command);
    EXPECT_EQ(editor.text(), c.expected);
    editor.undo();
    EXPECT_EQ(editor.text(), c.source);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, SourceEditText,
    ::testing::Values(
        EditCase{
            "BlockValueKeepsItsComment", kBlock, {{"kick.max", "0.5"}}, R"(# A comment that stays.
nodes:
  - class: Clamp   # limits
    name: kick
    max: 0.5         # the top
    children:
      - {class: FloatOperator, name: level, value: 2}
  - {class: FloatOperator, name: bare}
)"},
        EditCase{"MissingFieldGoesBeforeChildren",
                 kBlock,
                 {{"kick.min", "0.25"}},
                 R"(# A comment that stays.
nodes:
  - class: Clamp   # limits
    name: kick
    max: 1         # the top
    min: 0.25
    children:
      - {class: FloatOperator, name: level, value: 2}
  - {class: FloatOperator, name: bare}
)"},
        EditCase{"FlowValue", kBlock, {{"level.value", "3"}}, R"(# A comment that stays.
nodes:
  - class: Clamp   # limits
    name: kick
    max: 1         # the top
    children:
      - {class: FloatOperator, name: level, value: 3}
  - {class: FloatOperator, name: bare}
)"},
        EditCase{
            "MissingFieldEndsAFlowMap", kBlock, {{"bare.value", "-1.5"}}, R"(# A comment that stays.
nodes:
  - class: Clamp   # limits
    name: kick
    max: 1         # the top
    children:
      - {class: FloatOperator, name: level, value: 2}
  - {class: FloatOperator, name: bare, value: -1.5}
)"},
        EditCase{"ByItemNumber", kBlock, {{"#3.value", "7"}}, R"(# A comment that stays.
nodes:
  - class: Clamp   # limits
    name: kick
    max: 1         # the top
    children:
      - {class: FloatOperator, name: level, value: 2}
  - {class: FloatOperator, name: bare, value: 7}
)"},
        EditCase{"SeveralPairsInOrder",
                 kBlock,
                 {{"kick.max", "4"}, {"level.value", "5"}, {"kick.max", "6"}},
                 R"(# A comment that stays.
nodes:
  - class: Clamp   # limits
    name: kick
    max: 6         # the top
    children:
      - {class: FloatOperator, name: level, value: 5}
  - {class: FloatOperator, name: bare}
)"},
        EditCase{"CrlfValue", crlf(kBlock), {{"kick.max", "0.5"}}, crlf(R"(# A comment that stays.
nodes:
  - class: Clamp   # limits
    name: kick
    max: 0.5         # the top
    children:
      - {class: FloatOperator, name: level, value: 2}
  - {class: FloatOperator, name: bare}
)")},
        EditCase{
            "CrlfNewLine", crlf(kBlock), {{"kick.min", "0.25"}}, crlf(R"(# A comment that stays.
nodes:
  - class: Clamp   # limits
    name: kick
    max: 1         # the top
    min: 0.25
    children:
      - {class: FloatOperator, name: level, value: 2}
  - {class: FloatOperator, name: bare}
)")},
        EditCase{"OddIndentNewLine", kOddIndent, {{"k.max", "2"}}, R"(nodes:
- class: Clamp
  name: k
  max: 2
  children:
  -   class: FloatOperator
      name: f
      value: 1
)"},
        EditCase{"OddIndentValue", kOddIndent, {{"f.value", "9"}}, R"(nodes:
- class: Clamp
  name: k
  children:
  -   class: FloatOperator
      name: f
      value: 9
)"},
        EditCase{"NewLineAtTheEndOfAFileWithoutOne",
                 "nodes:\n  - class: Clamp\n    name: k",
                 {{"k.max", "1"}},
                 "nodes:\n  - class: Clamp\n    name: k\n    max: 1"},
        EditCase{"ItemOfAMultiLineList", kMultiLineList, {{"r.size[1]", "16"}}, R"(nodes:
  - class: Rect
    name: r
    size: [64,
           16]   # wide
    color: "#ff0000ff"
)"},
        EditCase{"WholeMultiLineList", kMultiLineList, {{"r.size", "[8, 8]"}}, R"(nodes:
  - class: Rect
    name: r
    size: [8, 8]   # wide
    color: "#ff0000ff"
)"},
        EditCase{"QuotedColour", kMultiLineList, {{"r.color", "\"#00ff00ff\""}}, R"(nodes:
  - class: Rect
    name: r
    size: [64,
           32]   # wide
    color: "#00ff00ff"
)"},
        EditCase{"BlockListBecomesFlowOnItsKeysLine",
                 kBlockList,
                 {{"r.size", "[8, 8]"}},
                 R"(nodes:
  - class: Rect
    name: r
    size: [8, 8]
    color: [255, 0, 0, 255]
)"},
        EditCase{"ItemOfABlockList", kBlockList, {{"r.size[0]", "1"}}, R"(nodes:
  - class: Rect
    name: r
    size:
      - 1
      - 32
    color: [255, 0, 0, 255]
)"},
        EditCase{"ColourByte", kBlockList, {{"r.color[3]", "128"}}, R"(nodes:
  - class: Rect
    name: r
    size:
      - 64
      - 32
    color: [255, 0, 0, 128]
)"},
        EditCase{"AliasGivesWayToTheValue", kAnchors, {{"b.value", "3"}}, R"(nodes:
  - {class: FloatOperator, name: a, value: &two 2}
  - {class: FloatOperator, name: b, value: 3}
  - {class: FloatOperator, name: c, value: &own 5}
)"},
        EditCase{"UnusedAnchorStays", kAnchors, {{"c.value", "6"}}, R"(nodes:
  - {class: FloatOperator, name: a, value: &two 2}
  - {class: FloatOperator, name: b, value: *two}
  - {class: FloatOperator, name: c, value: &own 6}
)"},
        EditCase{"ClipStart", kTimeline, {{"timeline.ramp[1].start", "5"}}, R"(nodes:
  - class: FloatOperator
    name: ramp
    value: {keys: [[0, 0], {time: 2, value: 1, type: smooth}], after: cycle}
timeline:
  - - {node: ramp, start: 0, end: 4}
    - {node: ramp, start: 5, end: 8, offset: 4}
)"},
        EditCase{"ClipKeyLeftOut", kTimeline, {{"timeline.ramp[0].scale", "2"}}, R"(nodes:
  - class: FloatOperator
    name: ramp
    value: {keys: [[0, 0], {time: 2, value: 1, type: smooth}], after: cycle}
timeline:
  - - {node: ramp, start: 0, end: 4, scale: 2}
    - {node: ramp, start: 4, end: 8, offset: 4}
)"},
        EditCase{"ShortKeyTime", kTimeline, {{"ramp.value.keys[0].time", "0.5"}}, R"(nodes:
  - class: FloatOperator
    name: ramp
    value: {keys: [[0.5, 0], {time: 2, value: 1, type: smooth}], after: cycle}
timeline:
  - - {node: ramp, start: 0, end: 4}
    - {node: ramp, start: 4, end: 8, offset: 4}
)"},
        EditCase{"MapKeyValue", kTimeline, {{"ramp.value.keys[1].value", "3"}}, R"(nodes:
  - class: FloatOperator
    name: ramp
    value: {keys: [[0, 0], {time: 2, value: 3, type: smooth}], after: cycle}
timeline:
  - - {node: ramp, start: 0, end: 4}
    - {node: ramp, start: 4, end: 8, offset: 4}
)"},
        EditCase{"ShortKeyBecomesAMap",
                 kTimeline,
                 {{"ramp.value.keys[0].tension", "0.5"}},
                 R"(nodes:
  - class: FloatOperator
    name: ramp
    value: {keys: [{time: 0, value: 0, tension: 0.5}, {time: 2, value: 1, type: smooth}], after: cycle}
timeline:
  - - {node: ramp, start: 0, end: 4}
    - {node: ramp, start: 4, end: 8, offset: 4}
)"},
        EditCase{"KeyMapGainsAKey", kTimeline, {{"ramp.value.keys[1].bias", "0.25"}}, R"(nodes:
  - class: FloatOperator
    name: ramp
    value: {keys: [[0, 0], {time: 2, value: 1, type: smooth, bias: 0.25}], after: cycle}
timeline:
  - - {node: ramp, start: 0, end: 4}
    - {node: ramp, start: 4, end: 8, offset: 4}
)"},
        EditCase{"CurveMapper", kTimeline, {{"ramp.value.before", "oscillate"}}, R"(nodes:
  - class: FloatOperator
    name: ramp
    value: {keys: [[0, 0], {time: 2, value: 1, type: smooth}], after: cycle, before: oscillate}
timeline:
  - - {node: ramp, start: 0, end: 4}
    - {node: ramp, start: 4, end: 8, offset: 4}
)"},
        EditCase{"ConstantBecomesACurve",
                 kBlock,
                 {{"level.value", "{keys: [[0, 0], [1, 2]]}"}},
                 R"(# A comment that stays.
nodes:
  - class: Clamp   # limits
    name: kick
    max: 1         # the top
    children:
      - {class: FloatOperator, name: level, value: {keys: [[0, 0], [1, 2]]}}
  - {class: FloatOperator, name: bare}
)"},
        EditCase{"Link", kBlock, {{"kick.max", "{link: bare}"}}, R"(# A comment that stays.
nodes:
  - class: Clamp   # limits
    name: kick
    max: {link: bare}         # the top
    children:
      - {class: FloatOperator, name: level, value: 2}
  - {class: FloatOperator, name: bare}
)"},
        EditCase{"BlockScalarText", kBlockScalar, {{"t.text", "\"bye\""}}, R"(nodes:
  - class: Text
    name: t
    text: "bye"

    style: 3
)"},
        EditCase{"PlainTextOverTwoLines", kFoldedText, {{"t.text", "\"one\""}}, R"(nodes:
  - class: Text
    name: t
    text: "one"
    style: 3
)"},
        EditCase{"EmptyValueGetsOne",
                 "nodes:\n  - {class: FloatOperator, name: f, value: {link: }}\n"
                 "  - {class: FloatOperator, name: f2}\n",
                 {{"f.value.link", "f2"}, {"f2.value", "1"}},
                 "nodes:\n  - {class: FloatOperator, name: f, value: {link: f2}}\n"
                 "  - {class: FloatOperator, name: f2, value: 1}\n"},
        EditCase{"LoadingScreenGraph",
                 "loading:\n  nodes:\n    - {class: FloatOperator, value: 1}\nnodes:\n  - {class: "
                 "FloatOperator, name: x}\n",
                 {{"loading.#1.value", "2"}},
                 "loading:\n  nodes:\n    - {class: FloatOperator, value: 2}\nnodes:\n  - {class: "
                 "FloatOperator, name: x}\n"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::string source;
    std::vector<Assignment> set;
    std::string error;  // what() begins with this
};
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class SourceEditRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SourceEditRefusal, NamesWhereAndChangesNothing) {
    const RefusalCase& c = GetParam();
    SourceEditor editor(c.source, kFile);
    try {
        editor.set(c.set);
        ADD_FAILURE() << "accepted";
    } catch (const SourceError& e) {
        EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error) << e.what();
    }
    EXPECT_EQ(editor.text(), c.source);
    EXPECT_FALSE(editor.canUndo());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SourceEditRefusal,
    ::testing::Values(
        RefusalCase{"UnknownNode",
                    kBlock,
                    {{"nope.value", "1"}},
                    "show.yaml:3:3: no node is named 'nope' in the show"},
        RefusalCase{"NoSuchItem",
                    kBlock,
                    {{"#9.value", "1"}},
                    "show.yaml:3:3: there is no item 9: the show has 3"},
        RefusalCase{"UnknownField",
                    kBlock,
                    {{"kick.radius", "1"}},
                    "show.yaml:3:5: Clamp has no field 'radius' (its fields: min, max)"},
        RefusalCase{
            "WrongKind",
            kBlock,
            {{"kick.max", "[1, 2]"}},
            "show.yaml:5:10: setting kick.max to [1, 2]: expected a Float value, not a list"},
        RefusalCase{"NotANumber",
                    kBlock,
                    {{"level.value", "high"}},
                    "show.yaml:7:52: setting level.value to high: expected a number, found 'high'"},
        RefusalCase{"OutsideTheFixedPoint",
                    kBlock,
                    {{"kick.max", "9000"}},
                    "show.yaml:5:10: setting kick.max to 9000: value 9000 is outside -8192 ... "
                    "8191.999"},
        RefusalCase{"OutsideTheFieldsLimits",
                    kBlockScalar,
                    {{"t.style", "20"}},
                    "show.yaml:7:12: setting t.style to 20: Text.style takes 0-15 bits; 20 is "
                    "outside"},
        RefusalCase{"MalformedValue",
                    kBlock,
                    {{"level.value", "[1, 2"}},
                    "show.yaml:7:52: the value '[1, 2' is not YAML"},
        RefusalCase{"ValueWithAComment",
                    kBlock,
                    {{"kick.max", "1 # more"}},
                    "show.yaml:5:10: the value '1 # more' holds more than one value, or a comment"},
        RefusalCase{"ValueOverTwoLines",
                    kBlock,
                    {{"kick.max", "[1,\n2]"}},
                    "show.yaml:5:10: the value '[1,\n2]' must be one line"},
        RefusalCase{"ValueThatBreaksTheFlowMap",
                    kBlock,
                    {{"level.value", "2, name: other"}},
                    "show.yaml:7:52: the value '2, name: other' "},
        RefusalCase{
            "EmptyValue", kBlock, {{"kick.max", " "}}, "show.yaml:5:10: the value ' ' is empty"},
        RefusalCase{"AnchoredTextAnAliasRepeats",
                    kAnchors,
                    {{"a.value", "3"}},
                    "show.yaml:2:44: this text is shared: the anchor &two at 2:44 is repeated by "
                    "the alias at 3:44"},
        RefusalCase{"NodeThatIsAnAlias",
                    kAliasedNode,
                    {{"#2.value", "3"}},
                    "show.yaml:2:41: this value is reached through the alias *blob at 3:5"},
        RefusalCase{"NodeAnAliasRepeats",
                    kAliasedNode,
                    {{"#1.value", "3"}},
                    "show.yaml:2:41: this text is shared: the anchor &blob at 2:5"},
        RefusalCase{"FieldInsertedIntoSharedNode",
                    "nodes:\n  - &c {class: Clamp}\n  - *c\n",
                    {{"#1.max", "3"}},
                    "show.yaml:2:5: this text is shared: the anchor &c at 2:5"},
        RefusalCase{"ClipOfManyWithoutIndex",
                    kTimeline,
                    {{"timeline.ramp.start", "1"}},
                    "show.yaml:6:3: 'ramp' has 2 clips: say which, as timeline.ramp[0] to [1]"},
        RefusalCase{"ClipIndexPastTheEnd",
                    kTimeline,
                    {{"timeline.ramp[2].start", "1"}},
                    "show.yaml:6:3: 'ramp' has 2 clips, counted from 0"},
        RefusalCase{"ClipOfANodeWithout",
                    kTimeline,
                    {{"timeline.nope.start", "1"}},
                    "show.yaml:6:3: no clip of the timeline shows 'nope'"},
        RefusalCase{"UnknownClipKey",
                    kTimeline,
                    {{"timeline.ramp[0].speed", "1"}},
                    "show.yaml:6:7: a clip has no key 'speed'"},
        RefusalCase{"KeyPastTheEnd",
                    kTimeline,
                    {{"ramp.value.keys[2].time", "1"}},
                    "show.yaml:4:19: this list has 2 items, counted from 0"},
        RefusalCase{
            "KeyMovedPastTheNext", kTimeline, {{"ramp.value.keys[0].time", "3"}}, "show.yaml:4:"},
        RefusalCase{
            "UnknownCurveKey",
            kTimeline,
            {{"ramp.value.speed", "1"}},
            "show.yaml:4:78: setting ramp.value.speed to 1: unknown key 'speed' in a curve"},
        RefusalCase{"AllOrNothing",
                    kBlock,
                    {{"kick.max", "2"}, {"kick.min", "low"}},
                    "show.yaml:6:10: setting kick.min to low: expected a number"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(SourceEditAddress, MalformedAddressesAreRefusedBeforeTheSourceIsRead) {
    const SourceEditor editor(kBlock, kFile);
    for (const char* address : {"kick", "kick.", "kick.max[", "kick.max[x]", "#0.value", "#.value",
                                "timeline.ramp[1]", "kick.max]"}) {
        EXPECT_THROW(editor.set({{address, "1"}}), AddressError) << address;
    }
}

TEST(SourceEditor, ValuesAsTheSourceWritesThemOrTheirDefaults) {
    const SourceEditor editor(kTimeline, kFile);
    const SourceValue written = editor.value("ramp.value.keys[1]");
    EXPECT_EQ(written.text, "{time: 2, value: 1, type: smooth}");
    EXPECT_FALSE(written.byDefault);
    EXPECT_EQ(written.at.line, 4);
    EXPECT_EQ(written.at.column, 28);
    EXPECT_EQ(written.value["type"].as<std::string>(), "smooth");

    const SourceValue offset = editor.value("timeline.ramp[0].offset");
    EXPECT_EQ(offset.text, "0");
    EXPECT_TRUE(offset.byDefault);
    EXPECT_EQ(editor.value("ramp.value.keys[1].in").text, "smooth") << "in follows type";
    EXPECT_EQ(editor.value("ramp.value.keys[0].tension").text, "0");

    EXPECT_EQ(SourceEditor(kFoldedText, kFile).value("t.text").text,
              "two words\n      over two lines");

    const SourceEditor clamp(kBlock, kFile);
    EXPECT_EQ(clamp.value("kick.min").text, "0");
    EXPECT_TRUE(clamp.value("kick.min").byDefault);

    const SourceEditor anchors(kAnchors, kFile);
    EXPECT_EQ(anchors.value("b.value").text, "*two");
    EXPECT_EQ(anchors.value("b.value").value.as<double>(), 2) << "parsed through the alias";
}

TEST(SourceEditor, ListsEveryNodeWithClassAndPlace) {
    const SourceEditor editor(kBlock, kFile);
    const std::vector<SourceNodeEntry> nodes = editor.nodes();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].name, "kick");
    EXPECT_EQ(nodes[0].className, "Clamp");
    EXPECT_EQ(nodes[0].at.line, 3);
    EXPECT_EQ(nodes[1].item, 2);
    EXPECT_EQ(nodes[1].name, "level");
    EXPECT_EQ(nodes[1].at.line, 7);
    EXPECT_EQ(nodes[1].at.column, 9);
    EXPECT_EQ(nodes[2].name, "bare");

    const std::vector<SourceNodeEntry> copies = SourceEditor(kAliasedNode, kFile).nodes();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_FALSE(copies[0].shared);
    EXPECT_TRUE(copies[1].shared);
    EXPECT_EQ(copies[1].className, "FloatOperator");
}

TEST(SourceEditor, UndoAndRedoRestoreEveryTextExactly) {
    SourceEditor editor(kTimeline, kFile);
    std::vector<std::string> texts = {editor.text()};
    editor.apply(editor.set({{"ramp.value.after", "oscillate"}}));
    texts.push_back(editor.text());
    editor.apply(editor.moveClip("timeline.ramp[1]", 6));
    texts.push_back(editor.text());
    EXPECT_NE(texts.back().find("{node: ramp, start: 6, end: 10, offset: 4}"), std::string::npos)
        << texts.back();
    editor.apply(editor.moveKey("ramp.value", 1, 2.5, -1));
    texts.push_back(editor.text());
    EXPECT_NE(texts.back().find("{time: 2.5, value: -1, type: smooth}"), std::string::npos)
        << texts.back();
    EXPECT_EQ(editor.nextUndo().label, "move ramp.value.keys[1] to 2.5 s, -1");

    for (size_t i = texts.size() - 1; i > 0; --i) {
        ASSERT_TRUE(editor.canUndo());
        editor.undo();
        EXPECT_EQ(editor.text(), texts[i - 1]);
    }
    EXPECT_FALSE(editor.canUndo());
    for (size_t i = 1; i < texts.size(); ++i) {
        ASSERT_TRUE(editor.canRedo());
        editor.redo();
        EXPECT_EQ(editor.text(), texts[i]);
    }
    EXPECT_FALSE(editor.canRedo());

    // A new command after an undo drops what could be redone.
    editor.undo();
    editor.apply(editor.set({{"timeline.ramp[0].end", "3"}}));
    EXPECT_FALSE(editor.canRedo());
}

TEST(SourceEditor, CommandsAreForTheTextTheyWereMadeFor) {
    SourceEditor editor(kBlock, kFile);
    const EditCommand stale = editor.set({{"kick.max", "2"}});
    editor.apply(editor.set({{"kick.max", "30"}}));
    EXPECT_THROW(editor.apply(stale), std::logic_error);
    EXPECT_NE(editor.text().find("max: 30 "), std::string::npos);
}

TEST(SourceEditor, MoveKeyIsRefusedPastItsNeighbour) {
    const SourceEditor editor(kTimeline, kFile);
    EXPECT_THROW(editor.moveKey("ramp.value", 0, 5, 0), SourceError);
    EXPECT_EQ(editor.value("ramp.value.keys[0]").text, "[0, 0]");
}

}  // namespace

namespace {

// Lines of before that after replaces, and lines of after that replace them, outside the
// lines both begin and end with.
std::pair<size_t, size_t> changedLines(const std::string& before, const std::string& after) {
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        for (size_t at = 0; at < text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            out.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return out;
    };
    const std::vector<std::string> a = lines(before), b = lines(after);
    size_t head = 0, tail = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    return {a.size() - head - tail, b.size() - head - tail};
}

TEST(SourceEditShowcase, EachKindOfSetChangesOneLineOfTheEmbeddedShow) {
    const std::filesystem::path file = std::string(QF_SOURCE_DIR) + "/src/content/showcase.yaml";
    const auto bytes = qf::files::readFile(file, qf::files::kMaxSourceBytes);
    const SourceEditor editor(std::string(bytes.begin(), bytes.end()), file);
    const std::vector<Assignment> sets = {
        {"aspect.value", "1.5"},                      // a number in a flow map
        {"kick.min", "0.1"},                          // a new line before children
        {"band.range[1]", "12"},                      // an item of a list
        {"treble.range", "[50, 150]"},                // a whole list
        {"qualityScale.index", "3"},                  // a link becomes a constant
        {"#224.clearColor", "\"#102030ff\""},         // a colour, by item number
        {"#224.eye[2].keys[1].time", "7.5"},          // a key of a component's curve
        {"#224.roll.keys[0].tension", "0.3"},         // a short key becomes a map
        {"timeline.tunnelPass.start", "65"},          // a clip
        {"timeline.titleLayer.scale", "2"},           // a clip's key left out
        {"loading.#1.size[0].keys[1].time", "2.5"}};  // the loading screen
    for (const Assignment& set : sets) {
        const std::string after = editor.textAfter(editor.set({set}));
        const auto [removed, added] = changedLines(editor.text(), after);
        EXPECT_EQ(added, 1u) << set.address;
        EXPECT_LE(removed, 1u) << set.address;
    }
}

}  // namespace

namespace {

// Over the decompiler's block style and every class: a field set to its own text leaves the
// text as it was, and one left out set to its default gains a line and keeps the stream.
TEST(SourceEditRoundTrip, OwnValuesAndDefaultsKeepTheStream) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qf_source_edit_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const uint32_t seed : {1u, 3u}) {
        const std::vector<uint8_t> stream = qf::testing::randomShow(seed, 20);
        const DecompiledShow show = decompileStream(stream, "show");
        for (const auto& png : show.pngs) qf::files::writeFileAtomically(dir / png.name, png.bytes);
        const SourceEditor editor(show.source, dir / "show.yaml");
        int sets = 0;
        for (const SourceNodeEntry& node : editor.nodes()) {
            for (const qf::FieldSchema& field : qf::findClassByName(node.className)->fields) {
                const std::string address = std::string(node.loading ? "loading.#" : "#") +
                                            std::to_string(node.item) + "." + field.name;
                const SourceValue v = editor.value(address);
                const bool parameter = field.kind == qf::FieldKind::Parameter;
                if (v.text.find('\n') != std::string::npos || (v.byDefault && !parameter)) continue;
                EditCommand command;
                try {
                    command = editor.set({{address, v.text}});
                } catch (const SourceError& e) {
                    // Random values may lie outside a field's limits, which a set refuses.
                    EXPECT_NE(std::string(e.what()).find("is outside"), std::string::npos)
                        << e.what();
                    continue;
                }
                ++sets;
                const std::string after = editor.textAfter(command);
                if (!v.byDefault) {
                    EXPECT_EQ(after, editor.text()) << address;
                } else {
                    EXPECT_EQ(changedLines(editor.text(), after),
                              std::make_pair(size_t{0}, size_t{1}))
                        << address;
                    EXPECT_EQ(compileShow(after, dir / "show.yaml"), stream) << address;
                }
            }
        }
        EXPECT_GT(sets, 50) << "seed " << seed;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The compiler's fuzzing corpus, hostile sources among them: reading positions, getting and
// setting end in a value, a command or a SourceError, never in a crash or another error.
TEST(SourceEditHostileSources, TheCompilersFuzzingCorpusIsReadOrRefused) {
    int opened = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QF_SHOW_FUZZ_CORPUS)) {
        const auto bytes = qf::files::readFile(entry.path(), qf::files::kMaxSourceBytes);
        try {
            const SourceEditor editor(std::string(bytes.begin(), bytes.end()), kFile);
            ++opened;
            const std::vector<SourceNodeEntry> nodes = editor.nodes();
            for (size_t i = 0; i < std::min<size_t>(nodes.size(), 2); ++i) {
                const qf::ClassSchema* schema = qf::findClassByName(nodes[i].className);
                if (!schema || schema->fields.empty()) continue;
                const std::string address = std::string(nodes[i].loading ? "loading.#" : "#") +
                                            std::to_string(nodes[i].item) + "." +
                                            schema->fields.front().name;
                try {
                    editor.value(address);
                    editor.textAfter(editor.set({{address, "1"}}));
                } catch (const SourceError&) {
                }
            }
        } catch (const SourceError&) {
        }
    }
    EXPECT_GT(opened, 100);

    // Children lists that alias the level below, each twice: 2^30 nodes once expanded.
    std::string bomb = "nodes:\n  - {class: Multiply, children: &c0 [{class: LocalTime}]}\n";
    for (int level = 1; level <= 30; ++level) {
        const std::string below =
            "{class: Multiply, children: *c" + std::to_string(level - 1) + "}";
        bomb += "  - {class: Multiply, children: &c" + std::to_string(level) + " [" + below + ", " +
                below + "]}\n";
    }
    EXPECT_THROW(SourceEditor(bomb, kFile), SourceError);
}

}  // namespace
