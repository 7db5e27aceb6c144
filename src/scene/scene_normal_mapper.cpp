#include "scene/scene_normal_mapper.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/gl_helpers.h"
#include "render/drawing_context.h"
#include "render/render_operator.h"
#include "render/render_target.h"
#include "scene/scene_shaders.h"

namespace qf {

namespace {

GLuint inputTexture(Operator* input) {
    RenderOperator* render = asRender(input);
    return render ? render->texture() : 0;
}

}  // namespace

void SceneNormalMapper::process() {
    if (!dirty_) return;
    clearDirty();
    if (inputCount() == 3) buildProgram();
}

void SceneNormalMapper::buildProgram() {
    if (inputCount() != 3) return;
    for (Operator* in : inputs()) processIfDirty(in);
    program();
}

const ShaderProgram& SceneNormalMapper::program(int32_t lightCount, uint32_t shadowMask) {
    // The shader lights light 0 always and lights 1 and 2 when that many are on.
    const int32_t lit = std::clamp(lightCount, 1, kMaxLights);
    shadowMask &= (1u << std::min(lit, kShadowLights)) - 1u;
    const auto variant = static_cast<int32_t>(((lit - 1) << kShadowLights) + shadowMask);
    ShaderProgram& program = drawingOf(*this).programs.slot("SceneNormalMapper", variant);
    if (!program.built()) {
        const std::string defines =
            "#define QF_LIGHTS " + std::to_string(lit) + "\n#define QF_SHADOW0 " +
            std::to_string(shadowMask & 1u) + "\n#define QF_SHADOW1 " +
            std::to_string((shadowMask >> 1) & 1u) + "\n#define QF_SHADOW2 " +
            std::to_string((shadowMask >> 2) & 1u) + "\n";
        std::vector<const char*> fragment{defines.c_str()};
        fragment.insert(fragment.end(), shaders::scene_normal_mapper_frag.begin(),
                        shaders::scene_normal_mapper_frag.end());
        program.build(shaders::scene_normal_mapper_vert, fragment, {}, "SceneNormalMapper");
    }
    return program;
}

void SceneNormalMapper::draw(SceneRenderContext& ctx) {
    if (inputCount() != 3) return;
    if (ctx.pass == kSetupPass) {
        drawInput(input(0), ctx);
        return;
    }
    process();
    // Both names first: a render operator may render on demand when asked for its texture,
    // which would disturb bindings and the program made before.
    const GLuint baseMap = inputTexture(input(1));
    const GLuint normalMap = inputTexture(input(2));
    const uint32_t shadowMask = shadowCasters(ctx);
    const ShaderProgram& shader = program(ctx.lightCount, shadowMask);
    GlStateGuard state;
    if (!shader.built() || !state.attributes(kAllAttribBits)) return;

    shader.use();
    state.activeTexture();
    gl.Enable(GL_TEXTURE_2D);
    bindTextureUnit(0, baseMap);
    bindTextureUnit(1, normalMap);
    setMapUniforms(shader, ctx.lightCount);
    bindShadowMaps(shader, ctx, shadowMask);
    // The shader fogs every fragment by the linear fog parameters; without fog in force those
    // are GL's defaults (end 1), which would turn everything past one unit into fog colour.
    if (!gl.IsEnabled(GL_FOG)) {
        gl.Fogf(GL_FOG_START, 0.0f);
        gl.Fogf(GL_FOG_END, 1e30f);
    }
    drawTangentSpaceSubtree(shader, ctx);

    for (int32_t i = kShadowLights - 1; i >= 0; --i)
        if (shadowMask & (1u << i)) bindTextureUnit(static_cast<GLenum>(2 + i), 0);
    bindTextureUnit(1, 0);
    bindTextureUnit(0, 0);
    gl.UseProgram(0);
}

uint32_t SceneNormalMapper::shadowCasters(const SceneRenderContext& ctx) {
    // Which of the first lights cast shadows decides the program.
    const int32_t shadowLights = std::min(ctx.lightCount, kShadowLights);
    uint32_t shadowMask = 0;
    for (int32_t i = 0; i < shadowLights; ++i) {
        const LightShadowRecord& light = ctx.lights[static_cast<size_t>(i)];
        if (light.shadowEnabled && light.shadowTarget) shadowMask |= 1u << i;
    }
    return shadowMask;
}

void SceneNormalMapper::setMapUniforms(const ShaderProgram& shader, int32_t lightCount) {
    shader.setUniformInt("base", 0);
    shader.setUniformInt("normalMap", 1);
    // The normal map is bound on the active unit.
    GLint width = 0, height = 0;
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    const float parallax = parallaxScale_->getValue();
    // Without a normal map the size is 0 x 0; its aspect would be 0 / 0.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    gl.Uniform2f(gl.GetUniformLocation(shader.program(), "parallaxScale"), parallax,
                 parallax * aspect);
    shader.setUniformFloat("vertexColorIntensity", vertexColorIntensity_->getValue());
    shader.setUniformInt("numLights", lightCount);
}

void SceneNormalMapper::bindShadowMaps(const ShaderProgram& shader, const SceneRenderContext& ctx,
                                       uint32_t shadowMask) {
    // Every shadow sampler gets its own unit, used or not: left on unit 0 it would share it
    // with `base`, a sampler of another type, and GL refuses to draw with such a program.
    std::array<Matrix4, 8> lightProjections{};
    std::array<GLint, 8> shadowFlags{};
    Matrix4 bias;
    bias.setDiagonal({0.5f, 0.5f, 0.5f});
    bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
    for (int32_t i = 0; i < kShadowLights; ++i) {
        const char name[] = {
            'S', 'h', 'a', 'd', 'o', 'w', 'M', 'a', 'p', static_cast<char>('0' + i), '\0'};
        shader.setUniformInt(name, 2 + i);
        if ((shadowMask & (1u << i)) == 0) continue;
        const LightShadowRecord& light = ctx.lights[static_cast<size_t>(i)];
        shadowFlags[static_cast<size_t>(i)] = 1;
        bindTextureUnit(static_cast<GLenum>(2 + i), light.shadowTarget->depthTexture());
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        lightProjections[static_cast<size_t>(i)] = bias * light.lightProjection * ctx.cameraToWorld;
    }
    gl.UniformMatrix4fv(gl.GetUniformLocation(shader.program(), "lightProjTCamera"), 8, GL_FALSE,
                        lightProjections[0].m);
    gl.Uniform1iv(gl.GetUniformLocation(shader.program(), "shadowEnabled"), 8, shadowFlags.data());
}

void SceneNormalMapper::drawTangentSpaceSubtree(const ShaderProgram& shader,
                                                SceneRenderContext& ctx) {
    const int32_t savedScaleLocation = ctx.scaleLocation;
    const int32_t savedTangentLocation = ctx.tangentLocation;
    const int32_t savedBinormalLocation = ctx.binormalLocation;
    const bool savedTangents = ctx.tangentAttributesActive;
    const auto savedUnits = ctx.textureUnits;
    ctx.scaleLocation = gl.GetUniformLocation(shader.program(), "scale");
    ctx.tangentLocation = gl.GetAttribLocation(shader.program(), "tangent");
    ctx.binormalLocation = gl.GetAttribLocation(shader.program(), "binormal");
    ctx.tangentAttributesActive = true;
    ctx.textureUnits[0].enabled = true;
    ctx.textureUnits[0].uvSet = 0;
    drawInput(input(0), ctx);
    ctx.tangentAttributesActive = savedTangents;
    ctx.textureUnits = savedUnits;
    ctx.scaleLocation = savedScaleLocation;
    ctx.tangentLocation = savedTangentLocation;
    ctx.binormalLocation = savedBinormalLocation;
}

}  // namespace qf
