#include "mesh/mesh_transform.h"

#include "base/matrix4.h"

namespace qf {

namespace {
Matrix4 translationMatrix(const Vec3& t) {
    Matrix4 m;
    m.m[12] = t.x;
    m.m[13] = t.y;
    m.m[14] = t.z;
    return m;
}
}  // namespace

void MeshTransform::process() {
    if (!dirty_) return;
    clearDirty();
    MeshOperator* source = singleMeshInput();
    if (!source) {
        clearMesh();
        return;
    }
    reuseInputMesh(*source);

    // T(translation)·T(pivot)·R·T(-pivot)·T(pivot)·S·T(-pivot), multiplied left to right as
    // SceneTransform does, so both round alike.
    const Matrix4 toPivot = translationMatrix(pivot_->getComponents());
    Matrix4 fromPivot = toPivot;
    fromPivot.invertRigid();
    Matrix4 scaling;
    scaling.setDiagonal(scale_->getComponents());
    const Matrix4 m = translationMatrix(translation_->getComponents()) * toPivot *
                      Matrix4::fromEulerAngles(rotation_->getComponents()) * fromPivot * toPivot *
                      scaling * fromPivot;
    Matrix4 normals = m;
    normals.m[12] = normals.m[13] = normals.m[14] = 0.0f;

    const MeshVertex* in = source->getMesh().vertices.data();
    MeshVertex* out = mesh_.vertices.data();
    for (int32_t i = 0, n = mesh_.vertexCount(); i < n; ++i) {
        out[i].position = Matrix4::transformPoint(m, in[i].position);
        out[i].normal = Matrix4::transformPoint(normals, in[i].normal);
    }
}

}  // namespace qf
