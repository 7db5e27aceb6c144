/*
 * Copies the input mesh, then gives every triangle and quad one tangent and one binormal shared by
 * its corners.
 */
#include "mesh/mesh_calc_tbn_space.h"

namespace qf {

void MeshCalcTBNSpace::process() {
    MeshOperator* source = startModifyingInput();
    if (!source) return;
    copyMeshFrom(*source);
    chargeVertices(mesh_.vertexCount(), 4);

    MeshVertex* v = mesh_.vertices.data();
    auto fill = [v](int32_t first, int32_t corners) {
        const MeshVertex &a = v[first], &b = v[first + 1], &c = v[first + 2];
        const Vec3 e1 = a.position - c.position, e2 = b.position - c.position;
        const Vec2 d1 = Vec2::subtract(a.uv0, c.uv0), d2 = Vec2::subtract(b.uv0, c.uv0);
        // With c at the origin and uv (0,0), a at (2,0,0) with uv (1,0) and b at (0,3,0) with uv
        // (0,1), tangent becomes (1,0,0) and binormal (0,1,0).
        Vec3 tangent = e1 * d2.y - e2 * d1.y;
        Vec3 binormal = e2 * d1.x - e1 * d2.x;
        tangent.normalize();
        binormal.normalize();
        for (int32_t k = 0; k < corners; ++k) {
            v[first + k].tangent = tangent;
            v[first + k].binormal = binormal;
        }
    };
    // Starting at triangleStart leaves points and lines as copied.
    for (int32_t t = 0, i = mesh_.triangleStart(); t < mesh_.triangleCount; ++t, i += 3) fill(i, 3);
    for (int32_t q = 0, i = mesh_.quadStart(); q < mesh_.quadCount; ++q, i += 4) fill(i, 4);
}

}  // namespace qf
