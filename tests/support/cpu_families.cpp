// Test and benchmark programs load streams with every CPU family, as the tools do; they
// register them before any test runs.

#include "cpu_families.h"

namespace {

[[maybe_unused]] const bool kRegistered = (qf::registerCpuFamilies(), true);

}  // namespace
