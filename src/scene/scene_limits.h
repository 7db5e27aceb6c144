#pragma once

// Caps that keep a hostile stream from hanging or crashing a scene draw. The content draws a
// few hundred nodes per pass and multiplies subtrees tens of times; the caps sit far above.

#include <cstdint>

namespace qf {

// Node draws per pass. A chain of SceneAdd nodes that each name the same input twice doubles
// the draws at every level; past this budget the rest of the pass is skipped.
inline constexpr int64_t kMaxSceneDrawsPerPass = int64_t{1} << 18;
// Copies one SceneMultiply keeps (4 MB of matrices).
inline constexpr int32_t kMaxSceneMultiplyCount = 1 << 16;
// Rows of a SceneWireDeform data texture: within the texture height every GL 3 driver takes.
inline constexpr int32_t kMaxWireDeformRows = 4096;
// Particles of one SceneDustParticles; each costs twelve immediate-mode calls per pass.
inline constexpr int32_t kMaxDustParticles = 1 << 16;

}  // namespace qf
