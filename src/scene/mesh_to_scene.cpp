#include "scene/mesh_to_scene.h"

#include <cstddef>

#include "mesh/mesh_operator.h"

namespace qf {

namespace {

// A byte offset into the vertex record, as the pointer GL reads the array from.
const void* field(const MeshVertex* first, size_t offset) {
    return reinterpret_cast<const unsigned char*>(first) + offset;
}

constexpr GLsizei kStride = sizeof(MeshVertex);

// Keeps translation and the fourth row; the 3x3 block becomes identity.
void loadBillboardModelview() {
    GLint mode = GL_MODELVIEW;
    gl.GetIntegerv(GL_MATRIX_MODE, &mode);
    float m[16];
    gl.GetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) m[4 * column + row] = column == row ? 1.0f : 0.0f;
    }
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadMatrixf(m);
    gl.MatrixMode(static_cast<GLenum>(mode));
}

}  // namespace

void drawMeshRange(const SceneRenderContext& ctx, const MeshVertex* first, int32_t count,
                   GLenum mode) {
    if (count <= 0) return;
    gl.VertexPointer(3, GL_FLOAT, kStride, field(first, offsetof(MeshVertex, position)));
    gl.NormalPointer(GL_FLOAT, kStride, field(first, offsetof(MeshVertex, normal)));
    gl.ColorPointer(4, GL_UNSIGNED_BYTE, kStride, field(first, offsetof(MeshVertex, colour)));
    for (size_t i = 0; i < ctx.textureUnits.size(); ++i) {
        const TextureUnitRecord& unit = ctx.textureUnits[i];
        if (!unit.enabled) continue;
        gl.ClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        const size_t uv = unit.uvSet == 0 ? offsetof(MeshVertex, uv0) : offsetof(MeshVertex, uv1);
        gl.TexCoordPointer(2, GL_FLOAT, kStride, field(first, uv));
        if (unit.samplerLocation >= 0) gl.Uniform1i(unit.samplerLocation, static_cast<GLint>(i));
    }
    const auto tangent = static_cast<GLuint>(ctx.tangentLocation);
    const auto binormal = static_cast<GLuint>(ctx.binormalLocation);
    if (ctx.tangentAttributesActive) {
        gl.Uniform3f(ctx.scaleLocation, ctx.scale.x, ctx.scale.y, ctx.scale.z);
    }
    // A program that optimised the attributes away reports -1; feeding that would be an error.
    const bool tangents =
        ctx.tangentAttributesActive && ctx.tangentLocation >= 0 && ctx.binormalLocation >= 0;
    if (tangents) {
        gl.VertexAttribPointer(tangent, 3, GL_FLOAT, GL_FALSE, kStride,
                               field(first, offsetof(MeshVertex, tangent)));
        gl.VertexAttribPointer(binormal, 3, GL_FLOAT, GL_FALSE, kStride,
                               field(first, offsetof(MeshVertex, binormal)));
        gl.EnableVertexAttribArray(tangent);
        gl.EnableVertexAttribArray(binormal);
    }
    gl.DrawArrays(mode, 0, count);
    if (tangents) {
        gl.DisableVertexAttribArray(tangent);
        gl.DisableVertexAttribArray(binormal);
    }
    for (size_t i = 0; i < ctx.textureUnits.size(); ++i) {
        if (!ctx.textureUnits[i].enabled) continue;
        gl.ClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void MeshToScene::process() {
    if (inputCount() == 1) processIfDirty(input(0));
    clearDirty();
}

void MeshToScene::draw(SceneRenderContext& ctx) {
    if (inputCount() != 1 || ctx.pass == kSetupPass) return;
    process();
    MeshOperator* source = asMesh(input(0));
    if (billboard_->getValue() == 1) loadBillboardModelview();
    if (!source) return;
    const Mesh& mesh = source->getMesh();
    // The groups must lie inside the array; a mesh family fault must not become a wild read.
    const int64_t needed = int64_t{mesh.pointCount} + 2 * int64_t{mesh.lineCount} +
                           3 * int64_t{mesh.triangleCount} + 4 * int64_t{mesh.quadCount};
    if (mesh.pointCount < 0 || mesh.lineCount < 0 || mesh.triangleCount < 0 || mesh.quadCount < 0 ||
        needed > mesh.vertexCount() || needed == 0) {
        return;
    }

    // The client-active unit is put back too, so later texture-coordinate arrays of other code
    // do not land on unit 1.
    GlStateGuard state;
    state.activeTexture();
    state.clientActiveTexture();
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_NORMAL_ARRAY);
    gl.EnableClientState(GL_COLOR_ARRAY);
    const MeshVertex* v = mesh.vertices.data();
    drawMeshRange(ctx, v, mesh.pointCount, GL_POINTS);
    drawMeshRange(ctx, v + mesh.lineStart(), 2 * mesh.lineCount, GL_LINES);
    drawMeshRange(ctx, v + mesh.triangleStart(), 3 * mesh.triangleCount, GL_TRIANGLES);
    drawMeshRange(ctx, v + mesh.quadStart(), 4 * mesh.quadCount, GL_QUADS);
    gl.DisableClientState(GL_COLOR_ARRAY);
    gl.DisableClientState(GL_NORMAL_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace qf
