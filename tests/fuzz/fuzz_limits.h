#pragma once

// The show budgets fuzz inputs run with: a sixteenth of the default memory and a sixty-fourth of
// the default work and drawing. An input still reaches every check, and one that spends its whole
// budget stays well inside the per-input timeout even under the sanitizers.

#include "core/resource_meter.h"

namespace qf::testing {

inline ResourceLimits fuzzLimits() {
    ResourceLimits limits;
    limits.memoryBytes /= 16;
    limits.precalcWork /= 64;
    limits.frameWork /= 64;
    limits.frameDrawing /= 64;
    return limits;
}

}  // namespace qf::testing
