/*
 * Builds a flat grid of separate quads, four vertices each, row by row from the lowest y.
 * plannedResultBytes forecasts the size of that mesh with the same division and cap arithmetic
 * that process uses, so the two must change together.
 */
#include "mesh/plane.h"

#include "mesh/mesh_generator.h"

namespace qf {

int64_t Plane::plannedResultBytes() const {
    if (!hasConstantValue(*segments_)) return 0;
    const Vec2i n = segments_->getComponents();
    // Segments count grid points, so (3, 2) gives 2 * 1 = 2 quads and 8 vertices.
    const int64_t quads = gridDivisions(n.x) * gridDivisions(n.y);
    return quadsFit(quads) ? quads * 4 * int64_t{sizeof(MeshVertex)} : 0;
}

void Plane::process() {
    if (!dirty_) return;
    clearMesh();
    const Vec2i n = segments_->getComponents();
    const Vec2 size = size_->getComponents();
    const int64_t columns = gridDivisions(n.x), rows = gridDivisions(n.y);
    // A grid over the cap skips the build and leaves an empty mesh.
    if (quadsFit(columns * rows)) {
        chargeVertices(columns * rows * 4, 10);
        mesh_.vertices.reserve(static_cast<size_t>(columns * rows * 4));
        const float x0 = -size.x * 0.5f, y0 = -size.y * 0.5f;
        // Either divisor is 0 when its axis has fewer than 2 grid points, but then the loops never
        // reach the division by it.
        const auto fx = static_cast<float>(columns), fy = static_cast<float>(rows);
        for (int64_t j = 0; j < rows; ++j) {
            // A row's t1 is the same expression as the next row's t0, so the shared edges get
            // equal coordinates.
            const float t0 = static_cast<float>(j) / fy, t1 = static_cast<float>(j + 1) / fy;
            const float ya = y0 + size.y * t0, yb = y0 + size.y * t1;
            for (int64_t i = 0; i < columns; ++i) {
                const float s0 = static_cast<float>(i) / fx, s1 = static_cast<float>(i + 1) / fx;
                const float xa = x0 + size.x * s0, xb = x0 + size.x * s1;
                // u is the negated fraction; this winding faces -z.
                const MeshVertex quad[4] = {
                    generatedVertex(xa, yb, 0, -s0, t1), generatedVertex(xb, yb, 0, -s1, t1),
                    generatedVertex(xb, ya, 0, -s1, t0), generatedVertex(xa, ya, 0, -s0, t0)};
                appendVertices(4, quad);
            }
        }
    }
    // Must precede computeFaceNormals, which loops over quadCount.
    mesh_.quadCount = mesh_.vertexCount() / 4;
    computeFaceNormals();
    clearDirty();
}

}  // namespace qf
