#pragma once

namespace qf {

// Registers the mesh classes with the operator factory (core/operator_factory.h).
void registerMeshFamily();

}  // namespace qf
