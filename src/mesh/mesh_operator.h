#pragma once

#include "core/operator.h"
#include "mesh/mesh.h"

namespace qf {

// Base of the mesh family: an operator whose result is the Mesh it owns. Generators rebuild it
// from their parameters, modifiers from the mesh of their single input. Consumers process a
// dirty mesh operator, then read getMesh().
class MeshOperator : public Operator {
public:
    MeshOperator();

    const Mesh& getMesh() const { return mesh_; }

    // Vertex count and the four counts to 0; the capacity stays for the next rebuild.
    void clearMesh();
    // Appends n vertex records copied from source. Returns false, appending nothing, when the
    // mesh would outgrow kMaxMeshVertices.
    bool appendVertices(int32_t n, const MeshVertex* source);
    // An independent copy of source's mesh, processing source first if it is dirty.
    void copyMeshFrom(MeshOperator& source);
    // A flat normal for every triangle and quad (the quad's from its two diagonals); points
    // and lines keep theirs.
    void computeFaceNormals();

protected:
    // Counts a mesh of this many vertices against the show's memory budget, and workPerVertex
    // units of work for each vertex. Call before the vertices are allocated or computed.
    void chargeVertices(int64_t vertices, int64_t workPerVertex);

    // The single input as a mesh operator, or null when there is not exactly one input or it
    // is not a mesh (a stream that wires, say, a bitmap here reads as "no input").
    MeshOperator* singleMeshInput() const;
    // The opening of a modifier's process: null when the mesh is up to date, or, having emptied
    // it, when there is no single mesh input (the caller is then done); otherwise that input,
    // with the dirty flag cleared, for the caller to copy or reuse.
    MeshOperator* startModifyingInput();
    // Takes the input's vertices, counts and attributes only when its vertex count differs
    // from ours; otherwise keeps ours, and the caller rewrites what it changes. The input is
    // processed first if dirty.
    void reuseInputMesh(MeshOperator& source);

    Mesh mesh_;
};

// The mesh operator behind an operator, or null when it is not one.
MeshOperator* asMesh(Operator* op);

// Face normal of a triangle (by its winding) and of a quad (cross product of its diagonals),
// normalised. A face of zero area gets (0, 0, 0).
Vec3 triangleNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2);
Vec3 quadNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3);

}  // namespace qf
