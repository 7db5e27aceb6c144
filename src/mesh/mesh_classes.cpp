/*
 * Builds the table of mesh classes from the shared class list and hands it to the factory.
 */
#include "mesh/mesh_classes.h"

#include "core/family_factories.h"
#include "core/operator_factory.h"
#include "mesh/cube.h"
#include "mesh/mesh_calc_tbn_space.h"
#include "mesh/mesh_explode.h"
#include "mesh/mesh_smooth_normals.h"
#include "mesh/mesh_transform.h"
#include "mesh/plane.h"
#include "mesh/torus.h"

namespace qf {

namespace {

// The macro must be defined before the include, which expands each mesh row into an entry; a new
// class also needs its header above.
constexpr FamilyEntry kMeshClasses[] = {
#define QF_CLASS_Mesh(id, Name) QF_FAMILY_ENTRY(Name)
#include "core/family_rows.h"
};
static_assert(coversFamily(kMeshClasses, Family::Mesh),
              "the table holds every mesh class of the class list once, and no other");

}  // namespace

void registerMeshFamily() {
    registerFamily(Family::Mesh, kMeshClasses);
}

}  // namespace qf
