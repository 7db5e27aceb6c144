#pragma once

#include "core/int_operator.h"
#include "mesh/mesh.h"
#include "scene/scene_operator.h"

namespace qf {

// The leaf that draws the mesh of its single mesh input with client-side arrays, one
// glDrawArrays per non-empty primitive group. With billboard 1 it faces the camera: the
// modelview keeps its translation but loses rotation and scale, until an enclosing node pops it.
class MeshToScene : public SceneOperator {
public:
    int32_t getType() const override { return type_id::MeshToScene; }
    void process() override;
    void draw(SceneRenderContext& ctx) override;

    IntOperator& billboard() { return *billboard_; }

private:
    IntOperator* billboard_ = bind<IntOperator>("billboard");
    // The corners of the box round the mesh's positions, for its drawing cost; an empty box
    // (low above high) for none.
    Vec3 low_{1, 1, 1}, high_{0, 0, 0};
    void measure();
};

// Draws count vertices from first with the stride-68 arrays: positions, normals, colours, the
// texture coordinates of the units the context routes, and tangent and binormal attributes
// while a tangent-space program is bound.
void drawMeshRange(const SceneRenderContext& ctx, const MeshVertex* first, int32_t count,
                   GLenum mode);

}  // namespace qf
