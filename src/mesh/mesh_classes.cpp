#include "core/family_factories.h"
#include "mesh/cube.h"
#include "mesh/mesh_calc_tbn_space.h"
#include "mesh/mesh_explode.h"
#include "mesh/mesh_smooth_normals.h"
#include "mesh/mesh_transform.h"
#include "mesh/plane.h"
#include "mesh/torus.h"

namespace qf {

std::unique_ptr<Operator> createMeshOperator(int32_t typeId) {
    switch (typeId) {
        case 38:
            return std::make_unique<Cube>();
        case 63:
            return std::make_unique<MeshExplode>();
        case 64:
            return std::make_unique<MeshTransform>();
        case 65:
            return std::make_unique<MeshSmoothNormals>();
        case 66:
            return std::make_unique<Torus>();
        case 69:
            return std::make_unique<MeshCalcTBNSpace>();
        case 70:
            return std::make_unique<Plane>();
        default:
            return nullptr;
    }
}

}  // namespace qf
