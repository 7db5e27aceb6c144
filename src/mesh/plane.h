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
    Vector2IntOperator* segments_ = bind<Vector2IntOperator>("segments");
    Vector2FloatOperator* size_ = bind<Vector2FloatOperator>("size");
};

}  // namespace qf
