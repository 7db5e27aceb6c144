#pragma once

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "mesh/mesh_operator.h"

namespace qf {

// Pushes every triangle and quad of its input away from center, along the direction from
// center to the face's centroid, by baseDistance plus a pseudo-random amount that depends on
// the seed and the face's position. Points and lines stay where the input has them; normals
// are not changed.
class MeshExplode : public MeshOperator {
public:
    int32_t getType() const override { return type_id::MeshExplode; }
    void process() override;

    IntOperator& seed() { return *seed_; }
    FloatOperator& amount() { return *amount_; }
    Vector3FloatOperator& center() { return *center_; }
    FloatOperator& baseDistance() { return *baseDistance_; }

private:
    IntOperator* seed_ = bind<IntOperator>("seed");
    FloatOperator* amount_ = bind<FloatOperator>("amount");
    [[maybe_unused]] FloatOperator* unused_ = bind<FloatOperator>("unused");
    Vector3FloatOperator* center_ = bind<Vector3FloatOperator>("center");
    FloatOperator* baseDistance_ = bind<FloatOperator>("baseDistance");
};

}  // namespace qf
