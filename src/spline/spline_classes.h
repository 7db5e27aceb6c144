#pragma once

namespace qf {

// Registers the spline classes with the operator factory (core/operator_factory.h).
void registerSplineFamily();

}  // namespace qf
