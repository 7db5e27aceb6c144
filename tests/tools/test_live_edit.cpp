// Live edits of a loaded show: a source edit's new values reach the graph without a reload and
// invalidate what reads them (and only that), undo brings the old values back, and the changes
// a live edit cannot carry are named as needing a reload.

#include <gtest/gtest.h>

#include <memory>

#include "core/animation_operator.h"
#include "core/graph_loader.h"
#include "core/int_operator.h"
#include "core/timeline_clip.h"
#include "live_edit.h"
#include "show_source.h"
#include "source_editor.h"

namespace {

using namespace qf;
using namespace qf::authoring;

const std::string kShow = R"(nodes:
  - class: Multiply
    name: product
    children:
      - {class: FloatOperator, name: gain, value: 2}
      - class: FloatOperator
        name: ramp
        value: {keys: [[0, 0], [10, 10]]}
  - class: Clamp
    name: limited
    max: 100
    children:
      - {class: FloatOperator, value: {link: product}}
  - {class: FloatOperator, name: bystander, value: 7}
  - class: Rect
    name: box
    size: [4, 4]
    color: "#ff0000ff"
    children:
      - {class: Canvas, name: ground, width: 8, height: 8}
timeline:
  - - {node: product, start: 0, end: 10}
    - {node: limited, start: 10, end: 20}
)";

// A show as the editor holds it: its stream, what the stream says, and the graph loaded from it.
struct LoadedShow {
    std::vector<uint8_t> stream;
    SourceMap map;
    StreamModel model;
    std::unique_ptr<Graph> graph;

    explicit LoadedShow(const std::string& text) {
        stream = compileShow(text, "live.yaml", nullptr, &map);
        model = readStreamModel(stream);
        GraphLoader loader(stream, DisplaySettings{});
        loader.load();
        graph = loader.release();
    }

    Operator* named(const std::string& name) const {
        for (size_t i = 1; i < map.names.size(); ++i)
            if (map.names[i] == name) return graph->item(static_cast<int32_t>(i));
        return nullptr;
    }
    float valueAt(const std::string& name, float t) const {
        graph->context.setTime(t);
        return asScalar(named(name))->getValue();
    }
    // Every node computed, so that only what an edit reaches is dirty afterwards.
    void settle() const {
        for (size_t i = 1; i < graph->items.size(); ++i) graph->items[i]->process();
    }
};

// What an edit of the source does to the running show: the plan from the old stream to the new.
LivePlan planFor(const LoadedShow& show, const std::string& text) {
    SourceMap map;
    const std::vector<uint8_t> stream = compileShow(text, "live.yaml", nullptr, &map);
    return planLiveEdit(show.model, readStreamModel(stream), &map.names);
}

// Applies the editor's current text to the show, as the editor does after each command.
void sync(LoadedShow& show, const SourceEditor& editor) {
    SourceMap map;
    std::vector<uint8_t> stream = compileShow(editor.text(), "live.yaml", nullptr, &map);
    StreamModel model = readStreamModel(stream);
    const LivePlan plan = planLiveEdit(show.model, model, &map.names);
    ASSERT_EQ(plan.reload, "");
    ASSERT_EQ(applyLivePlan(*show.graph, plan), "");
    show.stream = std::move(stream);
    show.model = std::move(model);
}

TEST(LiveEdit, AConstantReachesTheGraphInvalidatesItsReadersAndUndoRestoresIt) {
    LoadedShow show(kShow);
    SourceEditor editor(kShow, "live.yaml");
    EXPECT_FLOAT_EQ(show.valueAt("product", 5), 10.0f);
    show.settle();

    editor.apply(editor.set({{"gain.value", "3"}}));
    sync(show, editor);
    EXPECT_TRUE(show.named("product")->isDirty());
    EXPECT_TRUE(show.named("limited")->isDirty());
    EXPECT_FALSE(show.named("bystander")->isDirty());
    EXPECT_FALSE(show.named("ramp")->isDirty());
    EXPECT_FLOAT_EQ(show.valueAt("product", 5), 15.0f);
    EXPECT_FLOAT_EQ(asScalar(show.named("limited"))->getValue(), 15.0f);

    editor.undo();
    sync(show, editor);
    EXPECT_FLOAT_EQ(show.valueAt("product", 5), 10.0f);
    editor.redo();
    sync(show, editor);
    EXPECT_FLOAT_EQ(show.valueAt("product", 5), 15.0f);
}

TEST(LiveEdit, CurvesTakeMovedAddedAndRemovedKeysAndTheirModes) {
    LoadedShow show(kShow);
    SourceEditor editor(kShow, "live.yaml");
    struct Case {
        const char* address;
        const char* value;
        float at, expected;  // ramp's value at `at` after the edit
    } cases[] = {
        {"ramp.value.keys[1].value", "20", 5, 10},
        {"ramp.value.keys", "[[0, 0], [5, 10], [10, 0]]", 5, 10},
        {"ramp.value.keys", "[[0, 4]]", 5, 4},
        {"ramp.value", "{after: cycle, keys: [[0, 0], [2, 2]]}", 3, 1},
        {"ramp.value", "{keys: [{time: 0, value: 0, type: step}, [2, 2]]}", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " = " + c.value);
        SourceEditor fresh(kShow, "live.yaml");
        LoadedShow s(kShow);
        fresh.apply(fresh.set({{c.address, c.value}}));
        sync(s, fresh);
        EXPECT_FLOAT_EQ(s.valueAt("ramp", c.at), c.expected);
    }
    // A changed curve is seen at once where the time already stands.
    show.graph->context.setTime(5);
    show.settle();
    editor.apply(editor.moveKey("ramp.value", 1, 10, 30));
    sync(show, editor);
    EXPECT_TRUE(show.named("product")->isDirty());
    EXPECT_FLOAT_EQ(asScalar(show.named("product"))->getValue(), 30.0f);
}

TEST(LiveEdit, VectorsAndColoursSetEveryComponent) {
    LoadedShow show(kShow);
    SourceEditor editor(kShow, "live.yaml");
    show.settle();
    editor.apply(editor.set({{"box.color", "\"#10203040\""}, {"box.size[1]", "6"}}));
    sync(show, editor);
    Operator* box = show.named("box");
    EXPECT_TRUE(box->isDirty());
    EXPECT_FALSE(show.named("ground")->isDirty());
    const ClassSchema& schema = *findClass(box->getType());
    Operator* color = parameterOf(*box, schema, 2);
    Operator* size = parameterOf(*box, schema, 1);
    ASSERT_TRUE(color && size);
    const int32_t bytes[] = {0x10, 0x20, 0x30, 0x40};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<IntOperator*>(color->parameter(i))->getValue(), bytes[i]);
    EXPECT_EQ(static_cast<IntOperator*>(size->parameter(1))->getValue(), 6);
}

TEST(LiveEdit, ClipsMoveWithoutAReloadAndTheShowEndsWhereTheLastOneEnds) {
    LoadedShow show(kShow);
    SourceEditor editor(kShow, "live.yaml");
    EXPECT_EQ(show.graph->lengthMs, 20000);
    editor.apply(editor.moveClip("timeline.limited[0]", 12));
    sync(show, editor);
    EXPECT_EQ(show.graph->lengthMs, 22000);
    const auto* clip = show.graph->tracks[0]->pointerAt<TimelineClip>(1);
    EXPECT_FLOAT_EQ(clip->start(), 12.0f);
    EXPECT_FLOAT_EQ(clip->end(), 22.0f);
    EXPECT_EQ(clip->op(), show.named("limited"));
    ASSERT_EQ(activeClips(show.graph->context.timeline(), 21.0f).size(), 1u);
    EXPECT_EQ(activeClips(show.graph->context.timeline(), 21.0f)[0], clip);

    // A stated length holds whatever the clips do, and going back to none ends at the clips.
    for (const auto& [text, lengthMs] :
         {std::pair{kShow + "length: 50\n", 50000}, std::pair{kShow, 20000}}) {
        SourceMap map;
        const std::vector<uint8_t> stream = compileShow(text, "live.yaml", nullptr, &map);
        StreamModel model = readStreamModel(stream);
        const LivePlan plan = planLiveEdit(show.model, model, &map.names);
        EXPECT_TRUE(plan.lengthChanged);
        ASSERT_EQ(applyLivePlan(*show.graph, plan), "");
        EXPECT_EQ(show.graph->lengthMs, lengthMs);
        show.model = std::move(model);
    }
}

// Each edit that changes what the show is rather than its values, with the reason given.
TEST(LiveEdit, StructuralChangesAskForAReloadNamingWhat) {
    LoadedShow show(kShow);
    struct Case {
        const char* address;
        const char* value;
        const char* reason;
    } cases[] = {
        {"gain.value", "{link: bystander}",
         "FloatOperator 'gain': value changed from a constant "
         "to a link"},
        {"gain.value", "{keys: [[0, 1]]}", "changed from a constant to a curve"},
        {"#5.value", "{link: gain}", "links to another node"},
        {"ground.width", "16", "Canvas 'ground': width is read when the show loads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        SourceEditor editor(kShow, "live.yaml");
        const LivePlan plan = planFor(show, editor.textAfter(editor.set({{c.address, c.value}})));
        EXPECT_NE(plan.reload.find(c.reason), std::string::npos) << plan.reload;
    }
    std::string added = kShow;
    added.insert(added.find("timeline:"), "  - {class: FloatOperator, name: extra}\n");
    EXPECT_EQ(planFor(show, added).reload, "nodes were added or removed");
    std::string linked = kShow +
                         "crossLinks:\n  - {consumer: limited, producer: bystander, "
                         "position: 1}\n";
    EXPECT_EQ(planFor(show, linked).reload, "the cross links changed");
    EXPECT_EQ(planFor(show, kShow + "    - {node: bystander, start: 30, end: 40}\n").reload,
              "clips were added or removed");
    std::string other = kShow;
    other.replace(other.find("node: limited"), 13, "node: bystander");
    EXPECT_EQ(planFor(show, other).reload, "a clip shows another node");
    // The same text needs nothing.
    EXPECT_TRUE(planFor(show, kShow).empty());
}

// A stale record (the graph no longer holds what `before` says) is refused, not half applied.
TEST(LiveEdit, ARecordOfAnotherModeIsRefusedAndLeavesTheGraph) {
    LoadedShow show(kShow);
    ParameterValueRecord constant;
    constant.constant = {fixedSteps(4)};
    ParameterValueRecord curve;
    curve.mode = kAnimated;
    curve.curves.resize(1);
    curve.curves[0].keys.resize(1);
    const int32_t gain = 2;
    EXPECT_EQ(applyParameter(*show.graph, gain, 0, constant, curve),
              "changed from a constant to a curve");
    EXPECT_FLOAT_EQ(show.valueAt("gain", 0), 2.0f);
    // A constant written to a curve-driven parameter finds no curve to replace.
    EXPECT_EQ(applyParameter(*show.graph, gain, 0, curve, curve), "is not animated here");
    EXPECT_EQ(applyParameter(*show.graph, gain, 0, constant, constant), "");
    EXPECT_FLOAT_EQ(show.valueAt("gain", 0), 4.0f);
}

}  // namespace
