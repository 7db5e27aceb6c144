#pragma once

#include <cstdint>

namespace qf {

// The C runtime's rand() sequence, reproduced so trigger offsets match the authored content:
// state = state * 214013 + 2531011 (mod 2^32), result = bits 16..30 of the new state
// (0..32767). The state starts at 1 and is never reseeded. Main thread only.
int32_t runtimeRand();

// Puts the state back to 1, as at program start.
void resetRuntimeRand();

}  // namespace qf
