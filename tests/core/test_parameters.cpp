// Parameter records of every kind and mode, and the wiring of links and curves.

#include <gtest/gtest.h>

#include "core/animation_operator.h"
#include "core/demo_context.h"
#include "core/graph_loader.h"
#include "core/vector_parameters.h"
#include "support/show_builder.h"

namespace {

using namespace qf;
using namespace qf::testing;

// Loads one parameter from a record and checks the record is consumed exactly.
template <class P>
struct Loaded {
    // Members are built in this order and destroyed in reverse. The arena takes the context in its
    // initializer, so the context must stay above it, and the parameter goes away before the arena
    // that holds the operators its load created.
    DemoContext context;
    OperatorArena arena{context};
    P parameter;
    size_t consumed = 0;
    explicit Loaded(const StreamWriter& w) {
        LoadContext in(w.bytes, arena);
        parameter.load(in);
        consumed = in.offset();
    }
};

// Each record is one mode byte followed by its components, and the consumed counts follow from
// that: a color is 1 + 4 * 1 = 5 bytes, two ints are 1 + 2 * 4 = 9 and three ints are 1 + 3 * 4 =
// 13.
TEST(Parameters, ConstantsOfEveryKindReadTheirValues) {
    {
        Loaded<ColorOperator> c(StreamWriter().constColor(16, 32, 64, 128));
        const Color v = c.parameter.getComponents();
        EXPECT_EQ(std::vector<int>({v.r, v.g, v.b, v.a}), std::vector<int>({16, 32, 64, 128}));
        EXPECT_EQ(c.consumed, 5u);
    }
    {
        Loaded<Vector2IntOperator> v(StreamWriter().constVec2i(-7, 1 << 20));
        EXPECT_EQ(v.parameter.getComponents().x, -7);
        EXPECT_EQ(v.parameter.getComponents().y, 1 << 20);
        EXPECT_EQ(v.consumed, 9u);
    }
    {
        // Thirteen bytes are the mode byte plus four numbers of three bytes. The values are the
        // limits of 24 signed bits in steps of 1/1024: -8192 is -2^23 / 1024 and 8191.9990234375
        // is (2^23 - 1) / 1024. A float holds them exactly, so plain equality works.
        Loaded<Vector4FloatOperator> v(
            StreamWriter().constVec4(0.5, -8192, 8191.9990234375, 1.0 / 1024));
        const Vec4 x = v.parameter.getComponents();
        EXPECT_EQ(x.x, 0.5f);
        EXPECT_EQ(x.y, -8192.0f);
        EXPECT_EQ(x.z, 8191.9990234375f);
        EXPECT_EQ(x.w, 1.0f / 1024);
        EXPECT_EQ(v.consumed, 13u);
    }
    {
        Loaded<Vector3IntOperator> v(StreamWriter().constVec3i(1, 2, 3));
        EXPECT_EQ(v.parameter.getComponents().z, 3);
        EXPECT_EQ(v.consumed, 13u);
    }
}

TEST(Parameters, ColorComponentsKeepOnlyTheirLowByte) {
    ColorOperator c;
    // 300 is 256 + 44, so 44 remains, and -1 has all its low bits set, which reads as 255. Values
    // wrap rather than clamp.
    c.component(0).setValue(300);
    c.component(3).setValue(-1);
    EXPECT_EQ(c.getComponents().r, 44);
    EXPECT_EQ(c.getComponents().a, 255);
    // A packed color holds red in its lowest byte and alpha in its highest.
    c.setComponents(0x80402010u);
    EXPECT_EQ(c.getComponents().r, 0x10);
    EXPECT_EQ(c.getComponents().a, 0x80);
}

TEST(Parameters, UnknownModesConsumeOnlyTheModeByte) {
    for (uint8_t mode : {3, 4, 255}) {
        // The three numbers after the mode byte are bait: a consumed count of 1 shows that they
        // were left unread, and the components keep their zero.
        Loaded<Vector3FloatOperator> v(StreamWriter().byte(mode).fixed(1).fixed(2).fixed(3));
        EXPECT_EQ(v.consumed, 1u) << int(mode);
        EXPECT_EQ(v.parameter.getComponents().x, 0.0f);
    }
}

TEST(Parameters, AnimatedVectorsShareOneTimeSourceAcrossTheirCurves) {
    StreamWriter w;
    w.animated();
    // Component c climbs from 0 at time 0 to 100 * (c + 1) at time 1, so every curve gives a
    // different value and a mixed-up wiring would show.
    for (int c = 0; c < 4; ++c) w.curve(0, 0, {{0, 0}, {1, 100.0 * (c + 1)}});
    Loaded<ColorOperator> color(w);
    EXPECT_EQ(color.consumed, w.size());
    DemoContext& context = color.context;
    // Four curves but a single listener: one time source is made per vector, not per component.
    ASSERT_EQ(context.timeListeners().count(), 1);
    Operator* timeSource = context.timeListeners().pointerAt<Operator>(0);
    int curves = 0;
    for (const auto& op : color.arena.operators()) curves += op->getType() == 8;
    EXPECT_EQ(curves, 4);
    EXPECT_EQ(timeSource->outputs().size(), 4u);
    // Component i: time source -> curve -> component.
    for (int i = 0; i < 4; ++i) {
        const Operator& component = color.parameter.component(i);
        ASSERT_EQ(component.inputCount(), 1);
        EXPECT_EQ(component.input(0)->getType(), 8);
        EXPECT_EQ(component.input(0)->input(0), timeSource);
    }
    // Halfway the curves give 50, 100, 150 and 200, all within a byte. At time 1 the blue and
    // alpha values, 300 and 400, would wrap.
    context.setTime(0.5f);
    EXPECT_EQ(color.parameter.getComponents().r, 50);
    EXPECT_EQ(color.parameter.getComponents().g, 100);
    EXPECT_EQ(color.parameter.getComponents().a, 200);
}

TEST(Parameters, AnimatedAndLinkedIntsRoundTheirSource) {
    // roundToInt adds a half and truncates: 2.5 -> 3 but -2.5 -> -2.
    struct Case {
        double value;
        int32_t expected;
    } cases[] = {{2.5, 3}, {-2.5, -2}, {-1.7, -1}, {-0.4, 0}, {7.49, 7}};
    // Both routes into an int must round alike: a link to a float operator in a loaded graph, and
    // a curve of the parameter's own. For example, -1.7 + 0.5 = -1.2 truncates to -1.
    for (const Case& c : cases) {
        ShowBuilder show;
        const int32_t source = show.add(type_id::FloatOperator, StreamWriter().constFloat(c.value));
        const int32_t owner = show.add(type_id::SwitchFloat, StreamWriter().linked(source));
        const auto bytes = show.build();
        GraphLoader loader(bytes, {});
        loader.load();
        // The cast is unchecked and relies on parameter 0 of a SwitchFloat being its int index.
        auto* index = static_cast<IntOperator*>(loader.graph().item(owner)->parameter(0));
        EXPECT_EQ(index->getValue(), c.expected) << c.value;

        // With its single key at time 0, the curve gives the case's value there without
        // interpolating.
        Loaded<IntOperator> animated(StreamWriter().animatedScalar(0, 0, {{0, c.value}}));
        animated.context.setTime(0.0f);
        EXPECT_EQ(animated.parameter.getValue(), c.expected) << c.value;
    }
}

TEST(Parameters, SettingAnUnchangedValueStillInvalidatesTheOwner) {
    struct Owner : FloatOperator {
        Vector2FloatOperator* offset = addParameter<Vector2FloatOperator>("offset");
    } owner;
    owner.offset->setComponents({1, 2});
    // Setting the components above already made the owner dirty, so the flag is cleared and the
    // revision noted to isolate the next call.
    owner.clearDirty();
    const int32_t revision = owner.getRevision();
    // x is already 1. The call must still reach the owner through the vector parameter and raise
    // its revision exactly once.
    owner.offset->component(0).setValue(1.0f);
    EXPECT_TRUE(owner.isDirty());
    EXPECT_EQ(owner.getRevision(), revision + 1);
}

}  // namespace
