#pragma once

#include "core/int_operator.h"
#include "mesh/mesh_operator.h"

namespace qf {

// A copy of its input whose triangle and quad corners get averaged normals: corners within
// 0.001 of each other share the face normals that meet at less than the crease angle.
// Coincident corners are found with a point tree (a box query per unvisited corner), never by
// comparing all pairs.
class MeshSmoothNormals : public MeshOperator {
public:
    int32_t getType() const override { return type_id::MeshSmoothNormals; }
    void process() override;

    IntOperator& creaseAngle() { return *creaseAngle_; }
    float creaseRadians() const { return creaseRadians_; }

private:
    IntOperator* creaseAngle_ = bind<IntOperator>("creaseAngle");
    float creaseRadians_ = 0.0f;
};

}  // namespace qf
