// The schema's limits of the drawing families' counts and sizes are the caps their classes
// apply (the CPU families' are checked with the schema), and every drawing class binds its
// parameters to its schema row.

#include <gtest/gtest.h>

#include "core/field_limits.h"
#include "core/operator.h"
#include "core/operator_factory.h"
#include "core/operator_schema.h"
#include "core/placeholder_operator.h"
#include "scene/drawing_families.h"
#include "support/field_limits.h"

namespace qf {
namespace {

TEST(ClassReference, DrawingLimitsAreTheCapsTheClassesApply) {
    qf::testing::expectFieldLimits({
        {type_id::SceneMultiply, "count", 0, kMaxSceneMultiplyCount},
        {type_id::SceneDustParticles, "particleCount", 0, kMaxDustParticles},
        {type_id::SceneWireDeform, "resolution", 2, kMaxWireDeformRows},
        {type_id::RenderTextureFIFO, "length", 1, kMaxTextureFifoLength},
        {type_id::fxResize, "width", 1, kMaxTextureSide},
        {type_id::fxResize, "height", 1, kMaxTextureSide},
        {type_id::RenderTarget, "width", 0, kMaxTextureSide},
        {type_id::RenderTarget, "height", 0, kMaxTextureSide},
    });
}

// The factory stops the program when a class leaves a field of its row unbound, and each
// parameter's bind checks its own field: making every class is the check.
TEST(ClassReference, EveryDrawingClassIsBuiltFromItsSchemaRow) {
    registerDrawingFamilies();
    for (const ClassSchema& c : allClasses()) {
        if (c.family != Family::Scene && c.family != Family::Render) continue;
        const auto op = createOperator(c.typeId);
        ASSERT_NE(op, nullptr) << c.name;
        EXPECT_EQ(dynamic_cast<PlaceholderOperator*>(op.get()), nullptr) << c.name;
    }
}

}  // namespace
}  // namespace qf
