/*
 * Builds a box as separate quads with texture coordinates, sized by two parameters and rebuilt
 * only when dirty. process turns the segment counts into divisions, checks the total, then appends
 * the sides and the two y faces before computing normals. plannedResultBytes predicts the vertex
 * storage from the same quad formula, so the two must change together.
 */
#include "mesh/cube.h"

#include "mesh/mesh_generator.h"

namespace qf {

namespace {
// One third of the texture height, as the content's UV layout was authored (not 1/3).
constexpr float kThird = 0.33333f;

// Both operands are converted before dividing, as integer division would give 0 for each step but
// the last. The last step gives exactly 1, so the grid ends on the box's edge.
float fraction(int64_t i, int64_t divisions) {
    return static_cast<float>(i) / static_cast<float>(divisions);
}
}  // namespace

int64_t Cube::plannedResultBytes() const {
    // Counts that are not constant can change later, so no size is promised for them.
    if (!hasConstantValue(*segments_)) return 0;
    const Vec3i n = segments_->getComponents();
    const int64_t dx = gridDivisions(n.x), dy = gridDivisions(n.y), dz = gridDivisions(n.z);
    // Each pair of opposite faces adds two grids. Divisions of 2, 3 and 4 give 2 * (6 + 12 + 8) =
    // 52 quads, or 208 vertices and 14144 bytes. The 64-bit type keeps large products from
    // wrapping at 32 bits before quadsFit sees them.
    const int64_t quads = 2 * (dx * dy + dz * dy + dz * dx);
    return quadsFit(quads) ? quads * 4 * int64_t{sizeof(MeshVertex)} : 0;
}

void Cube::process() {
    if (!dirty_) return;
    clearMesh();
    const Vec3i n = segments_->getComponents();
    const Vec3 size = size_->getComponents();
    const int64_t dx = gridDivisions(n.x), dy = gridDivisions(n.y), dz = gridDivisions(n.z);
    const int64_t quads = 2 * (dx * dy + dz * dy + dz * dx);
    // An oversized grid skips the whole build but still reaches clearDirty, so it yields no quads
    // and is not retried until something dirties the cube again.
    if (quadsFit(quads)) {
        chargeVertices(quads * 4, 10);
        mesh_.vertices.reserve(static_cast<size_t>(quads * 4));
        const Vec3 mn = Vec3::scale(size, -0.5f), mx = -mn;
        auto quad = [this](const MeshVertex(&q)[4]) { appendVertices(4, q); };

        // The four sides, row by row up y.
        for (int64_t j = 0; j < dy; ++j) {
            // The upper edge of one row and the lower edge of the next come from the same
            // expression, so neighbouring quads meet without cracks.
            const float t0 = fraction(j, dy), t1 = fraction(j + 1, dy);
            const float y0 = mn.y + size.y * t0, y1 = mn.y + size.y * t1;
            const float vt0 = kThird + kThird * t0, vt1 = kThird + kThird * t1;
            for (int64_t i = 0; i < dx; ++i) {
                const float s0 = fraction(i, dx), s1 = fraction(i + 1, dx);
                const float x0 = mn.x + size.x * s0, x1 = mn.x + size.x * s1;
                const float z = mx.z, zb = mn.z;
                // The sides wrap around the box in u: +z covers 0 to 0.25, +x 0.25 to 0.5, -z 0.5
                // to 0.75 and -x 0.75 to 1. Corners run counter-clockwise seen from outside;
                // reordering them would turn the face round.
                quad({generatedVertex(x0, y0, z, s0 / 4, vt0),
                      generatedVertex(x1, y0, z, s1 / 4, vt0),
                      generatedVertex(x1, y1, z, s1 / 4, vt1),
                      generatedVertex(x0, y1, z, s0 / 4, vt1)});
                quad({generatedVertex(x1, y0, zb, 0.75f - s1 / 4, vt0),
                      generatedVertex(x0, y0, zb, 0.75f - s0 / 4, vt0),
                      generatedVertex(x0, y1, zb, 0.75f - s0 / 4, vt1),
                      generatedVertex(x1, y1, zb, 0.75f - s1 / 4, vt1)});
            }
            for (int64_t i = 0; i < dz; ++i) {
                const float s0 = fraction(i, dz), s1 = fraction(i + 1, dz);
                const float z0 = mn.z + size.z * s0, z1 = mn.z + size.z * s1;
                const float x = mn.x, xb = mx.x;
                quad({generatedVertex(x, y0, z1, 0.75f + s1 / 4, vt0),
                      generatedVertex(x, y1, z1, 0.75f + s1 / 4, vt1),
                      generatedVertex(x, y1, z0, 0.75f + s0 / 4, vt1),
                      generatedVertex(x, y0, z0, 0.75f + s0 / 4, vt0)});
                quad({generatedVertex(xb, y0, z1, 0.5f - s1 / 4, vt0),
                      generatedVertex(xb, y0, z0, 0.5f - s0 / 4, vt0),
                      generatedVertex(xb, y1, z0, 0.5f - s0 / 4, vt1),
                      generatedVertex(xb, y1, z1, 0.5f - s1 / 4, vt1)});
            }
        }
        // Bottom and top, in the first texture column.
        for (int64_t i = 0; i < dz; ++i) {
            const float t0 = fraction(i, dz), t1 = fraction(i + 1, dz);
            const float z0 = mn.z + size.z * t0, z1 = mn.z + size.z * t1;
            // The bottom's v rises from 0 at the back to kThird at the front, where it meets the
            // +z side. The top uses 1 - w, so its front edge, near 0.66667, meets that side's
            // upper edge.
            const float w0 = kThird * t0, w1 = kThird * t1;
            for (int64_t j = 0; j < dx; ++j) {
                const float s0 = fraction(j, dx), s1 = fraction(j + 1, dx);
                const float x0 = mn.x + size.x * s0, x1 = mn.x + size.x * s1;
                const float y = mn.y, yt = mx.y;
                quad({generatedVertex(x1, y, z1, s1 / 4, w1),
                      generatedVertex(x0, y, z1, s0 / 4, w1),
                      generatedVertex(x0, y, z0, s0 / 4, w0),
                      generatedVertex(x1, y, z0, s1 / 4, w0)});
                quad({generatedVertex(x0, yt, z1, s0 / 4, 1 - w1),
                      generatedVertex(x1, yt, z1, s1 / 4, 1 - w1),
                      generatedVertex(x1, yt, z0, s1 / 4, 1 - w0),
                      generatedVertex(x0, yt, z0, s0 / 4, 1 - w0)});
            }
        }
    }
    // Taken from the vertices actually appended, so it is 0 when the build was skipped.
    mesh_.quadCount = mesh_.vertexCount() / 4;
    computeFaceNormals();
    clearDirty();
}

}  // namespace qf
