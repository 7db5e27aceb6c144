#pragma once

// Caps that keep a hostile stream from hanging or crashing a scene draw. The content draws a
// few hundred nodes per pass and multiplies subtrees tens of times; the caps sit far above.

#include <cstdint>

#include "core/field_limits.h"

namespace qf {

// Node draws per pass. A chain of SceneAdd nodes that each name the same input twice doubles
// the draws at every level; past this budget the rest of the pass is skipped.
inline constexpr int64_t kMaxSceneDrawsPerPass = int64_t{1} << 18;
// The caps of counts a field asks for (SceneMultiply copies, SceneWireDeform rows, dust
// particles) are core/field_limits.h's.

}  // namespace qf
