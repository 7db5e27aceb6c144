// The schema against the classes: every id has a class, and every class's own load consumes a
// record generated from the schema exactly, with parameters of the listed kinds.

#include <gtest/gtest.h>

#include <set>

#include "core/operator.h"
#include "core/operator_factory.h"
#include "core/operator_schema.h"
#include "core/stream_reader.h"
#include "support/schema_records.h"

namespace {

using namespace qf;
using namespace qf::testing;

TEST(OperatorSchema, ListsEveryTypeIdOnceWithAUniqueName) {
    std::set<std::string> names;
    int32_t expected = kFirstTypeId;
    for (const ClassSpec& c : allClasses()) {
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

TEST(OperatorSchema, TheFactoryMakesEveryClassAndNothingElse) {
    for (const ClassSpec& c : allClasses()) {
        auto op = createOperator(c.typeId);
        ASSERT_NE(op, nullptr) << c.name;
        EXPECT_EQ(op->getType(), c.typeId) << c.name;
    }
    for (int32_t id : {-1, 0, 1, 8, 9, 81, 1000}) EXPECT_EQ(createOperator(id), nullptr) << id;
}

TEST(OperatorSchema, EveryClassConsumesItsSchemaRecordExactly) {
    const RecordMode modes[] = {RecordMode::Constant, RecordMode::Animated, RecordMode::Linked,
                                RecordMode::Unknown, RecordMode::Mixed};
    for (const ClassSpec& c : allClasses()) {
        for (RecordMode mode : modes) {
            auto op = createOperator(c.typeId);
            // A trailing marker that no record may eat.
            StreamWriter w = schemaRecord(c, mode);
            const size_t recordSize = w.size();
            w.int32(0x5eed);
            OperatorArena arena;
            LoadContext in(w.bytes, arena);
            op->load(in);
            EXPECT_EQ(in.offset(), recordSize) << c.name << " mode " << int(mode);
        }
        // The parameters the class creates are those the schema lists, kind by kind. (A
        // FloatOperator node is its own Float parameter.)
        if (c.typeId == 14) continue;
        auto op = createOperator(c.typeId);
        int32_t index = 0;
        for (const FieldSpec& f : c.fields) {
            if (f.kind != FieldKind::Parameter) continue;
            ASSERT_LT(index, op->parameterCount()) << c.name << " lacks parameter " << f.name;
            EXPECT_EQ(op->parameter(index)->getType(), static_cast<int32_t>(f.param))
                << c.name << "." << f.name;
            ++index;
        }
        EXPECT_EQ(index, op->parameterCount()) << c.name;
    }
}

}  // namespace
