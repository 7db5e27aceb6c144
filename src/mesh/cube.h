#pragma once

#include "core/vector_parameters.h"
#include "mesh/mesh_operator.h"

namespace qf {

// A box centred on the origin, each face a grid of quads facing outwards. Faces come in the
// order +z, -z, -x, +x (interleaved row by row), then -y, +y. The texture is laid out in four
// columns and three rows: the sides in the middle row, the y faces in the first column.
class Cube : public MeshOperator {
public:
    int32_t getType() const override { return type_id::Cube; }
    void process() override;
    // Known when the segment counts are constants.
    int64_t plannedResultBytes() const override;

    Vector3IntOperator& segments() { return *segments_; }
    Vector3FloatOperator& size() { return *size_; }

private:
    Vector3IntOperator* segments_ = bind<Vector3IntOperator>("segments");
    Vector3FloatOperator* size_ = bind<Vector3FloatOperator>("size");
};

}  // namespace qf
