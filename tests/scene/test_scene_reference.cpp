// The class reference's ranges for the drawing families' counts and sizes are the caps their
// classes apply (the CPU families' are checked with the schema).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/operator_schema.h"
#include "render/post_effect.h"
#include "render/render_texture_fifo.h"
#include "scene/scene_limits.h"
#include "support/documented_ranges.h"

namespace qf {
namespace {

TEST(ClassReference, DrawingRangesAreTheCapsTheClassesApply) {
    using qf::testing::upTo;
    qf::testing::expectDocumentedRanges({
        {type_id::SceneMultiply, "count", upTo(0, kMaxSceneMultiplyCount)},
        {type_id::SceneDustParticles, "particleCount", upTo(0, kMaxDustParticles)},
        {type_id::SceneWireDeform, "resolution", upTo(2, kMaxWireDeformRows)},
        {type_id::RenderTextureFIFO, "length", upTo(1, RenderTextureFIFO::kMaxLength)},
        {type_id::fxResize, "width", upTo(1, kMaxPooledSide)},
        {type_id::fxResize, "height", upTo(1, kMaxPooledSide)},
    });
}

}  // namespace
}  // namespace qf
