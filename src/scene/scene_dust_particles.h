#pragma once

#include <vector>

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "render/shader_program.h"
#include "scene/scene_operator.h"

namespace qf {

// A field of camera-facing dust sprites filling a cube of edge gridSize around the viewer. The
// sprites come from an atlas (input 0, a render operator): rows are variants, columns blur
// levels picked by the distance from the focus plane. The field is generated from a seed in
// process; sway, wrap-around, shock wave and billboarding happen in the vertex shader.
class SceneDustParticles : public SceneOperator {
public:
    struct Particle {
        Vec3 position;  // object space, before the shader's motion
        float size;
        float halfSize;  // corner offset
        int32_t cell;    // atlas row; may be negative
    };

    int32_t getType() const override { return type_id::SceneDustParticles; }
    void process() override;
    void draw(SceneRenderContext& ctx) override;
    // Builds the program on first use and generates the particles from the parameters.
    virtual void generateParticles();

    const std::vector<Particle>& particles() const { return particles_; }

    IntOperator& particleCount() { return *particleCount_; }
    IntOperator& seed() { return *seed_; }
    FloatOperator& gridSize() { return *gridSize_; }
    Vector2FloatOperator& sizeRange() { return *sizeRange_; }
    Vector3FloatOperator& offset() { return *offset_; }
    FloatOperator& focusDistance() { return *focusDistance_; }
    FloatOperator& focusRange() { return *focusRange_; }
    Vector2IntOperator& textureCells() { return *textureCells_; }
    Vector3FloatOperator& waveOffset() { return *waveOffset_; }
    Vector3FloatOperator& waveFrequency() { return *waveFrequency_; }
    Vector3FloatOperator& waveAmplitude() { return *waveAmplitude_; }
    Vector3FloatOperator& waveCenter() { return *waveCenter_; }
    FloatOperator& waveCenterDist() { return *waveCenterDist_; }
    FloatOperator& waveThickness() { return *waveThickness_; }
    FloatOperator& waveIntensity() { return *waveIntensity_; }

private:
    IntOperator* particleCount_ = bind<IntOperator>("particleCount");
    IntOperator* seed_ = bind<IntOperator>("seed");
    FloatOperator* gridSize_ = bind<FloatOperator>("gridSize");
    Vector2FloatOperator* sizeRange_ = bind<Vector2FloatOperator>("sizeRange");
    Vector3FloatOperator* offset_ = bind<Vector3FloatOperator>("offset");
    FloatOperator* focusDistance_ = bind<FloatOperator>("focusDistance");
    FloatOperator* focusRange_ = bind<FloatOperator>("focusRange");
    Vector2IntOperator* textureCells_ = bind<Vector2IntOperator>("textureCells");
    Vector3FloatOperator* waveOffset_ = bind<Vector3FloatOperator>("waveOffset");
    Vector3FloatOperator* waveFrequency_ = bind<Vector3FloatOperator>("waveFrequency");
    Vector3FloatOperator* waveAmplitude_ = bind<Vector3FloatOperator>("waveAmplitude");
    Vector3FloatOperator* waveCenter_ = bind<Vector3FloatOperator>("waveCenter");
    FloatOperator* waveCenterDist_ = bind<FloatOperator>("waveCenterDist");
    FloatOperator* waveThickness_ = bind<FloatOperator>("waveThickness");
    FloatOperator* waveIntensity_ = bind<FloatOperator>("waveIntensity");

    ShaderProgram* program_ = nullptr;  // in the show's cache, once generated
    std::vector<Particle> particles_;
};

}  // namespace qf
