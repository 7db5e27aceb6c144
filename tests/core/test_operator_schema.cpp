// The schema against the classes: every id has a class, and every class's own load consumes a
// record generated from the schema exactly, with parameters of the listed kinds and names.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/family_factories.h"
#include "core/field_limits.h"
#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/operator.h"
#include "core/operator_factory.h"
#include "core/operator_schema.h"
#include "core/placeholder_operator.h"
#include "core/stream_reader.h"
#include "support/field_limits.h"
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
            EXPECT_TRUE(!*f.doc.unit || oneLine(f.doc.unit)) << c.name << "." << f.name;
            // The reference lists them with commas between.
            for (const NamedValue& v : f.doc.values)
                EXPECT_TRUE(oneLine(v.name) &&
                            std::string_view(v.name).find(',') == std::string_view::npos)
                    << c.name << "." << f.name << " " << v.value;
        }
    }
}

// The schema's limits of counts and sizes are the caps the CPU classes apply.
TEST(OperatorSchema, FieldLimitsAreTheCapsTheClassesApply) {
    qf::testing::expectFieldLimits({
        {type_id::ArrayConstant, "count", 0, kMaxArrayCount},
        {type_id::ArrayFIFO, "length", 1, kMaxArrayCount},
        {type_id::Canvas, "width", 0, kMaxBitmapSide},
        {type_id::Canvas, "height", 0, kMaxBitmapSide},
        {type_id::CanvasSize, "width", 0, kMaxBitmapSide},
        {type_id::CanvasSize, "height", 0, kMaxBitmapSide},
        {type_id::ExternalBitmapRAW, "width", 0, kMaxBitmapSide},
        {type_id::ExternalBitmapRAW, "height", 0, kMaxBitmapSide},
        {type_id::Blur, "radius", 0, kMaxBlurRadius},
        {type_id::PerlinNoise, "octaves", 0, kMaxPerlinOctaves},
        {type_id::SplineNoise, "order", 1, kMaxSplineOrder},
        {type_id::SplineNoise, "pointCount", 0, kMaxSplinePoints},
        {type_id::SplineCache, "segments", 1, kMaxSplineCacheSegments},
        {type_id::SplineSmooth, "sampleCount", 1, kMaxSplineSmoothSamples},
    });
}

// The reference, the JSON Schema's descriptions and docs/classes.md write the limits this way.
TEST(OperatorSchema, RangesAreWrittenFromTheLimitsAndNamedValues) {
    constexpr NamedValue kKernels[] = {{0, "box"}, {1, "triangle"}, {2, "Gaussian"}};
    const struct {
        FieldSchema field;
        const char* text;
    } cases[] = {
        {{FieldKind::Parameter, ParamKind::Int, "a", {.min = 0, .max = 1024}}, "0-1024"},
        {{FieldKind::Parameter, ParamKind::Int, "b", {.min = 0, .max = 1}}, "0 or 1"},
        {{FieldKind::Parameter, ParamKind::Float, "c", {.min = 0, .max = 1}}, "0-1"},
        {{FieldKind::Parameter, ParamKind::Int, "d", {.min = -1, .max = 1}}, "-1 to 1"},
        {{FieldKind::Parameter, ParamKind::Vector3Int, "e", {.min = 2}}, "2 or more"},
        {{FieldKind::Parameter, ParamKind::Float, "f", {.max = 0.5}}, "at most 0.5"},
        {{FieldKind::Int32, {}, "g", {.min = 0, .max = 4096}}, "0-4096"},
        {{FieldKind::Parameter, ParamKind::Int, "h", {.values = kKernels}},
         "0 box, 1 triangle, 2 Gaussian"},
        {{FieldKind::Parameter, ParamKind::Float, "i", {}}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(rangeText(c.field), c.text) << c.field.name;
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

// Clamp's row: min, then max, both Float.
struct ClampRow : Operator {
    int32_t getType() const override { return type_id::Clamp; }
};
struct BindsBoth : ClampRow {
    FloatOperator* min = bind<FloatOperator>("min");
    FloatOperator* max = bind<FloatOperator>("max");
};
struct BindsOnlyMin : ClampRow {
    FloatOperator* min = bind<FloatOperator>("min");
};
const FamilyEntry kClampOnlyMin[] = {{type_id::Clamp, makeOperator<BindsOnlyMin>}};

// A class and its row that disagree stop the program in every build, with what differs: at the
// field that does not match, or, for a field left unbound, when the factory makes the class.
TEST(OperatorSchemaDeathTest, AClassThatDisagreesWithItsRowStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(BindsBoth().parameterName(1), findClass(type_id::Clamp)->fields[1].name);
    struct SwapsTheOrder : ClampRow {
        FloatOperator* max = bind<FloatOperator>("max");
    };
    struct WrongKind : ClampRow {
        IntOperator* min = bind<IntOperator>("min");
    };
    struct OneTooMany : BindsBoth {
        FloatOperator* extra = bind<FloatOperator>("extra");
    };
    EXPECT_DEATH(SwapsTheOrder{},
                 "Clamp binds parameter 0 as 'max' \\(Float\\), but its schema "
                 "row has 'min' \\(Float\\) there");
    EXPECT_DEATH(WrongKind{},
                 "Clamp binds parameter 0 as 'min' \\(Int\\), but its schema row "
                 "has 'min' \\(Float\\)");
    EXPECT_DEATH(OneTooMany{}, "parameter 2 as 'extra' .* has no more parameters there");
    EXPECT_DEATH(
        {
            registerFamily(Family::Scalar, kClampOnlyMin);
            createOperator(type_id::Clamp);
        },
        "Clamp binds no parameter to the field 'max' of its schema row");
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
