/*
 * Rewrites the positions and normals of the input's mesh through one matrix built from the four
 * parameters, while the other vertex attributes stay as reuseInputMesh left them.
 */
#include "mesh/mesh_transform.h"

#include "base/matrix4.h"

namespace qf {

void MeshTransform::process() {
    MeshOperator* source = startModifyingInput();
    if (!source) return;
    reuseInputMesh(*source);
    chargeVertices(mesh_.vertexCount(), 8);

    // The same product as SceneTransform's, so both round alike.
    const Matrix4 m =
        Matrix4::composeAboutPivot(translation_->getComponents(), rotation_->getComponents(),
                                   scale_->getComponents(), pivot_->getComponents());
    Matrix4 normals = m;
    // Without this, transformPoint would add the translation to each normal as well.
    normals.m[12] = normals.m[13] = normals.m[14] = 0.0f;

    // Reads from the input, not from our own vertices: those may still hold the last transformed
    // result, and the transform would pile up.
    const MeshVertex* in = source->getMesh().vertices.data();
    MeshVertex* out = mesh_.vertices.data();
    for (int32_t i = 0, n = mesh_.vertexCount(); i < n; ++i) {
        out[i].position = Matrix4::transformPoint(m, in[i].position);
        out[i].normal = Matrix4::transformPoint(normals, in[i].normal);
    }
}

}  // namespace qf
