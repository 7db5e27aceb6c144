#pragma once

namespace qf {

// Registers the scalar classes with the operator factory (core/operator_factory.h).
void registerScalarFamily();

}  // namespace qf
