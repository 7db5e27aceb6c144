#pragma once

#include "mesh/mesh_operator.h"

namespace qf {

// A copy of its input with the tangent and binormal of every triangle and quad filled in from
// the positions and uv0 of the face's first three vertices, for tangent-space normal mapping.
// There is no division by the uv determinant: a mirrored mapping flips both vectors.
class MeshCalcTBNSpace : public MeshOperator {
public:
    int32_t getType() const override { return type_id::MeshCalcTBNSpace; }
    void process() override;
};

}  // namespace qf
