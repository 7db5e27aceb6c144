/*
 * Draws a mesh straight from its interleaved vertex records through client-side arrays. Processing
 * brings the input up to date and measures a bounding box; drawing projects that box to estimate
 * the pixels covered, spends the estimated cost, and then issues the point, line, triangle and
 * quad ranges in turn. The ranges share one vertex array, so the counts are checked against its
 * size first. Texture routing and tangent locations come from the context.
 */
#include "scene/mesh_to_scene.h"

#include <algorithm>
#include <cstddef>

#include "base/matrix4.h"
#include "core/resource_meter.h"
#include "mesh/mesh_operator.h"

namespace qf {

namespace {

// A byte offset into the vertex record, as the pointer GL reads the array from.
const void* field(const MeshVertex* first, size_t offset) {
    return reinterpret_cast<const unsigned char*>(first) + offset;
}

// The attributes are interleaved, so each array steps by a whole record.
constexpr GLsizei kStride = sizeof(MeshVertex);

// Keeps translation and the fourth row; the 3x3 block becomes identity.
void loadBillboardModelview() {
    // The caller may have another matrix selected; its mode is put back at the end.
    GLint mode = GL_MODELVIEW;
    gl.GetIntegerv(GL_MATRIX_MODE, &mode);
    float m[16];
    gl.GetFloatv(GL_MODELVIEW_MATRIX, m);
    // GL matrices are column-major, so m[0], m[5] and m[10] become 1 and the translation in m[12]
    // to m[14] is not touched.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) m[4 * column + row] = column == row ? 1.0f : 0.0f;
    }
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadMatrixf(m);
    gl.MatrixMode(static_cast<GLenum>(mode));
}

// The pixels a box in object space covers at most: its corners through the current modelview
// and projection into the viewport, clipped to it; the whole viewport when a corner is at or
// behind the eye.
int64_t pixelsCovered(const Vec3& low, const Vec3& high) {
    // An empty box is stored with low above high on each axis, so x alone tells.
    if (low.x > high.x) return 0;
    Matrix4 modelview, projection;
    gl.GetFloatv(GL_MODELVIEW_MATRIX, modelview.m);
    gl.GetFloatv(GL_PROJECTION_MATRIX, projection.m);
    GLint viewport[4] = {0, 0, 0, 0};
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    const Matrix4 toClip = projection * modelview;
    // Starts inside out, so corners within the view set both ends; a box wholly beyond one edge
    // clamps to zero extent.
    float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
    // Bits 0, 1 and 2 of the index pick high or low on x, y and z: corner 5 is high x, low y, high
    // z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec4 p = Matrix4::transformVec4(
            toClip, {corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                     corner & 4 ? high.z : low.z, 1.0f});
        // The negated test sends a NaN w down the whole-viewport path too.
        if (!(p.w > 1e-6f)) {
            x0 = y0 = -1;
            x1 = y1 = 1;
            break;
        }
        x0 = std::min(x0, p.x / p.w);
        x1 = std::max(x1, p.x / p.w);
        y0 = std::min(y0, p.y / p.w);
        y1 = std::max(y1, p.y / p.w);
    }
    const float w = std::clamp(x1, -1.0f, 1.0f) - std::clamp(x0, -1.0f, 1.0f);
    const float h = std::clamp(y1, -1.0f, 1.0f) - std::clamp(y0, -1.0f, 1.0f);
    if (!(w > 0 && h > 0)) return 0;
    // Normalised coordinates span 2, so w = 1 and h = 1 on an 800 by 600 viewport give 400 * 300 =
    // 120000 pixels.
    return static_cast<int64_t>(w / 2 * static_cast<float>(viewport[2]) * h / 2 *
                                static_cast<float>(viewport[3]));
}

}  // namespace

void drawMeshRange(const SceneRenderContext& ctx, const MeshVertex* first, int32_t count,
                   GLenum mode) {
    if (count <= 0) return;
    // The pointers start at first, so the draw below begins at index 0.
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
    // A location of -1 wraps to a huge index here; the check below keeps it from being used.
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
    // Arrays left on would be read by the next draw that does not set them up.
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
    // The input goes first, since measuring reads its vertices.
    if (inputCount() == 1) processIfDirty(input(0));
    if (dirty_) measure();
    clearDirty();
}

void MeshToScene::measure() {
    // Low above high marks the box empty, which makes the pixel estimate 0 when there is no mesh
    // or no vertex.
    low_ = {1, 1, 1};
    high_ = {0, 0, 0};
    const MeshOperator* source = inputCount() == 1 ? asMesh(input(0)) : nullptr;
    if (!source || source->getMesh().vertices.empty()) return;
    low_ = high_ = source->getMesh().vertices.front().position;
    for (const MeshVertex& v : source->getMesh().vertices) {
        low_ = {std::min(low_.x, v.position.x), std::min(low_.y, v.position.y),
                std::min(low_.z, v.position.z)};
        high_ = {std::max(high_.x, v.position.x), std::max(high_.y, v.position.y),
                 std::max(high_.z, v.position.z)};
    }
}

void MeshToScene::draw(SceneRenderContext& ctx) {
    if (inputCount() != 1 || ctx.pass == kSetupPass) return;
    // Brings mesh and box up to date before either is used.
    process();
    MeshOperator* source = asMesh(input(0));
    // Comes before the cost estimate, so the box is projected with the same modelview the mesh is
    // drawn with.
    if (billboard_->getValue() == 1) loadBillboardModelview();
    if (!source) return;
    const Mesh& mesh = source->getMesh();
    // The groups must lie inside the array; a mesh family fault must not become a wild read.
    const int64_t needed = int64_t{mesh.pointCount} + 2 * int64_t{mesh.lineCount} +
                           3 * int64_t{mesh.triangleCount} + 4 * int64_t{mesh.quadCount};
    // The sum is 64-bit, so large counts cannot overflow past the check; 10 points, 4 lines, 2
    // triangles and 1 quad need 10 + 8 + 6 + 4 = 28 vertices.
    if (mesh.pointCount < 0 || mesh.lineCount < 0 || mesh.triangleCount < 0 || mesh.quadCount < 0 ||
        needed > mesh.vertexCount() || needed == 0) {
        return;
    }

    const int64_t draws = (mesh.pointCount > 0) + (mesh.lineCount > 0) + (mesh.triangleCount > 0) +
                          (mesh.quadCount > 0);
    spendDrawing(draws * DrawingCost::kPerDraw + needed * DrawingCost::kPerVertex +
                 pixelsCovered(low_, high_) * DrawingCost::kPerPixel);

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
    // Ranges are counted in vertices, not primitives; an empty group returns at once.
    drawMeshRange(ctx, v + mesh.lineStart(), 2 * mesh.lineCount, GL_LINES);
    drawMeshRange(ctx, v + mesh.triangleStart(), 3 * mesh.triangleCount, GL_TRIANGLES);
    drawMeshRange(ctx, v + mesh.quadStart(), 4 * mesh.quadCount, GL_QUADS);
    gl.DisableClientState(GL_COLOR_ARRAY);
    gl.DisableClientState(GL_NORMAL_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace qf
