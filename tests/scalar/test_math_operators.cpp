// Math operators: products, differences, clamps, thresholds, stepped noise, band sums, the
// triggered interpolator and the runtime random sequence it draws from.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "array/array_constant.h"
#include "array/array_feed.h"
#include "array/array_interpolation_trigger.h"
#include "base/lattice_noise.h"
#include "core/demo_context.h"
#include "core/stream_reader.h"
#include "scalar/clamp.h"
#include "scalar/math_interpolator.h"
#include "scalar/multiply.h"
#include "scalar/noise.h"
#include "scalar/runtime_random.h"
#include "scalar/sub.h"
#include "scalar/sum.h"
#include "scalar/threshold.h"
#include "support/stream_writer.h"

namespace qf {
namespace {

using testing::feedSamples;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Scalar sources owned by the test, connected to an operator in order.
class Sources {
public:
    // The returned reference stays valid while more sources are made: the vector holds pointers,
    // and its growth moves those, not the operators.
    FloatOperator& make(float v) {
        auto& op = owned_.emplace_back(std::make_unique<FloatOperator>());
        op->setValue(v);
        return *op;
    }
    void connectAll(Operator& consumer, const std::vector<float>& values) {
        for (float v : values) consumer.connect(&make(v));
    }

private:
    std::vector<std::unique_ptr<FloatOperator>> owned_;
};

// [SECTION] Multiply, Sub, Clamp, Threshold

TEST(Multiply, ProductOfTwoOrMoreInputsElseKeepsItsValue) {
    struct Case {
        std::vector<float> inputs;
        float expected;
    };
    const Case cases[] = {
        {{2, 3, 0.5f}, 3},
        {{-2, 4}, -8},
        {{7}, 0},  // keeps its initial 0
        {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs.size());
        // Declared before the operator here and in the other tests, so the sources are destroyed
        // after the operator that is connected to them.
        Sources s;
        Multiply op;
        s.connectAll(op, c.inputs);
        EXPECT_EQ(c.expected, op.getValue());
    }

    // An input that is not a scalar reads as 0.
    Sources s;
    ArrayConstant array;
    Multiply mixed;
    // Two inputs are enough for a product to be taken, and the array counts as one of them: 5
    // times 0 is 0.
    mixed.connect(&s.make(5));
    mixed.connect(&array);
    EXPECT_EQ(0.0f, mixed.getValue());
}

TEST(Multiply, FollowsItsInputs) {
    Sources s;
    Multiply op;
    FloatOperator& a = s.make(2);
    op.connect(&a);
    op.connect(&s.make(3));
    EXPECT_EQ(6.0f, op.getValue());
    // The operator has already been read once, so this checks that a change in an input reaches a
    // value that was computed before: -1 times 3.
    a.setValue(-1);
    EXPECT_EQ(-3.0f, op.getValue());
}

TEST(Sub, DifferenceOfExactlyTwoInputsElseZero) {
    struct Case {
        std::vector<float> inputs;
        float expected;
    };
    const Case cases[] = {
        {{5, 3}, 2}, {{3, 5}, -2}, {{5}, 0}, {{1, 2, 3}, 0}, {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs.size());
        Sources s;
        Sub op;
        op.setValue(7);  // a previous value is not kept
        s.connectAll(op, c.inputs);
        EXPECT_EQ(c.expected, op.getValue());
    }
}

TEST(Clamp, LowerBoundFirstAndMinWithoutAnInput) {
    struct Case {
        float min, max;
        // Empty means that nothing is connected, which is not the same as an input of 0; the
        // result is then min. The NaN in the trace message merely stands for this case.
        std::optional<float> input;
        float expected;
    };
    const Case cases[] = {
        {0, 1, 1.5f, 1},      {0, 1, -2, 0},
        {0, 1, 0.25f, 0.25f}, {2, 1, 1.5f, 2},  // min above max: the lower bound wins
        {2, 1, 0.5f, 2},      {0.3f, 1, std::nullopt, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.min << ".." << c.max << " input " << c.input.value_or(kNaN));
        Sources s;
        Clamp op;
        op.min().setValue(c.min);
        op.max().setValue(c.max);
        if (c.input) op.connect(&s.make(*c.input));
        EXPECT_EQ(c.expected, op.getValue());
    }
}

TEST(Clamp, ChangedBoundDirtiesIt) {
    Sources s;
    Clamp op;
    op.max().setValue(1);
    op.connect(&s.make(5));
    EXPECT_EQ(1.0f, op.getValue());
    op.max().setValue(4);
    EXPECT_EQ(4.0f, op.getValue());
}

TEST(Threshold, OneOnlyStrictlyAboveTheThreshold) {
    struct Case {
        float threshold, input, expected;
    };
    // Equality gives 0, as 3.2 against 3.2 shows. NaN compares false with any number, so it gives
    // 0 as well and does not spread to the result.
    const Case cases[] = {
        {3.2f, 3.2f, 0}, {3.2f, 3.21f, 1}, {3.2f, -10, 0}, {-1, 0, 1}, {0, kNaN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.threshold << " vs " << c.input);
        Sources s;
        Threshold op;
        op.threshold().setValue(c.threshold);
        op.connect(&s.make(c.input));
        EXPECT_EQ(c.expected, op.getValue());
    }

    Threshold unwired;
    unwired.setValue(0.5f);
    EXPECT_EQ(0.5f, unwired.getValue());  // keeps its value
}

// [SECTION] Noise

TEST(Noise, SteppedLatticeValueMappedIntoTheRange) {
    struct Case {
        int32_t seed;
        float r0, r1, input, expected;
    };
    // The input is truncated to an integer n and the result is r0 + (r1 - r0) * hashNoise2(seed,
    // n). The lattice value can be negative, so the result may lie below r0: the range 2 to 4
    // gives 2 - 0.563582 = 1.436418.
    const Case cases[] = {
        {0, 0, 1, 0.7f, -0.281791f},                                       // hashNoise2(0, 0)
        {0, 0, 1, -0.7f, -0.281791f},                                      // truncated toward zero
        {0, 0, 1, 0.0f, -0.281791f},         {0, 0, 1, 1.3f, -0.226373f},  // hashNoise2(0, 1)
        {0, 2, 4, 0.5f, 2 + 2 * -0.281791f}, {0, 5, 5, 9.0f, 5},  // an empty range is constant
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "seed " << c.seed << " input " << c.input);
        Sources s;
        Noise op;
        op.seed().setValue(c.seed);
        op.range().setComponents({c.r0, c.r1});
        op.connect(&s.make(c.input));
        EXPECT_NEAR(c.expected, op.getValue(), 1e-6f);
    }
}

TEST(Noise, SeedSelectsAnotherLatticeRow) {
    Sources s;
    Noise op;
    op.range().setComponents({0, 1});
    op.seed().setValue(3);
    op.connect(&s.make(2.5f));
    // 2.5 truncates to column 2, and the range 0 to 1 leaves the lattice value unchanged, so the
    // comparison can be exact. The second check makes sure that row 3 differs from row 0 there.
    EXPECT_EQ(hashNoise2(3, 2), op.getValue());
    EXPECT_NE(hashNoise2(0, 2), op.getValue());
}

TEST(Noise, InputsOutsideTheIntegerRangeReadAsTheMostNegativeInteger) {
    // As the processor's truncating conversion does, without undefined behaviour.
    const float expected = hashNoise2(0, std::numeric_limits<int32_t>::min());
    // 2147483648 is 2^31, the first float too large for int32_t. Values too large in either
    // direction, infinities and NaN share one result, so a caller cannot tell them apart.
    for (float input : {1e30f, -1e30f, kInf, -kInf, kNaN, 2147483648.0f}) {
        SCOPED_TRACE(input);
        Sources s;
        Noise op;
        op.range().setComponents({0, 1});
        op.connect(&s.make(input));
        EXPECT_EQ(expected, op.getValue());
    }
    // The largest float below 2^31 still converts.
    Sources s;
    Noise op;
    op.range().setComponents({0, 1});
    // This is 2^31 - 128; floats of this size are 128 apart, so the next one up is 2^31 itself.
    op.connect(&s.make(2147483520.0f));
    EXPECT_EQ(hashNoise2(0, 2147483520), op.getValue());
}

TEST(Noise, WithoutExactlyOneInputKeepsItsValue) {
    Sources s;
    Noise op;
    op.range().setComponents({0, 1});
    op.setValue(0.25f);
    // Two scalars are one too many for this operator, so the 0.25 set beforehand survives the
    // read.
    s.connectAll(op, {1, 2});
    EXPECT_EQ(0.25f, op.getValue());
}

// [SECTION] Sum

TEST(Sum, AddsTheClippedRangeInOrder) {
    struct Case {
        std::vector<float> elements;
        int32_t first, end;
        float expected;
    };
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The range is half open and is clipped to the array: [-5, 3) over two elements becomes [0, 2)
    // and gives 3, while [1, 4) over 1 to 5 gives 2 + 3 + 4 = 9. Reversed or empty ranges give 0.
    // The distance from kMin to kMax does not fit in int32_t, so the bounds must not be subtracted
    // before they are clipped.
    const Case cases[] = {
        {{1, 2}, -5, 3, 3},
        {{1, 2, 3}, 2, 2, 0},
        {{1, 2, 3, 4, 5}, 1, 4, 9},
        {{1, 2, 3}, 3, 1, 0},
        {{1, 2, 3, 4, 5}, kMin, kMax, 15},
        {{1, 2, 3}, kMax, kMin, 0},
        {{1, 2, 3}, 100, 200, 0},
        {{}, 0, 10, 0},
        // Every addition is rounded to float: 2^24 + 1 rounds back to 2^24, twice.
        {{16777216, 1, 1}, 0, 3, 16777216},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.elements.size() << " elements, [" << c.first << ", " << c.end << ")");
        ArrayConstant array;
        feedSamples(array, c.elements);
        Sum op;
        op.setValue(99);  // replaced whenever there is an array to sum
        op.range().setComponents({c.first, c.end});
        op.connect(&array);
        EXPECT_EQ(c.expected, op.getValue());
    }
}

TEST(Sum, ComputesADirtyArrayFirst) {
    ArrayConstant array;
    array.count().setValue(3);
    array.value().setValue(2.5f);
    Sum op;
    op.range().setComponents({0, 3});
    op.connect(&array);
    // Nothing here processes the array itself; reading the sum has to bring it up to date first.
    // Three elements of 2.5 give 7.5, and after the change three of 1 give 3.
    EXPECT_EQ(7.5f, op.getValue());
    array.value().setValue(1.0f);
    EXPECT_EQ(3.0f, op.getValue());
}

TEST(Sum, KeepsItsValueWithoutExactlyOneArrayInput) {
    Sources s;
    ArrayConstant a, b;
    Sum none, scalar, two;
    scalar.connect(&s.make(4));
    two.connect(&a);
    two.connect(&b);
    // No input, an input of the wrong type and one array too many: in each case the value set just
    // before the read must come back, not 0.
    for (Sum* op : {&none, &scalar, &two}) {
        op->range().setComponents({0, 512});
        op->setValue(0.5f);
        EXPECT_EQ(0.5f, op->getValue());
    }
}

// [SECTION] Runtime random

TEST(RuntimeRandom, ReproducesTheRuntimeSequence) {
    // The sequence is one state shared by the whole process, so a test that expects certain
    // numbers has to reset it first; earlier tests may have drawn from it.
    resetRuntimeRand();
    std::vector<int32_t> first;
    for (int i = 0; i < 6; ++i) first.push_back(runtimeRand());
    EXPECT_EQ((std::vector<int32_t>{41, 18467, 6334, 26500, 19169, 15724}), first);

    // Far along the sequence values stay in 0..32767; a reset starts over.
    for (int i = 0; i < 100000; ++i) {
        const int32_t g = runtimeRand();
        ASSERT_GE(g, 0);
        ASSERT_LE(g, 32767);
    }
    resetRuntimeRand();
    EXPECT_EQ(41, runtimeRand());
}

// [SECTION] MathInterpolator

// An interpolator with one trigger record and a time input.
struct Rig {
    Rig() {
        // Each rig starts the shared random sequence afresh, so its first draw is 41 whatever ran
        // before. Two rigs in use at once would disturb each other's draws.
        resetRuntimeRand();
        record.connect(&triggerValue);
        // The order matters: trigger records come first and the time has to be the last input.
        // With the time missing or an array in its place the interpolator resets to zero.
        interp.connect(&record);
        interp.connect(&time);
    }

    // Arms the trigger: from the next computation on, it fires with these settings.
    void arm(int32_t kind, float ax, float bx = 0) {
        record.kind().setValue(kind);
        record.a().setComponents({ax, 0, 0, 0});
        record.b().setComponents({bx, 0, 0, 0});
        // The trigger stays on until disarm is called, and the record fires again at each
        // computation until then.
        triggerValue.setValue(1);
    }
    void disarm() { triggerValue.setValue(0); }
    float at(float t) {
        // Time is set before the read, because the read is what makes the interpolator take its
        // step to t. Calls therefore advance its state and cannot be reordered freely.
        time.setValue(t);
        return interp.getValue();
    }
    // At t = 1, starts a move of the given mode from 0 towards 10, lasting 2 time units.
    void startMove(int32_t mode) {
        // Kind 1 sets the target to 10 without moving the value. It has to be computed at t = 0
        // before the record is reused, or the second arm would overwrite it unseen.
        arm(1, 10);
        at(0);
        // The mode constants serve as record kinds, and the first component of a is the duration:
        // the move runs from t = 1 to t = 3. The trigger is then switched off, since a record that
        // keeps firing would restart the move at each step.
        arm(mode, 2);
        at(1);
        disarm();
    }

    // Members are destroyed in reverse order, so the interpolator goes before the time and the
    // record it is connected to, and the record before its trigger value.
    FloatOperator triggerValue;
    ArrayInterpolationTrigger record;
    FloatOperator time;
    MathInterpolator interp;
};

TEST(MathInterpolator, LinearMoveReachesTheTargetAndStays) {
    struct Case {
        const char* name;
        std::vector<float> times;
        std::vector<float> expected;
    };
    // The move starts at 1 and lasts 2, so t = 2 is half way and gives 5. A step beyond the end,
    // such as 2 to 4, does not snap to the target but leaves the value as it was. Going back from
    // 2 to 1.5 acts as if the start moved from 1 to 0.5: the value stays 5, and at t = 2 the share
    // is 1.5 / 2, giving 7.5.
    const Case cases[] = {
        {"to the end and past it", {2, 2.5f, 3, 3.5f}, {5, 7.5f, 10, 10}},
        {"jumping past the end keeps the last value", {2, 4, 9}, {5, 5, 5}},
        {"a backward jump keeps the progress", {2, 1.5f, 2}, {5, 5, 7.5f}},
        {"a backward jump past the end", {2, 3.5f, 2}, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig fresh;  // one per case: the interpolator keeps state
        fresh.startMove(MathInterpolator::kLinear);
        EXPECT_EQ(0.0f, fresh.interp.getValue());
        EXPECT_EQ(MathInterpolator::kLinear, fresh.interp.mode());
        for (size_t i = 0; i < c.times.size(); ++i) {
            EXPECT_NEAR(c.expected[i], fresh.at(c.times[i]), 1e-5f) << "t = " << c.times[i];
        }
    }
}

TEST(MathInterpolator, EasedMoves) {
    struct Case {
        int32_t mode;
        float atQuarter, atHalf, atEnd;  // share of the way, at f = 0.25, 0.5 and 1
    };
    // The shares follow quarter and half waves of the progress f: ease out is sin(f * π/2), ease
    // in is 1 - cos(f * π/2), and ease in-out is (1 - cos(f * π)) / 2. At f = 0.25 the last gives
    // (1 - 0.707107) / 2 = 0.146447.
    const Case cases[] = {
        {MathInterpolator::kLinear, 0.25f, 0.5f, 1},
        {MathInterpolator::kEaseOut, 0.382683f, 0.707107f, 1},
        {MathInterpolator::kEaseIn, 0.076120f, 0.292893f, 1},
        {MathInterpolator::kEaseInOut, 0.146447f, 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Rig fresh;
        // Starts at t = 1 with a duration of 2, so the reads at 1.5, 2 and 3 fall at f = 0.25, 0.5
        // and 1.
        fresh.startMove(c.mode);
        // Tolerance: the authored constants 3.1416 and 1.5708 are off π by about 1e-5.
        EXPECT_NEAR(10 * c.atQuarter, fresh.at(1.5f), 2e-4f);
        EXPECT_NEAR(10 * c.atHalf, fresh.at(2), 2e-4f);
        EXPECT_NEAR(10 * c.atEnd, fresh.at(3), 2e-4f);
    }
}

TEST(MathInterpolator, ATriggerThatStaysOnRestartsItsMove) {
    Rig r;
    r.arm(1, 10);
    r.at(0);
    r.arm(MathInterpolator::kLinear, 2);
    // The trigger is never switched off, so each step moves the start to the present time; the
    // progress is then 0 and the value cannot leave 0.
    for (float t : {1.0f, 2.0f, 3.0f, 4.0f}) {
        EXPECT_EQ(0.0f, r.at(t));
        EXPECT_EQ(t, r.interp.startTime());
    }
}

TEST(MathInterpolator, StopEndsTheMoveAtTheTarget) {
    Rig r;
    r.startMove(MathInterpolator::kLinear);
    EXPECT_EQ(5.0f, r.at(2));
    // A stop shortens the duration to the time already spent, 2.5 - 1 = 1.5. That makes the
    // progress exactly 1, so the value lands on the target instead of freezing part of the way.
    r.arm(0, 0);
    EXPECT_EQ(10.0f, r.at(2.5f));  // the move's duration now ends at 2.5
    EXPECT_EQ(1.5f, r.interp.duration());
    r.disarm();
    EXPECT_EQ(10.0f, r.at(4));
}

TEST(MathInterpolator, ZeroDurationNeverMoves) {
    Rig r;
    r.arm(1, 10);
    r.at(0);
    // The progress is elapsed time over duration, so it becomes NaN at first and infinity later.
    // Neither counts as a point within the move, and the value must stay finite at 0.
    r.arm(MathInterpolator::kLinear, 0);
    EXPECT_EQ(0.0f, r.at(1));  // 0 / 0
    r.disarm();
    EXPECT_EQ(0.0f, r.at(2));  // 1 / 0
    EXPECT_EQ(0.0f, r.at(1000));
}

TEST(MathInterpolator, KindsDrawRandomOffsetsScaledByBx) {
    Rig r;
    struct Step {
        // The draw is scaled by bx / 32768, so a bx of 32768 adds the draw itself, and 16384 adds
        // half of it: the first target is 10 + 20.5 = 30.5. Since each step continues the same
        // sequence, reordering the steps changes the expected numbers.
        int32_t kind;
        float ax, bx;
        float target, value;
    };
    // Draws in order: 41, 18467, 6334, 26500. Kind 3 draws nothing.
    const Step steps[] = {
        {1, 10, 16384, 10 + 41 * 0.5f, 0},
        {2, 1, 32768, 0 + 1 + 18467, 0},  // relative to the value, not the old target
        {3, 0, 32768, 18468, 18468},
        {5, 1, 32768, 18468, 18468},  // duration 1 + 6334
    };
    float t = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.kind);
        r.arm(s.kind, s.ax, s.bx);
        // The value is read first because that read fires the record; target() merely reports the
        // outcome.
        EXPECT_EQ(s.value, r.at(t));
        EXPECT_EQ(s.target, r.interp.target());
        t += 1;
    }
    EXPECT_EQ(6335.0f, r.interp.duration());
    // Kind 4 adds the fourth draw to the stiffness, 0.5 + 26500, and switches to the chase mode.
    r.arm(4, 0.5f, 32768);
    r.at(t);
    EXPECT_EQ(26500.5f, r.interp.stiffness());
    EXPECT_EQ(MathInterpolator::kChase, r.interp.mode());
}

TEST(MathInterpolator, WhichRecordsTrigger) {
    // Records are written directly so that any trigger value and kind can be tried.
    struct Case {
        float trigger, kind;
        bool fires;
    };
    // A trigger of size 0.001 is still too small, while 0.002 fires. Kinds outside the known ones,
    // including those that do not fit an integer or are NaN, have to be ignored without taking a
    // draw.
    const Case cases[] = {
        {1, 1, true},       {-0.002f, 1, true},  // the size of the trigger counts, not its sign
        {0.001f, 1, false}, {-0.001f, 1, false}, {1, 1.9f, true},  // truncated to kind 1
        {1, -0.5f, false},  // truncated to kind 0: fires, but a stop leaves the target alone
        {1, 9, false},      {1, -1, false},      {1, 1e30f, false},
        {1, -1e30f, false}, {1, kNaN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "trigger " << c.trigger << ", kind " << c.kind);
        resetRuntimeRand();
        ArrayConstant record;
        // The ten values are the trigger, the kind, four components of a and four of b. So a.x is
        // 10 and b.x is 32768, and a record of kind 1 puts the target at 10 + 41 = 51.
        feedSamples(record, {c.trigger, c.kind, 10, 0, 0, 0, 32768, 0, 0, 0});
        FloatOperator time;
        MathInterpolator op;
        op.connect(&record);
        op.connect(&time);
        time.setValue(0);
        op.process();
        EXPECT_EQ(c.fires ? 51.0f : 0.0f, op.target());
        // A record that did not fire drew nothing.
        EXPECT_EQ(c.fires ? 18467 : 41, runtimeRand());
    }
}

TEST(MathInterpolator, ChaseAcceleratesWithTheOldVelocityAndComesToRest) {
    // Two trigger records: one sets the target, the other the stiffness.
    resetRuntimeRand();
    ArrayConstant targetRecord, stiffnessRecord;
    // The trigger is 0 here, so the first computation sets no target; it gives the interpolator a
    // time from which the next step can be measured.
    feedSamples(targetRecord, {0, 1, 10, 0, 0, 0, 0, 0, 0, 0});
    feedSamples(stiffnessRecord, {0, 4, 2, 0, 0, 0, 0, 0, 0, 0});
    FloatOperator time;
    MathInterpolator op;
    op.connect(&targetRecord);
    op.connect(&stiffnessRecord);
    op.connect(&time);
    time.setValue(0);
    EXPECT_EQ(0.0f, op.getValue());  // establishes the time

    feedSamples(targetRecord, {1, 1, 10, 0, 0, 0, 0, 0, 0, 0});
    // Both records go on firing in the steps below. With b at zero they write the same target and
    // stiffness again, so the motion is not disturbed.
    feedSamples(stiffnessRecord, {1, 4, 2, 0, 0, 0, 0, 0, 0, 0});
    time.setValue(0.1f);
    EXPECT_EQ(0.0f, op.getValue());  // moved with the old velocity, 0
    // The new velocity is stiffness times step, 2 * 0.1. The value uses it one step later, moving
    // by 0.2 * 0.1 = 0.02.
    EXPECT_NEAR(0.2f, op.velocity(), 1e-6f);
    time.setValue(0.2f);
    EXPECT_NEAR(0.02f, op.getValue(), 1e-6f);

    // Braking by |v|·v / stiffness: about 4 time units later the value has come to 9.42 (a
    // step-by-step model of the same physics agrees; braking by |v|·v alone gives 7.8).
    float t = 0.2f;
    // The result depends on the step size, because each step applies the previous velocity over
    // its whole length. Keep the steps at 0.1 if the expected values are to hold.
    auto advance = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            t += 0.1f;
            time.setValue(t);
            op.process();
        }
    };
    advance(40);
    EXPECT_NEAR(9.42f, op.getValue(), 0.01f);
    advance(360);
    // The value comes to rest near the target, not exactly on it, hence the wide tolerance; the
    // velocity, however, has to become exactly 0.
    EXPECT_NEAR(10.0f, op.getValue(), 0.5f);
    EXPECT_EQ(0.0f, op.velocity());
}

TEST(MathInterpolator, UnexpectedWiringResetsToZero) {
    struct Wiring {
        const char* name;
        std::function<void(MathInterpolator&, Sources&, std::vector<std::unique_ptr<Operator>>&)>
            connect;
    };
    auto record = [](std::vector<std::unique_ptr<Operator>>& keep, int32_t count) {
        // Handed to keep at once, which owns it until the case ends; the returned pointer is for
        // wiring only.
        auto* a = new ArrayConstant;
        keep.emplace_back(a);
        a->count().setValue(count);
        // Every element is 1, so a record that was accepted would give a target above 0. A target
        // of 0 below therefore shows that the record was not used.
        a->value().setValue(1);  // a firing trigger of kind 1
        return a;
    };
    const Wiring wirings[] = {
        {"no inputs", [](auto&, auto&, auto&) {}},
        {"only a time", [](auto& op, auto& s, auto&) { op.connect(&s.make(1)); }},
        {"an array last (the embedded stream)",
         [&](auto& op, auto&, auto& keep) {
             op.connect(record(keep, 10));
             op.connect(record(keep, 10));
         }},
        {"a scalar where a record belongs",
         [](auto& op, auto& s, auto&) {
             op.connect(&s.make(1));
             op.connect(&s.make(1));
         }},
        {"a record shorter than 10",
         [&](auto& op, auto& s, auto& keep) {
             op.connect(record(keep, 9));
             op.connect(&s.make(1));
         }},
        {"a good record, then a short one",
         [&](auto& op, auto& s, auto& keep) {
             // The good record comes first, yet nothing of it may remain: one short record voids
             // the whole wiring.
             op.connect(record(keep, 10));
             op.connect(record(keep, 0));
             op.connect(&s.make(1));
         }},
    };
    for (const Wiring& w : wirings) {
        SCOPED_TRACE(w.name);
        Sources s;
        std::vector<std::unique_ptr<Operator>> keep;
        MathInterpolator op;
        w.connect(op, s, keep);
        // A value other than 0, so that the 0 read next comes from the reset. This differs from
        // the scalar operators above that keep their value when wired wrongly.
        op.setValue(3);
        EXPECT_EQ(0.0f, op.getValue());
        EXPECT_EQ(0.0f, op.target());
        EXPECT_EQ(MathInterpolator::kChase, op.mode());
    }
}

// [SECTION] Loading

TEST(MathOperatorLoad, RecordsAreTheParametersInOrder) {
    // Noise then Sum then Multiply, back to back: no Float record of their own.
    testing::StreamWriter w;
    // Noise reads its range first and its seed second. The stream carries no names, so a change in
    // the order of the parameters would misread the data that follows.
    w.constVec2(2, 4).constInt(7);
    // The writer's size after each operator's data is the offset at which the reader has to stand
    // once that operator has loaded.
    const size_t noiseEnd = w.size();
    w.constVec2i(-1, 12);
    const size_t sumEnd = w.size();

    DemoContext context;

    OperatorArena arena{context};
    LoadContext in(w.bytes, arena);
    Noise noise;
    Sum sum;
    Multiply multiply;
    noise.load(in);
    EXPECT_EQ(noiseEnd, in.offset());
    sum.load(in);
    EXPECT_EQ(sumEnd, in.offset());
    // Multiply has no parameters, so loading it must leave the offset where Sum ended, here also
    // the end of the data.
    multiply.load(in);
    EXPECT_EQ(sumEnd, in.offset());

    EXPECT_EQ(2.0f, noise.range().getComponents().x);
    EXPECT_EQ(4.0f, noise.range().getComponents().y);
    EXPECT_EQ(7, noise.seed().getValue());
    EXPECT_EQ((Vec2i{-1, 12}), sum.range().getComponents());
}

}  // namespace
}  // namespace qf
