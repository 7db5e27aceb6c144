// Array operators: the float array, the family base, constants, spectra, histories and
// trigger records.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "array/array_constant.h"
#include "array/array_feed.h"
#include "array/array_fft.h"
#include "array/array_fifo.h"
#include "array/array_interpolation_trigger.h"
#include "array/float_array.h"
#include "core/demo_context.h"
#include "core/stream_reader.h"
#include "support/stream_writer.h"

namespace qf {
namespace {

using testing::contents;
using testing::feedSamples;
using Floats = std::vector<float>;

// [SECTION] FloatArray

TEST(FloatArray, ResizeKeepsElementsOnlyWhenTheCountIsUnchanged) {
    FloatArray a(3);
    EXPECT_EQ(3, a.count());
    EXPECT_EQ(Floats({0, 0, 0}), Floats(a.elements().begin(), a.elements().end()));

    a[1] = 7.0f;
    a.resize(3);
    EXPECT_EQ(7.0f, a[1]);

    a.resize(5);
    EXPECT_EQ(5, a.count());
    EXPECT_EQ(0.0f, a[1]);  // new storage

    a.resize(0);
    EXPECT_EQ(0, a.count());
    EXPECT_EQ(nullptr, a.data());

    a.resize(-4);
    EXPECT_EQ(0, a.count());
}

// [SECTION] ArrayOperator defaults

// A class that keeps the family's default process and sizing.
class PlainArray : public ArrayOperator {
public:
    PlainArray() : ArrayOperator(3) {}
    int32_t getType() const override { return 0; }
};

TEST(ArrayOperatorBase, SizesToItsFirstInputOr512) {
    ArrayConstant source;
    feedSamples(source, {1, 2, 3, 4, 5, 6, 7});

    PlainArray follower;
    follower.connect(&source);
    follower.getArray()[0] = 9.0f;
    follower.process();
    EXPECT_EQ(Floats({0, 0, 0, 0, 0, 0, 0}), contents(follower));

    // Sizing happens on invalidate too, before the wave passes on.
    feedSamples(source, {1, 2});
    EXPECT_EQ(2, follower.getCount());

    PlainArray alone;
    alone.process();
    EXPECT_EQ(512, alone.getCount());

    FloatOperator scalar;  // not an array: sized as if it had no input
    PlainArray misWired;
    misWired.connect(&scalar);
    misWired.process();
    EXPECT_EQ(512, misWired.getCount());
}

// [SECTION] ArrayConstant

TEST(ArrayConstant, FillsCountCopiesWithTheCountKeptInBounds) {
    struct Case {
        int32_t count;
        float value;
        int32_t expectedCount;
    };
    const Case cases[] = {
        {4, 2.5f, 4},
        {0, 1.0f, 0},
        {-3, 1.0f, 0},
        {std::numeric_limits<int32_t>::max(), -1.0f, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ArrayConstant op;
        EXPECT_EQ(512, op.getCount());  // before its first computation
        op.count().setValue(c.count);
        op.value().setValue(c.value);
        op.process();
        ASSERT_EQ(c.expectedCount, op.getCount());
        for (float v : op.getArray().elements()) ASSERT_EQ(c.value, v);
    }
}

TEST(ArrayConstant, FedSamplesSurviveTheInvalidation) {
    // The audio target pattern: samples written into a clean constant must not be resized or
    // refilled by the invalidate that announces them.
    ArrayConstant target;
    feedSamples(target, {0.5f, -0.5f, 0.25f, 1.0f});
    target.process();  // clean: nothing to do
    EXPECT_EQ(Floats({0.5f, -0.5f, 0.25f, 1.0f}), contents(target));
}

// [SECTION] ArrayFFT

class ArrayFFTTest : public ::testing::Test {
protected:
    void SetUp() override {
        ArrayFFT::resetSharedState();
        fft.connect(&samples);
    }
    std::vector<float> spectrumOf(const std::vector<float>& x) {
        feedSamples(samples, x);
        fft.process();
        return contents(fft);
    }

    ArrayConstant samples;
    ArrayFFT fft;
};

// The obvious definition, in double precision: |Σ w[i]·x[i]·e^(−2πik/n)| for k < n/2, with
// the sin² window built from the same constant 3.1416 the operator uses.
std::vector<double> referenceSpectrum(const std::vector<float>& x) {
    const size_t n = x.size();
    std::vector<double> out(n / 2);
    for (size_t k = 0; k < n / 2; ++k) {
        std::complex<double> acc = 0;
        for (size_t i = 0; i < n; ++i) {
            const double s = std::sin(static_cast<double>(i) * 3.1416 / static_cast<double>(n));
            const double angle =
                -2.0 * std::numbers::pi * static_cast<double>(k * i % n) / static_cast<double>(n);
            acc += s * s * static_cast<double>(x[i]) * std::polar(1.0, angle);
        }
        out[k] = std::abs(acc);
    }
    return out;
}

TEST_F(ArrayFFTTest, ConstantBlockHasTheWindowSumAtZeroAndHalfOfItAtOne) {
    for (float c : {1.0f, -0.5f, 3.0f}) {
        SCOPED_TRACE(c);
        const std::vector<float> out = spectrumOf(std::vector<float>(512, c));
        ASSERT_EQ(256u, out.size());
        const float magnitude = std::fabs(c);
        EXPECT_NEAR(magnitude * 256.0f, out[0], magnitude * 0.01f);
        EXPECT_NEAR(magnitude * 128.0f, out[1], magnitude * 0.01f);
        for (size_t k = 2; k < out.size(); ++k) ASSERT_NEAR(0.0f, out[k], magnitude * 0.01f) << k;
    }
}

TEST_F(ArrayFFTTest, MatchesASlowDFT) {
    // Deterministic pseudo-random samples in [-1, 1).
    uint32_t state = 12345;
    auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    };
    struct Case {
        const char* name;
        size_t n;
        std::vector<float> x;
    };
    std::vector<Case> cases;
    for (size_t n : {2u, 4u, 8u, 64u, 512u, 2048u}) {
        std::vector<float> impulse(n, 0.0f), tone(n), alternating(n), random(n);
        impulse[n / 2] = 1.0f;
        for (size_t i = 0; i < n; ++i) {
            tone[i] = static_cast<float>(std::cos(2.0 * std::numbers::pi * 3.0 *
                                                  static_cast<double>(i) / static_cast<double>(n)));
            alternating[i] = i % 2 ? -1.0f : 1.0f;
            random[i] = noise();
        }
        cases.push_back({"impulse", n, impulse});
        cases.push_back({"tone at bin 3", n, tone});
        cases.push_back({"alternating", n, alternating});
        cases.push_back({"random", n, random});
    }
    // One operator for the whole table: its window is rebuilt whenever the size changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << ", n = " << c.n);
        const std::vector<float> out = spectrumOf(c.x);
        const std::vector<double> ref = referenceSpectrum(c.x);
        ASSERT_EQ(ref.size(), out.size());
        // Single-precision rounding over log2(n) stages: relative to the signal's total
        // windowed magnitude, 1e-5 covers n = 2048 with a margin of about ten.
        double scale = 0;
        for (float v : c.x) scale += std::fabs(v);
        const double tolerance = 1e-5 * scale + 1e-6;
        for (size_t k = 0; k < ref.size(); ++k)
            ASSERT_NEAR(ref[k], out[k], tolerance) << "bin " << k;
    }
}

TEST_F(ArrayFFTTest, WindowIsBuiltFromTheAuthoredPi) {
    // 3.1416 overshoots π by 7.3e-6, which makes the window slightly lopsided: its last
    // weight is visibly smaller than its second (with the exact π they would be equal).
    spectrumOf(std::vector<float>(512, 1.0f));
    const FloatArray& w = fft.window();
    ASSERT_EQ(512, w.count());
    EXPECT_EQ(0.0f, w[0]);
    const double last = std::sin(511 * 3.1416 / 512);
    const double second = std::sin(3.1416 / 512);
    // The angle is a float; its rounding moves the weights by about 1e-9.
    EXPECT_NEAR(last * last, w[511], 1e-8);
    EXPECT_NEAR(second * second, w[1], 1e-8);
    EXPECT_GT(second * second - last * last, 5e-8);
}

TEST_F(ArrayFFTTest, KeepsItsSpectrumWhenTheInputIsNotAPowerOfTwo) {
    const std::vector<float> before = spectrumOf(std::vector<float>(512, 1.0f));
    EXPECT_EQ(before, spectrumOf(std::vector<float>(300, 2.0f)));
    EXPECT_EQ(512, fft.window().count());
}

TEST_F(ArrayFFTTest, DegenerateSizesGiveEmptySpectra) {
    // 0 counts as a power of two; 1 has no bin below n / 2.
    EXPECT_TRUE(spectrumOf({}).empty());
    EXPECT_TRUE(spectrumOf({5.0f}).empty());
}

TEST(ArrayFFT, WithoutAnArrayInputKeepsItsInitialZeros) {
    ArrayFFT unwired;
    unwired.process();
    EXPECT_EQ(512, unwired.getCount());

    FloatOperator scalar;
    ArrayFFT misWired;
    misWired.connect(&scalar);
    misWired.getArray()[0] = 3.0f;
    misWired.process();
    EXPECT_EQ(512, misWired.getCount());
    EXPECT_EQ(3.0f, misWired.getArray()[0]);
}

TEST(ArrayFFT, ComputesADirtyInputFirst) {
    ArrayConstant source;
    source.count().setValue(8);
    source.value().setValue(2.0f);
    ArrayFFT fft;
    fft.connect(&source);
    fft.process();
    EXPECT_FALSE(source.isDirty());
    ASSERT_EQ(4, fft.getCount());
    EXPECT_NEAR(8.0f, fft.getArray()[0], 1e-4f);  // 2 · n / 2
}

// [SECTION] ArrayFIFO

class ArrayFIFOTest : public ::testing::Test {
protected:
    void SetUp() override { ArrayFIFO::resetSharedState(); }

    // Connects a FIFO of the given length and mode to a fresh scalar source.
    ArrayFIFO& make(int32_t length, int32_t mode) {
        auto& fifo = fifos.emplace_back(std::make_unique<ArrayFIFO>());
        auto& source = sources.emplace_back(std::make_unique<FloatOperator>());
        fifo->length().setValue(length);
        fifo->mode().setValue(mode);
        fifo->connect(source.get());
        return *fifo;
    }
    // One computation with a new input value.
    static void push(ArrayFIFO& fifo, float v) {
        static_cast<FloatOperator*>(fifo.input(0))->setValue(v);
        fifo.process();
    }

    std::vector<std::unique_ptr<ArrayFIFO>> fifos;
    std::vector<std::unique_ptr<FloatOperator>> sources;
};

TEST_F(ArrayFIFOTest, ShiftAndRingModes) {
    struct Case {
        int32_t mode;
        std::vector<float> fed;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {0, {1}, {0, 0, 0, 1}},
        {0, {1, 2, 3, 4, 5}, {2, 3, 4, 5}},
        {1, {1}, {0, 1, 0, 0}},  // the counter is incremented before the write
        {1, {1, 2, 3, 4, 5}, {4, 5, 2, 3}},
        {2, {1, 2, 3}, {0, 0, 0, 0}},  // unknown modes write nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.mode << ", " << c.fed.size() << " values");
        ArrayFIFO::resetSharedState();
        ArrayFIFO& fifo = make(4, c.mode);
        for (float v : c.fed) push(fifo, v);
        EXPECT_EQ(c.expected, contents(fifo));
    }
}

TEST_F(ArrayFIFOTest, RingFIFOsShareOneWriteCounter) {
    ArrayFIFO& a = make(4, 1);
    ArrayFIFO& b = make(4, 1);
    push(a, 1);  // counter 1
    push(b, 2);  // counter 2
    push(a, 3);  // counter 3
    EXPECT_EQ(Floats({0, 1, 0, 3}), contents(a));
    EXPECT_EQ(Floats({0, 0, 2, 0}), contents(b));
}

TEST_F(ArrayFIFOTest, ChangingTheLengthClearsTheHistory) {
    ArrayFIFO& fifo = make(4, 0);
    for (float v : {1.0f, 2.0f, 3.0f}) push(fifo, v);
    fifo.length().setValue(3);
    push(fifo, 9);
    EXPECT_EQ(Floats({0, 0, 9}), contents(fifo));

    // Setting the same length again is not a change.
    fifo.length().setValue(3);
    push(fifo, 10);
    EXPECT_EQ(Floats({0, 9, 10}), contents(fifo));
}

TEST_F(ArrayFIFOTest, EmptyAndOversizedLengths) {
    // A length of 0 or less is an empty history: nothing is written, and a ring FIFO of that
    // length does not advance the shared counter.
    for (int32_t mode : {0, 1}) {
        for (int32_t length : {0, -5, std::numeric_limits<int32_t>::min()}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", length " << length);
            ArrayFIFO& fifo = make(length, mode);
            push(fifo, 1);
            push(fifo, 2);
            EXPECT_EQ(0, fifo.getCount());
        }
    }
    ArrayFIFO& ring = make(4, 1);
    push(ring, 7);
    EXPECT_EQ(Floats({0, 7, 0, 0}), contents(ring));

    ArrayFIFO& huge = make(std::numeric_limits<int32_t>::max(), 1);
    push(huge, 3);
    EXPECT_EQ(1 << 20, huge.getCount());
    EXPECT_EQ(3.0f, huge.getArray()[2]);
}

TEST_F(ArrayFIFOTest, WithoutInputOnlyTheLengthIsApplied) {
    ArrayFIFO fifo;
    fifo.length().setValue(6);
    fifo.mode().setValue(1);
    fifo.process();
    EXPECT_EQ(Floats({0, 0, 0, 0, 0, 0}), contents(fifo));
    ArrayFIFO& ring = make(4, 1);
    push(ring, 5);
    EXPECT_EQ(5.0f, ring.getArray()[1]);  // the counter did not move
}

// [SECTION] ArrayInterpolationTrigger

TEST(ArrayInterpolationTrigger, PacksTriggerKindAndVectors) {
    FloatOperator trigger;
    ArrayInterpolationTrigger op;
    op.connect(&trigger);
    trigger.setValue(0.75f);
    op.kind().setValue(6);
    op.a().setComponents({1, 2, 3, 4});
    op.b().setComponents({5, 6, 7, 8});
    op.process();
    EXPECT_EQ(Floats({0.75f, 6, 1, 2, 3, 4, 5, 6, 7, 8}), contents(op));

    // A changed parameter dirties the record.
    op.b().setComponents({0, 0, 0, -1});
    EXPECT_TRUE(op.isDirty());
    op.process();
    EXPECT_EQ(Floats({0.75f, 6, 1, 2, 3, 4, 0, 0, 0, -1}), contents(op));
}

TEST(ArrayInterpolationTrigger, WithoutExactlyOneInputHoldsTenZeros) {
    FloatOperator one, two;
    ArrayInterpolationTrigger unwired, twoInputs;
    twoInputs.connect(&one);
    twoInputs.connect(&two);
    for (ArrayInterpolationTrigger* op : {&unwired, &twoInputs}) {
        op->kind().setValue(3);
        op->getArray()[4] = 9.0f;  // stale contents are cleared
        op->process();
        EXPECT_EQ(Floats({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), contents(*op));
    }
}

// [SECTION] Loading

TEST(ArrayOperatorLoad, TriggerReadsKindThenAThenB) {
    testing::StreamWriter w;
    w.constInt(2).constVec4(1, 2, 3, 4).constVec4(-1, -2, 0.5, 8);
    DemoContext context;
    OperatorArena arena{context};
    LoadContext in(w.bytes, arena);
    ArrayInterpolationTrigger op;
    op.load(in);
    EXPECT_EQ(w.size(), in.offset());

    FloatOperator trigger;
    trigger.setValue(1.0f);
    op.connect(&trigger);
    op.process();
    EXPECT_EQ(Floats({1, 2, 1, 2, 3, 4, -1, -2, 0.5f, 8}), contents(op));
}

}  // namespace
}  // namespace qf
