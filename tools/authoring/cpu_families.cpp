/*
 * Gathers five family registrations in one call, so a program that loads streams cannot forget one
 * of them.
 */
#include "cpu_families.h"

#include "array/array_classes.h"
#include "bitmap/bitmap_classes.h"
#include "mesh/mesh_classes.h"
#include "scalar/scalar_classes.h"
#include "spline/spline_classes.h"

namespace qf {

void registerCpuFamilies() {
    registerScalarFamily();
    registerArrayFamily();
    registerBitmapFamily();
    registerMeshFamily();
    registerSplineFamily();
}

}  // namespace qf
