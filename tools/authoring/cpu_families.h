#pragma once

// The families that compute without GL. Every tool loads streams with them, so each program
// registers them once at start (the drawing families come from scene/drawing_families.h).

namespace qf {

// Registers the scalar, array, bitmap, mesh and spline classes with the operator factory.
void registerCpuFamilies();

}  // namespace qf
