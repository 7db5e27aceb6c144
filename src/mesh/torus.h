#pragma once

#include "core/vector_parameters.h"
#include "mesh/mesh_operator.h"

namespace qf {

// A ring of quads around the z axis: sx quads around the ring, sy around the tube. Sweeps and
// start angles (degrees) cut it open; with full sweeps it closes up to the rounding of 3.1416.
class Torus : public MeshOperator {
public:
    int32_t getType() const override { return type_id::Torus; }
    void process() override;
    // Known when the segment counts are constants.
    int64_t plannedResultBytes() const override;

    Vector2IntOperator& segments() { return *segments_; }
    Vector2FloatOperator& radii() { return *radii_; }
    Vector2FloatOperator& sweep() { return *sweep_; }
    Vector2FloatOperator& startAngle() { return *startAngle_; }

private:
    Vector2IntOperator* segments_ = bind<Vector2IntOperator>("segments");
    Vector2FloatOperator* radii_ = bind<Vector2FloatOperator>("radii");
    Vector2FloatOperator* sweep_ = bind<Vector2FloatOperator>("sweep");
    Vector2FloatOperator* startAngle_ = bind<Vector2FloatOperator>("startAngle");
};

}  // namespace qf
