#pragma once

#include "core/vector_parameters.h"
#include "mesh/mesh_operator.h"

namespace qf {

// Its input's mesh under a model matrix: scaled and rotated about pivot, then translated.
// Normals take the same matrix without its translation and are not renormalised, so a scale
// of 2 doubles their length.
class MeshTransform : public MeshOperator {
public:
    int32_t getType() const override { return type_id::MeshTransform; }
    void process() override;

    Vector3FloatOperator& translation() { return *translation_; }
    Vector3FloatOperator& rotation() { return *rotation_; }
    Vector3FloatOperator& scale() { return *scale_; }
    Vector3FloatOperator& pivot() { return *pivot_; }

private:
    Vector3FloatOperator* translation_ = bind<Vector3FloatOperator>("translation");
    Vector3FloatOperator* rotation_ = bind<Vector3FloatOperator>("rotation");
    Vector3FloatOperator* scale_ = bind<Vector3FloatOperator>("scale");
    Vector3FloatOperator* pivot_ = bind<Vector3FloatOperator>("pivot");
};

}  // namespace qf
