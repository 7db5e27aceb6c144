#pragma once

#include <cstdint>

#include "core/float_operator.h"
#include "render/shader_program.h"
#include "scene/scene_operator.h"

namespace qf {

// Draws a subtree (input 0) with per-pixel tangent-space lighting: a base colour map (input 1,
// a render operator) and a normal map whose alpha is a height field for parallax offsetting
// (input 2). Meshes below need tangents and binormals; they are fed while this draws.
class SceneNormalMapper : public SceneOperator {
public:
    int32_t getType() const override { return type_id::SceneNormalMapper; }
    void process() override;
    void draw(SceneRenderContext& ctx) override;
    // Lights the program can shadow (texture units 2, 3 and 4) and lights it lights.
    static constexpr int32_t kShadowLights = 3;
    static constexpr int32_t kMaxLights = 3;

    // Processes the inputs and builds the program for one light and no shadow on first use.
    virtual void buildProgram();

    // The program for a light count and a mask of the lights casting shadows, built on first
    // use and shared by the show's normal mappers. Each combination is compiled with its
    // branches fixed: a software rasteriser runs both sides of a branch, so every unused light
    // and shadow lookup would cost per pixel.
    const ShaderProgram& program(int32_t lightCount = 1, uint32_t shadowMask = 0);

    FloatOperator& parallaxScale() { return *parallaxScale_; }
    FloatOperator& vertexColorIntensity() { return *vertexColorIntensity_; }

private:
    FloatOperator* parallaxScale_ = bind<FloatOperator>("parallaxScale");
    FloatOperator* vertexColorIntensity_ = bind<FloatOperator>("vertexColorIntensity");

    // The first lights (up to kShadowLights) that cast shadows, as a mask.
    static uint32_t shadowCasters(const SceneRenderContext& ctx);
    // The maps' samplers, the parallax of the normal map bound on the active unit, the vertex
    // colour intensity and the light count.
    void setMapUniforms(const ShaderProgram& shader, int32_t lightCount);
    // The shadow maps of the lights in shadowMask on units 2, 3 and 4, with their projections.
    static void bindShadowMaps(const ShaderProgram& shader, const SceneRenderContext& ctx,
                               uint32_t shadowMask);
    // Draws input 0 with its meshes feeding tangents, binormals and uv0 to shader.
    void drawTangentSpaceSubtree(const ShaderProgram& shader, SceneRenderContext& ctx);
};

}  // namespace qf
