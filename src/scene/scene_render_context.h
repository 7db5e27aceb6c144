#pragma once

// The record carried down a scene during one draw, and the three-pass traversal that creates
// it: a set-up pass (cameras, lights), a shadow pass per light, and the final pass.

#include <array>
#include <cstdint>

#include "base/matrix4.h"
#include "base/vector.h"
#include "scene/scene_limits.h"

namespace qf {

class RenderTarget;
class SceneOperator;

enum ScenePass : int32_t { kSetupPass = 0, kShadowPass = 1, kFinalPass = 2 };

// Shadow state of one GL light. Nothing in the content enables a record, so the shadow pass
// draws nothing unless a caller sets one up.
struct LightShadowRecord {
    bool shadowEnabled = false;
    RenderTarget* shadowTarget = nullptr;  // its depth texture is the shadow map; not owned
    Matrix4 lightProjection;               // projection x view of the last shadow pass
};

// How mesh texture coordinates reach one texture unit.
struct TextureUnitRecord {
    bool enabled = false;          // feed coordinates to meshes
    int32_t uvSet = 0;             // 0: uv0; 1 or more: uv1
    int32_t samplerLocation = -1;  // if not negative, set to the unit number at each mesh draw
};

struct SceneRenderContext {
    int32_t pass = kFinalPass;
    bool tangentAttributesActive = false;  // a program with tangent/binormal attributes is bound
    int32_t tangentLocation = 0;
    int32_t binormalLocation = 0;
    int32_t lightCount = 0;  // lights applied in the set-up pass (disabled ones included)
    std::array<LightShadowRecord, 8> lights;
    Matrix4 cameraToWorld;         // inverse of the view of the most recent Camera
    Vec3 scale{1.0f, 1.0f, 1.0f};  // product of the enclosing SceneTransform scales
    int32_t scaleLocation = 0;     // uniform `scale` of the bound tangent-space program
    std::array<TextureUnitRecord, 2> textureUnits;
    int64_t drawsLeft = kMaxSceneDrawsPerPass;  // node draws left in this pass
};

// Draws scene in three passes into the current destination. Every GL attribute, the client
// arrays, the matrices and the bound program are as before afterwards.
void drawSceneTraversal(SceneOperator& scene);

}  // namespace qf
