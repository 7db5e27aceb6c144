#pragma once

namespace qf {

// Registers the array classes with the operator factory (core/operator_factory.h).
void registerArrayFamily();

}  // namespace qf
