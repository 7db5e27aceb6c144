/*
 * Sweeps a circle around the z axis and emits the surface as separate quads, with the tube angle
 * advancing in the outer loop and the ring angle in the inner one. Degrees become radians first,
 * then each quad's four corners come from two ring angles and two tube angles. Segment counts
 * below 1 or a total over the vertex cap leave the mesh empty, and plannedResultBytes applies the
 * same limits.
 */
#include "mesh/torus.h"

#include <cmath>

#include "mesh/mesh_generator.h"

namespace qf {

namespace {

// Degrees to radians with the content's constant, in double, rounded to float.
float radians(float degrees) {
    // A full 360 gives 6.2832, slightly more than two pi.
    return static_cast<float>(static_cast<double>(degrees) * 2.0 * 3.1416 / 360.0);
}

// Angles are formed in double from float inputs and rounded to float before sin and cos.
float angleStep(float base, int64_t i, float step) {
    return static_cast<float>(static_cast<double>(base) +
                              static_cast<double>(i) * static_cast<double>(step));
}
// Steps on from the already rounded angle, so the result can differ in its last bits from
// angleStep at i + 1.
float angleNext(float angle, float step) {
    return static_cast<float>(static_cast<double>(angle) + static_cast<double>(step));
}

}  // namespace

int64_t Torus::plannedResultBytes() const {
    if (!hasConstantValue(*segments_)) return 0;
    const Vec2i n = segments_->getComponents();
    // Segments count quads here, not grid points: (12, 8) gives 96 quads and 384 vertices.
    // Widening before the multiplication keeps large counts from overflowing.
    const int64_t quads = n.x >= 1 && n.y >= 1 ? int64_t{n.x} * n.y : 0;
    return quadsFit(quads) ? quads * 4 * int64_t{sizeof(MeshVertex)} : 0;
}

void Torus::process() {
    if (!dirty_) return;
    clearMesh();
    const Vec2i n = segments_->getComponents();
    const Vec2 radii = radii_->getComponents();
    const Vec2 sweep = sweep_->getComponents();
    const Vec2 start = startAngle_->getComponents();
    if (n.x >= 1 && n.y >= 1 && quadsFit(static_cast<int64_t>(n.x) * n.y)) {
        const int32_t sx = n.x, sy = n.y;
        chargeVertices(int64_t{sx} * sy * 4, 40);
        mesh_.vertices.reserve(static_cast<size_t>(sx) * static_cast<size_t>(sy) * 4);
        const float a0 = radians(start.x);
        const float b0 = radians(start.y - 90.0f);  // the tube starts on the inner equator
        // Dividing by the segment counts relies on the check above that both are at least 1.
        const float da = radians(sweep.x) / static_cast<float>(sx);
        const float db = radians(sweep.y) / static_cast<float>(sy);
        const float du = 1.0f / static_cast<float>(sx), dv = 1.0f / static_cast<float>(sy);
        const float ringRadius = radii.x, tubeRadius = radii.y;
        auto point = [&](float a, float b, float u, float v) {
            // With radii (2, 0.5), ring is 1.5 at b = -90 degrees, 2 at b = 0, where z is 0.5, and
            // 2.5 at b = 90 degrees. Ring angle 0 points along +y and 90 degrees along +x.
            const float ring = ringRadius + tubeRadius * std::sin(b);
            return generatedVertex(std::sin(a) * ring, std::cos(a) * ring, tubeRadius * std::cos(b),
                                   u, v);
        };
        for (int32_t j = 0; j < sy; ++j) {
            const float bj = angleStep(b0, j, db), bj1 = angleNext(bj, db);
            // v runs downwards from 0: with sy = 4, row 1 spans -0.25 to -0.5.
            const float va = -static_cast<float>(j) * dv, vb = -static_cast<float>(j + 1) * dv;
            for (int32_t i = 0; i < sx; ++i) {
                const float ai = angleStep(a0, i, da), ai1 = angleNext(ai, da);
                const float ua = static_cast<float>(i) * du, ub = static_cast<float>(i + 1) * du;
                const MeshVertex quad[4] = {point(ai, bj, ua, va), point(ai, bj1, ua, vb),
                                            point(ai1, bj1, ub, vb), point(ai1, bj, ub, va)};
                appendVertices(4, quad);
            }
        }
    }
    // Derived from the vertices actually appended, so a skipped build gives 0 quads and
    // computeFaceNormals has none to visit.
    mesh_.quadCount = mesh_.vertexCount() / 4;
    computeFaceNormals();
    clearDirty();
}

}  // namespace qf
