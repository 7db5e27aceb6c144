#include "scene/scene_normal_mapper.h"

#include <algorithm>
#include <array>

#include "platform/gl_helpers.h"
#include "render/render_operator.h"
#include "render/render_target.h"
#include "scene/scene_shaders.h"

namespace qf {

namespace {

constexpr int32_t kShadowLights = 3;  // lights the program can shadow: units 2, 3 and 4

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
    if (!program_.built()) {
        program_.build(shaders::scene_normal_mapper_vert, shaders::scene_normal_mapper_frag, {},
                       "SceneNormalMapper");
    }
}

void SceneNormalMapper::draw(SceneRenderContext& ctx) {
    if (inputCount() != 3) return;
    if (ctx.pass == kSetupPass) {
        drawInput(input(0), ctx);
        return;
    }
    process();
    if (!program_.built()) return;
    // Both names first: a render operator may render on demand when asked for its texture,
    // which would disturb bindings and the program made before.
    const GLuint baseMap = inputTexture(input(1));
    const GLuint normalMap = inputTexture(input(2));
    if (!pushAttribChecked(kAllAttribBits)) return;

    program_.use();
    GLint activeUnit = GL_TEXTURE0;
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    gl.Enable(GL_TEXTURE_2D);
    bindTextureUnit(0, baseMap);
    bindTextureUnit(1, normalMap);

    program_.setUniformInt("base", 0);
    program_.setUniformInt("normalMap", 1);
    GLint width = 0, height = 0;
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    const float parallax = parallaxScale_->getValue();
    // Without a normal map the size is 0 x 0; its aspect would be 0 / 0.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    gl.Uniform2f(gl.GetUniformLocation(program_.program(), "parallaxScale"), parallax,
                 parallax * aspect);
    program_.setUniformFloat("vertexColorIntensity", vertexColorIntensity_->getValue());
    program_.setUniformInt("numLights", ctx.lightCount);

    const int32_t savedScaleLocation = ctx.scaleLocation;
    const int32_t savedTangentLocation = ctx.tangentLocation;
    const int32_t savedBinormalLocation = ctx.binormalLocation;
    ctx.scaleLocation = gl.GetUniformLocation(program_.program(), "scale");
    ctx.tangentLocation = gl.GetAttribLocation(program_.program(), "tangent");
    ctx.binormalLocation = gl.GetAttribLocation(program_.program(), "binormal");

    // Shadow maps of the first three lights. Every shadow sampler gets its own unit, used or
    // not: left on unit 0 it would share it with `base`, a sampler of another type, and GL
    // refuses to draw with such a program.
    std::array<Matrix4, 8> lightProjections{};
    std::array<GLint, 8> shadowFlags{};
    Matrix4 bias;
    bias.setDiagonal({0.5f, 0.5f, 0.5f});
    bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
    const int32_t shadowLights = std::min(ctx.lightCount, kShadowLights);
    for (int32_t i = 0; i < kShadowLights; ++i) {
        const char name[] = {
            'S', 'h', 'a', 'd', 'o', 'w', 'M', 'a', 'p', static_cast<char>('0' + i), '\0'};
        program_.setUniformInt(name, 2 + i);
        const LightShadowRecord& light = ctx.lights[static_cast<size_t>(i)];
        if (i >= shadowLights || !light.shadowEnabled || !light.shadowTarget) continue;
        shadowFlags[static_cast<size_t>(i)] = 1;
        bindTextureUnit(static_cast<GLenum>(2 + i), light.shadowTarget->depthTexture());
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
        lightProjections[static_cast<size_t>(i)] = bias * light.lightProjection * ctx.cameraToWorld;
    }
    gl.UniformMatrix4fv(gl.GetUniformLocation(program_.program(), "lightProjTCamera"), 8, GL_FALSE,
                        lightProjections[0].m);
    gl.Uniform1iv(gl.GetUniformLocation(program_.program(), "shadowEnabled"), 8,
                  shadowFlags.data());

    // The shader fogs every fragment by the linear fog parameters; without fog in force those
    // are GL's defaults (end 1), which would turn everything past one unit into fog colour.
    if (!gl.IsEnabled(GL_FOG)) {
        gl.Fogf(GL_FOG_START, 0.0f);
        gl.Fogf(GL_FOG_END, 1e30f);
    }

    const bool savedTangents = ctx.tangentAttributesActive;
    const auto savedUnits = ctx.textureUnits;
    ctx.tangentAttributesActive = true;
    ctx.textureUnits[0].enabled = true;
    ctx.textureUnits[0].uvSet = 0;
    drawInput(input(0), ctx);
    ctx.tangentAttributesActive = savedTangents;
    ctx.textureUnits = savedUnits;
    ctx.scaleLocation = savedScaleLocation;
    ctx.tangentLocation = savedTangentLocation;
    ctx.binormalLocation = savedBinormalLocation;

    for (int32_t i = kShadowLights - 1; i >= 0; --i) {
        if (shadowFlags[static_cast<size_t>(i)]) bindTextureUnit(static_cast<GLenum>(2 + i), 0);
    }
    bindTextureUnit(1, 0);
    bindTextureUnit(0, 0);
    gl.ActiveTexture(static_cast<GLenum>(activeUnit));
    gl.UseProgram(0);
    gl.PopAttrib();
}

}  // namespace qf
