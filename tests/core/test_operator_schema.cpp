// The schema against the classes: every id has a class, and every class's own load consumes a
// record generated from the schema exactly, with parameters of the listed kinds and names.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "array/array_limits.h"
#include "bitmap/blur.h"
#include "bitmap/perlin_noise.h"
#include "bitmap/pixel_buffer.h"
#include "core/family_factories.h"
#include "core/operator.h"
#include "core/operator_factory.h"
#include "core/operator_schema.h"
#include "core/placeholder_operator.h"
#include "core/stream_reader.h"
#include "spline/spline_limits.h"
#include "support/documented_ranges.h"
#include "support/schema_records.h"

namespace {

using namespace qf;
using namespace qf::testing;

TEST(OperatorSchema, ListsEveryTypeIdOnceWithAUniqueName) {
    std::set<std::string> names;
    int32_t expected = kFirstTypeId;
    for (const ClassSchema& c : allClasses()) {
        EXPECT_EQ(c.typeId, expected++);
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        EXPECT_EQ(findClassByName(c.name), &c);
        EXPECT_EQ(findClass(c.typeId), &c);
    }
    EXPECT_EQ(expected, kLastTypeId + 1);
    EXPECT_EQ(findClass(kFirstTypeId - 1), nullptr);
    EXPECT_EQ(findClass(kLastTypeId + 1), nullptr);
    EXPECT_EQ(findClassByName("Nothing"), nullptr);
}

// Only the drawing families, which this binary does not register, may fall back to the
// placeholder: a class missing from a built family's table must not pass as one.
TEST(OperatorSchema, TheFactoryMakesEveryClassAndNothingElse) {
    for (const ClassSchema& c : allClasses()) {
        auto op = createOperator(c.typeId);
        ASSERT_NE(op, nullptr) << c.name;
        EXPECT_EQ(op->getType(), c.typeId) << c.name;
        const bool drawing = c.family == Family::Scene || c.family == Family::Render;
        EXPECT_EQ(dynamic_cast<PlaceholderOperator*>(op.get()) != nullptr, drawing) << c.name;
    }
    for (int32_t id : {-1, 0, 1, 8, 9, kLastTypeId + 1, 1000})
        EXPECT_EQ(createOperator(id), nullptr) << id;
}

// The class reference, the show schema's descriptions and docs/classes.md read these texts: a
// class or field without one would show up blank there.
TEST(OperatorSchema, EveryClassAndFieldSaysWhatItIsInOneLine) {
    auto oneLine = [](std::string_view text) {
        return !text.empty() && text.find('\n') == std::string_view::npos && text.front() != ' ' &&
               text.back() != ' ';
    };
    for (const ClassSchema& c : allClasses()) {
        // The reference makes a sentence of it.
        const std::string_view summary = c.doc.summary;
        EXPECT_TRUE(oneLine(summary) && summary.back() != '.') << c.name << ": '" << summary << "'";
        const InputsDoc& in = c.doc.inputs;
        EXPECT_EQ(in.max == 0, in.families == 0) << c.name;
        for (const FieldSchema& f : c.fields) {
            EXPECT_TRUE(oneLine(f.doc.meaning)) << c.name << "." << f.name;
            for (std::string_view fact : {f.doc.unit, f.doc.range})
                EXPECT_TRUE(fact.empty() || oneLine(fact)) << c.name << "." << f.name;
        }
    }
}

// The reference's ranges for counts and sizes are the caps the CPU classes apply.
TEST(OperatorSchema, DocumentedRangesAreTheCapsTheClassesApply) {
    using qf::testing::upTo;
    qf::testing::expectDocumentedRanges({
        {type_id::ArrayConstant, "count", upTo(0, kMaxArrayCount)},
        {type_id::ArrayFIFO, "length", upTo(1, kMaxArrayCount)},
        {type_id::Canvas, "width", upTo(0, kMaxBitmapSide)},
        {type_id::Canvas, "height", upTo(0, kMaxBitmapSide)},
        {type_id::CanvasSize, "width", upTo(0, kMaxBitmapSide)},
        {type_id::CanvasSize, "height", upTo(0, kMaxBitmapSide)},
        {type_id::ExternalBitmapRAW, "width", upTo(0, kMaxBitmapSide)},
        {type_id::ExternalBitmapRAW, "height", upTo(0, kMaxBitmapSide)},
        {type_id::Blur, "radius", upTo(0, Blur::kMaxRadius)},
        {type_id::PerlinNoise, "octaves", upTo(0, PerlinNoise::kMaxOctaves)},
        {type_id::SplineNoise, "order", upTo(1, kMaxSplineOrder)},
        {type_id::SplineNoise, "pointCount", upTo(0, kMaxSplinePoints)},
        {type_id::SplineCache, "segments", upTo(1, kMaxSplineCacheSegments)},
        {type_id::SplineSmooth, "sampleCount", upTo(1, kMaxSplineSmoothSamples)},
    });
}

std::unique_ptr<Operator> makeNothing() {
    return nullptr;
}

// The check behind each family table's static_assert, on the array family's four classes.
TEST(OperatorSchema, AFamilyTableMustHoldEachOfItsClassesOnceAndNoOther) {
    const FamilyEntry fft{type_id::ArrayFFT, makeNothing},
        constant{type_id::ArrayConstant, makeNothing}, fifo{type_id::ArrayFIFO, makeNothing},
        trigger{type_id::ArrayInterpolationTrigger, makeNothing};
    struct Case {
        const char* name;
        std::vector<FamilyEntry> table;
        bool covers;
    };
    const Case cases[] = {
        {"complete, in any order", {trigger, fft, fifo, constant}, true},
        {"one missing", {fft, constant, fifo}, false},
        {"one twice", {fft, constant, fifo, fft}, false},
        {"another family's class", {fft, constant, fifo, {type_id::Noise, makeNothing}}, false},
        {"an id of no class", {fft, constant, fifo, {kLastTypeId + 1, makeNothing}}, false},
        {"no creator", {fft, constant, fifo, {type_id::ArrayInterpolationTrigger, nullptr}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(coversFamily(c.table, Family::Array), c.covers) << c.name;
}

TEST(OperatorSchema, EveryClassConsumesItsSchemaRecordExactly) {
    const RecordMode modes[] = {RecordMode::Constant, RecordMode::Animated, RecordMode::Linked,
                                RecordMode::Unknown, RecordMode::Mixed};
    for (const ClassSchema& c : allClasses()) {
        for (RecordMode mode : modes) expectConsumesRecord(*createOperator(c.typeId), c, mode);
        // (A FloatOperator node is its own Float parameter.)
        if (c.typeId != type_id::FloatOperator)
            expectSchemaParameters(*createOperator(c.typeId), c);
    }
}

}  // namespace
