// Keyframed curves: loading and rejecting curve records, segment interpolation, tangents, the
// out-of-range mappers, and when a time change is passed on to the curve's outputs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/animation_operator.h"
#include "core/demo_context.h"
#include "core/float_operator.h"
#include "core/stream_reader.h"
#include "support/stream_writer.h"

namespace qf {
namespace {

using qf::testing::KeyRecord;
using qf::testing::StreamWriter;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class CurveTest : public ::testing::Test {
protected:
    // Loads one curve record, which must be consumed exactly.
    AnimationOperator* load(const StreamWriter& w) {
        LoadContext in(w.bytes, arena_);
        auto* curve = arena_.make<AnimationOperator>();
        curve->load(in);
        EXPECT_EQ(in.offset(), w.size());
        return curve;
    }
    AnimationOperator* curve(int32_t before, int32_t after, const std::vector<KeyRecord>& keys) {
        StreamWriter w;
        w.curve(before, after, keys);
        return load(w);
    }

    DemoContext context_;
    OperatorArena arena_{context_};
};

// --- loading ---------------------------------------------------------------------------------

TEST_F(CurveTest, LoadReadsModesAndKeyFieldsInStreamOrder) {
    StreamWriter w;
    w.curve(2, 3,
            {{.time = -1.5,
              .value = 4,
              .tension = 0.25,
              .continuity = -0.5,
              .bias = 0.75,
              .inType = 3,
              .outType = 1},
             {.time = 2,
              .value = -6.5,
              .tension = 1,
              .continuity = 0.125,
              .bias = -1,
              .inType = 2,
              .outType = 0}});
    w.byte(0xAB);  // the next record's first byte must be left alone
    LoadContext in(w.bytes, arena_);
    AnimationOperator curve;
    curve.load(in);

    EXPECT_EQ(in.offset(), w.size() - 1);
    EXPECT_EQ(curve.beforeMode(), 2);
    EXPECT_EQ(curve.afterMode(), 3);
    ASSERT_EQ(curve.keyCount(), 2);
    const CurveKey& a = curve.key(0);
    EXPECT_EQ(a.time, -1.5f);
    EXPECT_EQ(a.value, 4.0f);
    EXPECT_EQ(a.tension, 0.25f);
    EXPECT_EQ(a.continuity, -0.5f);
    EXPECT_EQ(a.bias, 0.75f);
    EXPECT_EQ(a.inType, 3);
    EXPECT_EQ(a.outType, 1);
    const CurveKey& b = curve.key(1);
    EXPECT_EQ(b.time, 2.0f);
    EXPECT_EQ(b.value, -6.5f);
    EXPECT_EQ(b.tension, 1.0f);
    EXPECT_EQ(b.continuity, 0.125f);
    EXPECT_EQ(b.bias, -1.0f);
    EXPECT_EQ(b.inType, 2);
    EXPECT_EQ(b.outType, 0);
}

TEST_F(CurveTest, MalformedRecordsAreRejectedAtTheOffendingByte) {
    struct Case {
        const char* name;
        std::function<void(StreamWriter&)> write;
        size_t offset;  // from the start of the curve record
        const char* reason;
    };
    const KeyRecord k0{.time = 0, .value = 0};
    const KeyRecord k1{.time = 1, .value = 1};
    // Records that fail after their modes carry valid non-zero ones, which must not stick.
    // Layout: before mode @0, after mode @4, key count @8, key i @12 + 17 i with its time at +0,
    // in type at +15 and out type at +16.
    const std::vector<Case> cases = {
        {"before mode too large", [&](StreamWriter& w) { w.curve(7, 0, {k0}); }, 0,
         "curve before mode 7 is outside 0 to 3"},
        {"before mode negative", [&](StreamWriter& w) { w.curve(-1, 0, {k0}); }, 0,
         "before mode -1 is outside 0 to 3"},
        {"after mode too large", [&](StreamWriter& w) { w.curve(0, 4, {k0}); }, 4,
         "curve after mode 4 is outside 0 to 3"},
        {"stream ends in the after mode", [&](StreamWriter& w) { w.int32(0).byte(0).byte(0); }, 4,
         "stream ends"},
        {"no keys", [&](StreamWriter& w) { w.curve(1, 2, {}); }, 8, "a curve with no keys"},
        {"negative key count", [&](StreamWriter& w) { w.int32(1).int32(2).int32(-2); }, 8,
         "a curve with no keys (key count -2)"},
        {"key count far beyond the stream",
         [&](StreamWriter& w) {
             w.curve(1, 2, {k0});
             w.patchInt32(8, INT32_MAX);
         },
         8, "key count 2147483647 needs 36507221999 bytes, but only 17 remain"},
        {"one key short",
         [&](StreamWriter& w) {
             w.curve(1, 2, {k0});
             w.patchInt32(8, 2);
         },
         8, "needs 34 bytes, but only 17 remain"},
        {"last key one byte short",
         [&](StreamWriter& w) {
             w.curve(1, 2, {k0});
             w.bytes.pop_back();
         },
         8, "needs 17 bytes, but only 16 remain"},
        {"in type above 3",
         [&](StreamWriter& w) {
             w.curve(1, 2, {{.time = 0, .value = 0, .inType = 4}, k1});
         },
         12 + 15, "curve key 0 in type 4 is outside 0 to 3"},
        {"out type above 3",
         [&](StreamWriter& w) {
             w.curve(1, 2, {k0, {.time = 1, .value = 0, .outType = 255}});
         },
         12 + 17 + 16, "curve key 1 out type 255 is outside 0 to 3"},
        {"repeated key time",
         [&](StreamWriter& w) {
             w.curve(1, 2, {k1, k1});
         },
         12 + 17, "curve key 1 time 1 is not after the previous key's time 1"},
        {"key time going back",
         [&](StreamWriter& w) {
             w.curve(1, 2, {k0, {.time = 2}, {.time = 1.5}});
         },
         12 + 34, "curve key 2 time 1.5 is not after the previous key's time 2"},
    };
    constexpr size_t kPrefix = 3;  // offsets must count from the stream start, not the record
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamWriter record;
        c.write(record);
        StreamWriter w;
        w.byte(9).byte(9).byte(9).append(record);
        LoadContext in(w.bytes, arena_);
        in.readBytes(kPrefix, "prefix");
        AnimationOperator curve;
        try {
            curve.load(in);
            ADD_FAILURE() << "loaded without an error";
        } catch (const StreamError& e) {
            EXPECT_EQ(e.offset(), kPrefix + c.offset);
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
        }
        // A rejected record changes nothing.
        EXPECT_EQ(curve.keyCount(), 0);
        EXPECT_EQ(curve.beforeMode(), 0);
        EXPECT_EQ(curve.afterMode(), 0);
    }
}

// --- out-of-range mappers ----------------------------------------------------------------------

TEST_F(CurveTest, OneKeyGivesItsValueAtEveryTimeWhateverTheModes) {
    for (int32_t before = 0; before <= 3; ++before) {
        for (int32_t after = 0; after <= 3; ++after) {
            AnimationOperator* c = curve(before, after, {{.time = 2.5, .value = 7.25}});
            for (float t : {-kInf, -1e30f, -3.0f, 2.5f, 2.75f, 40.0f, 1e30f, kInf}) {
                EXPECT_EQ(c->evaluate(t), 7.25f)
                    << "modes " << before << "/" << after << " at t = " << t;
            }
        }
    }
}

// The ramp (0 s, 0) -> (1 s, 1), both sides in the same mode.
TEST_F(CurveTest, UnitRampOutsideItsKeys) {
    struct Case {
        int32_t mode;
        float t;
        float expected;
    };
    const Case cases[] = {
        {0, 0.25f, 0.25f},
        {0, -1.0f, 0.0f},
        {0, 2.0f, 1.0f},
        // Cycle; a wrap that lands exactly on a period boundary takes the key the time
        // approaches from inside the range.
        {1, 1.25f, 0.25f},
        {1, -0.25f, 0.75f},
        {1, 3.5f, 0.5f},
        {1, -2.75f, 0.25f},
        {1, 2.0f, 0.0f},
        {1, -1.0f, 1.0f},
        // Cycle with offset: a straight ramp continues as the same line.
        {2, 1.25f, 1.25f},
        {2, -0.25f, -0.25f},
        {2, 3.5f, 3.5f},
        {2, -2.75f, -2.75f},
        {2, 2.0f, 2.0f},
        {2, -1.0f, -1.0f},
        // Oscillate: the first period past either end runs backwards.
        {3, 1.25f, 0.75f},
        {3, -0.25f, 0.25f},
        {3, 2.75f, 0.75f},
        {3, -1.75f, 0.25f},
        {3, 2.0f, 0.0f},
        {3, -1.0f, 1.0f},
    };
    AnimationOperator* byMode[4];
    for (int32_t m = 0; m < 4; ++m) {
        byMode[m] = curve(m, m, {{.time = 0, .value = 0}, {.time = 1, .value = 1}});
    }
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(byMode[c.mode]->evaluate(c.t), c.expected)
            << "mode " << c.mode << " at t = " << c.t;
    }
}

// Mappers against the obvious periodic extensions of the line v = 2 + 2 (t - 1) between the
// keys (1 s, 2) and (3 s, 6), swept over several periods on both sides. The sweep avoids the
// period boundaries, whose convention the table above pins down.
TEST_F(CurveTest, MappersMatchPeriodicExtensionsOfARamp) {
    auto line = [](double t) { return 2 + 2 * (t - 1); };
    auto wrap = [](double x, double period) { return x - period * std::floor(x / period); };
    const std::function<double(double)> reference[4] = {
        [&](double t) { return line(std::clamp(t, 1.0, 3.0)); },
        [&](double t) { return line(1 + wrap(t - 1, 2)); },
        [&](double t) { return line(t); },
        [&](double t) {
            double phase = wrap(t - 1, 4);
            return line(1 + (phase <= 2 ? phase : 4 - phase));
        },
    };
    for (int32_t mode = 0; mode < 4; ++mode) {
        AnimationOperator* c =
            curve(mode, mode, {{.time = 1, .value = 2}, {.time = 3, .value = 6}});
        for (int i = 0; i <= 80; ++i) {
            const float t = -9.875f + 0.25f * static_cast<float>(i);
            EXPECT_FLOAT_EQ(c->evaluate(t), static_cast<float>(reference[mode](t)))
                << "mode " << mode << " at t = " << t;
        }
    }
}

TEST_F(CurveTest, ExtremeTimesStayDefined) {
    const float extremes[] = {
        1e30f, -1e30f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), kInf,
        -kInf, kNaN};
    for (int32_t mode = 0; mode < 4; ++mode) {
        AnimationOperator* c =
            curve(mode, mode, {{.time = 0, .value = 0}, {.time = 1, .value = 1}});
        for (float t : extremes) {
            const float v = c->evaluate(t);  // the sanitizers watch the conversions here
            if (mode == 0 && !std::isnan(t)) {
                EXPECT_EQ(v, t < 0 ? 0.0f : 1.0f) << t;
            }
            if ((mode == 1 || mode == 3) && std::isfinite(t)) {
                EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << "mode " << mode << " at " << t << ": " << v;
            }
        }
    }
}

// --- interpolation and tangents ----------------------------------------------------------------

// Keys (0 s, 0, tension 0.5) and (1 s, 1, tension -1): the smooth tangents are 0.5 and 2, so
// smooth, eased and linear segments all differ. Values at a quarter of the segment.
TEST_F(CurveTest, SegmentValueByTypePair) {
    struct Case {
        uint8_t out;  // of the earlier key
        uint8_t in;   // of the later key
        float expected;
    };
    const Case cases[] = {
        {0, 0, 0.25f},                       // linear
        {1, 1, 0.1328125f},                  // hermite with tangents 0.5 and 2
        {3, 1, 0.0625f},                     // eased start: tangents 0 and 2
        {1, 3, 0.2265625f},                  // eased end: tangents 0.5 and 0
        {3, 3, 0.15625f},                    // smoothstep
        {0, 1, 0.220703125f},                // linear blending into hermite
        {1, 0, 0.162109375f},                // hermite blending into linear
        {0, 3, 0.244140625f},                // linear into eased end
        {3, 0, 0.109375f},                   // eased start into linear
        {0, 2, 0.1875f},                     // a step end contributes 0 to the blend
        {1, 2, 0.099609375f}, {2, 0, 0.0f},  // step holds the earlier value whatever comes after
        {2, 1, 0.0f},
    };
    for (const Case& c : cases) {
        AnimationOperator* curveUnderTest =
            curve(0, 0,
                  {{.time = 0, .value = 0, .tension = 0.5, .outType = c.out},
                   {.time = 1, .value = 1, .tension = -1, .inType = c.in}});
        EXPECT_FLOAT_EQ(curveUnderTest->evaluate(0.25f), c.expected)
            << "out " << int{c.out} << ", in " << int{c.in};
        EXPECT_EQ(curveUnderTest->key(0).outTangent, 0.5f);
        EXPECT_EQ(curveUnderTest->key(1).inTangent, 2.0f);
    }
}

TEST_F(CurveTest, StepHoldsUntilTheNextKeysTime) {
    AnimationOperator* c = curve(0, 0,
                                 {{.time = 0, .value = 1, .outType = 2},
                                  {.time = 1, .value = 5, .inType = 1},
                                  {.time = 2, .value = 3}});
    const std::pair<float, float> expected[] = {
        {0.0f, 1.0f}, {0.5f, 1.0f}, {0.999f, 1.0f}, {1.0f, 5.0f}, {1.5f, 4.0f}};
    for (auto [t, v] : expected) EXPECT_FLOAT_EQ(c->evaluate(t), v) << "t = " << t;
}

TEST_F(CurveTest, CatmullRomTangentsOnEquallySpacedKeys) {
    AnimationOperator* c = curve(0, 0,
                                 {{.time = 0, .value = 0, .inType = 1, .outType = 1},
                                  {.time = 1, .value = 2, .inType = 1, .outType = 1},
                                  {.time = 2, .value = 1, .inType = 1, .outType = 1},
                                  {.time = 3, .value = 5, .inType = 1, .outType = 1},
                                  {.time = 4, .value = 3, .inType = 1, .outType = 1}});
    // Half the difference of the neighbours; the end keys extrapolate from their inner
    // neighbour, and their outer sides stay 0.
    EXPECT_FLOAT_EQ(c->evaluate(1.5f), 1.375f);
    const float in[] = {0.0f, 0.5f, 1.5f, 1.0f, -3.5f};
    const float out[] = {2.75f, 0.5f, 1.5f, 1.0f, 0.0f};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(c->key(i).inTangent, in[i]) << "key " << i;
        EXPECT_FLOAT_EQ(c->key(i).outTangent, out[i]) << "key " << i;
    }
}

// Unequal spacing and non-zero tension, continuity and bias make the incoming and outgoing
// tangents differ, so swapped neighbours, signs or spacings show.
TEST_F(CurveTest, KochanekBartelsTangentsWithUnequalSpacing) {
    AnimationOperator* c =
        curve(0, 0,
              {{.time = 0, .value = 0},
               {.time = 1, .value = 1, .tension = 0.5, .continuity = 0.5, .bias = -0.5},
               {.time = 3, .value = 5}});
    c->evaluate(0.0f);
    // in = (1 * 0.5 * 0.5 + 4 * 1.5 * 1.5) * 0.5 * (0.5 * (1/3 - 0.5) + 0.5)
    // out = (4 * 1.5 * 0.5 + 1 * 0.5 * 1.5) * 0.5 * (0.5 * (2/3 - 0.5) + 0.5)
    const double in = 4.625 * (0.5 * (1.0 / 3 - 0.5) + 0.5);
    const double out = 1.875 * (0.5 * (2.0 / 3 - 0.5) + 0.5);
    EXPECT_NEAR(c->key(1).inTangent, in, 1e-6);
    EXPECT_NEAR(c->key(1).outTangent, out, 1e-6);
    EXPECT_NEAR(c->key(0).outTangent, 1.5 - in * 0.5, 1e-6);
    EXPECT_NEAR(c->key(2).inTangent, 6.0 - out * 0.5, 1e-6);
}

// --- passing changes on ------------------------------------------------------------------------

// An animated Float parameter, driven by the demo time through its own time source.
TEST_F(CurveTest, OnlyAChangedValueReachesTheOutputs) {
    StreamWriter w;
    w.animatedScalar(
        0, 0,
        {{.time = 0, .value = 0, .outType = 2}, {.time = 1, .value = 1}, {.time = 2, .value = 3}});
    LoadContext in(w.bytes, arena_);
    FloatOperator target;
    target.load(in);
    ASSERT_EQ(target.inputCount(), 1);
    auto* curve = dynamic_cast<AnimationOperator*>(target.input(0));
    ASSERT_NE(curve, nullptr);

    struct Step {
        float time;
        float value;
        bool changes;
    };
    const Step steps[] = {
        {0.0f, 0.0f, false},  // the curve starts at its stored 0
        {0.5f, 0.0f, false},  // held by the step
        {0.99f, 0.0f, false}, {1.0f, 1.0f, true}, {1.0f, 1.0f, false},  // same time again
        {1.5f, 2.0f, true},   {2.0f, 3.0f, true}, {7.0f, 3.0f, false},  // held after the last key
        {-4.0f, 0.0f, true},
    };
    for (const Step& s : steps) {
        const int32_t curveRevision = curve->getRevision();
        const int32_t targetRevision = target.getRevision();
        target.getValue();  // leaves the target clean, as a frame's pull would
        context_.setTime(s.time);
        EXPECT_EQ(curve->getRevision(), curveRevision + (s.changes ? 1 : 0)) << "t = " << s.time;
        EXPECT_EQ(target.getRevision(), targetRevision + (s.changes ? 1 : 0)) << "t = " << s.time;
        EXPECT_EQ(target.isDirty(), s.changes) << "t = " << s.time;
        EXPECT_FLOAT_EQ(target.getValue(), s.value) << "t = " << s.time;
    }
}

TEST_F(CurveTest, AStoredValueIsReplacedByTheCurvesAtOnce) {
    FloatOperator source;
    AnimationOperator* c = curve(0, 0, {{.time = 0, .value = 0}, {.time = 1, .value = 1}});
    c->connect(&source);
    source.setValue(0.5f);
    c->setValue(42.0f);
    EXPECT_FLOAT_EQ(c->getValue(), 0.5f);
}

TEST_F(CurveTest, WithoutATimeSourceTheDemoTimeDrivesTheCurve) {
    AnimationOperator* c = curve(0, 0, {{.time = 0, .value = 0}, {.time = 1, .value = 1}});
    context_.setTime(0.75f);
    c->invalidate();
    EXPECT_FLOAT_EQ(c->getValue(), 0.75f);
}

// A NaN time gives a NaN value once; further NaN times are no change, or a broken time source
// would dirty the graph on every frame.
TEST_F(CurveTest, NaNTimeInvalidatesOnlyOnce) {
    FloatOperator source;
    AnimationOperator* c = curve(0, 0, {{.time = 0, .value = 0}, {.time = 1, .value = 1}});
    c->connect(&source);
    const int32_t start = c->getRevision();
    source.setValue(kNaN);
    EXPECT_TRUE(std::isnan(c->getValue()));
    EXPECT_EQ(c->getRevision(), start + 1);
    source.setValue(kNaN);
    EXPECT_EQ(c->getRevision(), start + 1);
    source.setValue(0.5f);
    EXPECT_EQ(c->getRevision(), start + 2);
    EXPECT_FLOAT_EQ(c->getValue(), 0.5f);
}

}  // namespace
}  // namespace qf
