#pragma once

// Each family creates its own classes by type id and answers null for ids that are not its own
// (or not built yet); the factory falls back to a schema-driven placeholder for those.

#include <cstdint>
#include <memory>

namespace qf {

class Operator;

std::unique_ptr<Operator> createScalarOperator(int32_t typeId);  // scalar/scalar_classes.cpp
std::unique_ptr<Operator> createArrayOperator(int32_t typeId);   // array/array_classes.cpp
std::unique_ptr<Operator> createBitmapOperator(int32_t typeId);  // bitmap/bitmap_classes.cpp
std::unique_ptr<Operator> createMeshOperator(int32_t typeId);    // mesh/mesh_classes.cpp
std::unique_ptr<Operator> createSplineOperator(int32_t typeId);  // spline/spline_classes.cpp

}  // namespace qf
