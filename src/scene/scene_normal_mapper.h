#pragma once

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
    // Processes the inputs and builds the program on first use.
    virtual void buildProgram();

    const ShaderProgram& program() const { return program_; }

    FloatOperator& parallaxScale() { return *parallaxScale_; }
    FloatOperator& vertexColorIntensity() { return *vertexColorIntensity_; }

private:
    FloatOperator* parallaxScale_ =
        addParameter<FloatOperator>("parallaxScale");  // texture units per height
    // Above 0: the colour is multiplied by this times the vertex colour.
    FloatOperator* vertexColorIntensity_ = addParameter<FloatOperator>("vertexColorIntensity");

    ShaderProgram program_;
};

}  // namespace qf
