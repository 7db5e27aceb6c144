/*
 * Generates a seeded field of dust particles on the CPU and draws it as one textured quad per
 * particle, leaving motion to the vertex shader. Processing the node refreshes its single input,
 * builds the shared program if needed and refills the particle list. Drawing only reads that list,
 * so a parameter change moves particles once the node is processed again, while the uniforms are
 * read afresh at each draw.
 */
#include "scene/scene_dust_particles.h"

#include <algorithm>
#include <cmath>

#include "base/lattice_noise.h"
#include "core/resource_meter.h"
#include "platform/gl_helpers.h"
#include "render/drawing_context.h"
#include "render/render_operator.h"
#include "scene/scene_limits.h"
#include "scene/scene_shaders.h"

namespace qf {

namespace {

// Numbering starts at 1 because generic attribute 0 aliases the vertex position in compatibility
// GL.
constexpr GLuint kVertexAddAttribute = 1;
constexpr GLuint kRowAttribute = 2;

// The generator's seed step, in 32-bit wrap-around arithmetic.
int32_t nextSeed(int32_t s) {
    // Unsigned, since signed overflow is undefined. Seed 1 gives m = 137 and then 137 ^ 1122304 =
    // 1122441; seed 0 stays 0.
    const uint32_t m = static_cast<uint32_t>(s) * 137u;
    return static_cast<int32_t>(m ^ (m << 13));
}

float random(int32_t s) {
    return hashNoise2(s, 0);
}

// Writes to the program in use, so it must follow program.use().
void setVec3(GLuint program, const char* name, Vector3FloatOperator& value) {
    const Vec3 v = value.getComponents();
    gl.Uniform3f(gl.GetUniformLocation(program, name), v.x, v.y, v.z);
}

}  // namespace

void SceneDustParticles::process() {
    clearDirty();
    // With a wrong input count the node still turns clean and keeps its earlier particles.
    if (inputCount() != 1) return;
    processIfDirty(input(0));
    generateParticles();
}

void SceneDustParticles::generateParticles() {
    program_ = &drawingOf(*this).programs.slot("SceneDustParticles");
    if (!program_->built()) {
        program_->build(shaders::scene_dust_particles_vert, {},
                        {{kVertexAddAttribute, "vertexAdd"}, {kRowAttribute, "row"}},
                        "SceneDustParticles");
    }
    const int32_t count = std::clamp(particleCount_->getValue(), 0, kMaxDustParticles);
    const float f = gridSize_->getValue();
    const Vec2 sizes = sizeRange_->getComponents();
    const int32_t rows = textureCells_->getComponents().x;
    particles_.assign(static_cast<size_t>(count), Particle{});
    // Each particle takes five values in a fixed order: x, y, z, size, cell. Adding or reordering
    // one changes the whole field for a given seed.
    int32_t s = seed_->getValue();
    for (Particle& p : particles_) {
        float* axes[3] = {&p.position.x, &p.position.y, &p.position.z};
        for (float* axis : axes) {
            *axis = f * random(s) - f / 2.0f;
            s = nextSeed(s);
        }
        p.size = sizes.x + random(s) * (sizes.y - sizes.x);
        p.halfSize = p.size * 0.5f;
        s = nextSeed(s);
        // In [-(rows - 1), rows - 1], truncated toward zero; worked in float so that no row
        // count a stream may hold overflows.
        const float cell = std::trunc(random(s) * (static_cast<float>(rows) - 1.0f));
        // The bound is the largest float below 2^31; converting a float outside int32_t's range is
        // undefined. With 4 rows, a random value of -0.7 gives -2.1, hence cell -2.
        p.cell = static_cast<int32_t>(std::clamp(cell, -2147483520.0f, 2147483520.0f));
        s = nextSeed(s);
    }
}

void SceneDustParticles::draw(SceneRenderContext& ctx) {
    // Sprites are drawn in the shadow and final passes alike.
    if (inputCount() != 1 || ctx.pass == kSetupPass) return;
    processIfDirty(input(0));
    if (!program_ || !program_->built()) return;
    const ShaderProgram& program = *program_;
    // Asked before the program is made current: it may render on demand.
    RenderOperator* atlas = asRender(input(0));
    const GLuint sprites = atlas ? atlas->texture() : 0;
    GlStateGuard state;
    if (!state.attributes(kAllAttribBits)) return;
    spendDrawing(DrawingCost::kPerDraw +
                 4 * static_cast<int64_t>(particles_.size()) * DrawingCost::kPerVertex);

    program.use();
    gl.Enable(GL_TEXTURE_2D);
    bindTextureUnit(0, sprites);

    const GLuint p = program.program();
    // The shader wraps by a whole number of units.
    program.setUniformFloat("gridSize", std::trunc(gridSize_->getValue()));
    setVec3(p, "offset", *offset_);
    setVec3(p, "waveOffset", *waveOffset_);
    setVec3(p, "waveFrequency", *waveFrequency_);
    setVec3(p, "waveAmplitude", *waveAmplitude_);
    setVec3(p, "waveCenter", *waveCenter_);
    program.setUniformFloat("focusDistance", *focusDistance_);
    program.setUniformFloat("focusRange", *focusRange_);
    program.setUniformFloat("waveCenterDist", *waveCenterDist_);
    program.setUniformFloat("waveThickness", *waveThickness_);
    program.setUniformFloat("waveIntensity", *waveIntensity_);
    const Vec2i cells = textureCells_->getComponents();
    gl.Uniform2i(gl.GetUniformLocation(p, "textureCells"), cells.x, cells.y);

    gl.Begin(GL_QUADS);
    for (const Particle& particle : particles_) {
        const float h = particle.halfSize;
        const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        // Set once per quad: a current attribute holds for the vertices that follow.
        gl.VertexAttrib1f(kRowAttribute, static_cast<float>(particle.cell));
        for (const auto& corner : corners) {
            gl.VertexAttrib2f(kVertexAddAttribute, corner[0], corner[1]);
            // Emits the vertex with the attributes current at this moment, so the corner must be
            // set first. All four corners share the particle's centre.
            gl.Vertex3fv(&particle.position.x);
        }
    }
    gl.End();

    bindTextureUnit(0, 0);
    // GL's attribute stack does not cover the current program, so it is reset by hand.
    gl.UseProgram(0);
}

}  // namespace qf
