/*
 * A linear congruential generator on one shared state: from 1 it steps to 2745024 and returns 41.
 */
#include "scalar/runtime_random.h"

namespace qf {

namespace {
uint32_t state = 1;
}  // namespace

int32_t runtimeRand() {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7fffu);
}

void resetRuntimeRand() {
    state = 1;
}

}  // namespace qf
