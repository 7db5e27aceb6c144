/*
 * Holds the mesh upkeep that generators and modifiers share, with results landing in mesh_. A
 * generator clears the mesh, appends vertices, sets the primitive counts and then calls
 * computeFaceNormals, which finds the faces through those counts. A modifier opens with
 * startModifyingInput, then takes the returned input's vertices through copyMeshFrom or
 * reuseInputMesh, both of which process a dirty source first.
 */
#include "mesh/mesh_operator.h"

namespace qf {

MeshOperator::MeshOperator() {
    mesh_.vertices.reserve(32);
}

void MeshOperator::clearMesh() {
    mesh_.pointCount = mesh_.lineCount = mesh_.triangleCount = mesh_.quadCount = 0;
    mesh_.vertices.clear();
}

// Leaves the four primitive counts alone, so the caller must set them to match. An n of 0 succeeds
// and a negative n fails, both without reading source.
bool MeshOperator::appendVertices(int32_t n, const MeshVertex* source) {
    if (n <= 0) return n == 0;
    // Subtracting from the cap, rather than adding n to the count, keeps a huge n from overflowing
    // int32_t.
    if (n > kMaxMeshVertices - mesh_.vertexCount()) return false;
    mesh_.vertices.insert(mesh_.vertices.end(), source, source + n);
    return true;
}

void MeshOperator::copyMeshFrom(MeshOperator& source) {
    if (&source == this) return;
    if (source.isDirty()) source.process();
    const Mesh& from = source.mesh_;
    chargeVertices(from.vertexCount(), 2);
    mesh_.pointCount = from.pointCount;
    mesh_.lineCount = from.lineCount;
    mesh_.triangleCount = from.triangleCount;
    mesh_.quadCount = from.quadCount;
    // assign keeps our capacity when it is large enough.
    mesh_.vertices.assign(from.vertices.begin(), from.vertices.end());
}

void MeshOperator::computeFaceNormals() {
    MeshVertex* v = mesh_.vertices.data();
    for (int32_t t = 0, i = mesh_.triangleStart(); t < mesh_.triangleCount; ++t, i += 3) {
        const Vec3 n = triangleNormal(v[i].position, v[i + 1].position, v[i + 2].position);
        for (int32_t k = 0; k < 3; ++k) v[i + k].normal = n;
    }
    for (int32_t q = 0, i = mesh_.quadStart(); q < mesh_.quadCount; ++q, i += 4) {
        const Vec3 n =
            quadNormal(v[i].position, v[i + 1].position, v[i + 2].position, v[i + 3].position);
        for (int32_t k = 0; k < 4; ++k) v[i + k].normal = n;
    }
}

void MeshOperator::chargeVertices(int64_t vertices, int64_t workPerVertex) {
    holdResultBytes(vertices * static_cast<int64_t>(sizeof(MeshVertex)));
    spendWork(vertices * workPerVertex);
}

MeshOperator* MeshOperator::singleMeshInput() const {
    return inputCount() == 1 ? asMesh(input(0)) : nullptr;
}

MeshOperator* MeshOperator::startModifyingInput() {
    if (!dirty_) return nullptr;
    // Cleared even when there is no mesh input, so the emptied mesh counts as up to date.
    clearDirty();
    MeshOperator* source = singleMeshInput();
    if (!source) clearMesh();
    return source;
}

void MeshOperator::reuseInputMesh(MeshOperator& source) {
    if (&source == this) return;
    if (source.isDirty()) source.process();
    if (source.mesh_.vertexCount() != mesh_.vertexCount()) copyMeshFrom(source);
}

MeshOperator* asMesh(Operator* op) {
    return dynamic_cast<MeshOperator*>(op);
}

Vec3 triangleNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    Vec3 n = Vec3::cross(p1 - p0, p2 - p0);
    n.normalize();
    return n;
}

Vec3 quadNormal(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    // For the square (0,0,0), (1,0,0), (1,1,0), (0,1,0) the diagonals (1,1,0) and (-1,1,0) cross
    // to (0,0,2), normalised to (0,0,1).
    Vec3 n = Vec3::cross(p2 - p0, p3 - p1);
    n.normalize();
    return n;
}

}  // namespace qf
