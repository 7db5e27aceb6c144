// The class reference's ranges for the drawing families' counts and sizes are the caps their
// classes apply (the CPU families' are checked with the schema).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/operator_schema.h"
#include "render/post_effect.h"
#include "render/render_texture_fifo.h"
#include "scene/scene_limits.h"

namespace qf {
namespace {

TEST(ClassReference, DrawingRangesAreTheCapsTheClassesApply) {
    auto upTo = [](int64_t low, int64_t cap) {
        return std::to_string(low) + "-" + std::to_string(cap);
    };
    struct Case {
        int32_t typeId;
        std::string_view field;
        std::string range;
    } cases[] = {
        {type_id::SceneMultiply, "count", upTo(0, kMaxSceneMultiplyCount)},
        {type_id::SceneDustParticles, "particleCount", upTo(0, kMaxDustParticles)},
        {type_id::SceneWireDeform, "resolution", upTo(2, kMaxWireDeformRows)},
        {type_id::RenderTextureFIFO, "length", upTo(1, RenderTextureFIFO::kMaxLength)},
        {type_id::fxResize, "width", upTo(1, kMaxPooledSide)},
        {type_id::fxResize, "height", upTo(1, kMaxPooledSide)},
    };
    for (const Case& c : cases) {
        const ClassSchema& schema = *findClass(c.typeId);
        const auto field = std::find_if(schema.fields.begin(), schema.fields.end(),
                                        [&](const FieldSchema& f) { return f.name == c.field; });
        ASSERT_NE(field, schema.fields.end()) << schema.name << "." << c.field;
        EXPECT_EQ(field->doc.range, c.range) << schema.name << "." << c.field;
    }
}

}  // namespace
}  // namespace qf
