#pragma once

#include "core/vector_parameters.h"
#include "mesh/mesh_operator.h"

namespace qf {

// A grid of quads in the plane z = 0, centred on the origin, facing -z.
class Plane : public MeshOperator {
public:
    int32_t getType() const override { return type_id::Plane; }
    void process() override;
    // Known when the segment counts are constants.
    int64_t plannedResultBytes() const override;

    Vector2IntOperator& segments() { return *segments_; }
    Vector2FloatOperator& size() { return *size_; }

private:
    Vector2IntOperator* segments_ =
        addParameter<Vector2IntOperator>("segments");  // grid points on x, y
    Vector2FloatOperator* size_ = addParameter<Vector2FloatOperator>("size");  // extent on x, y
};

}  // namespace qf
