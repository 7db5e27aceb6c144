#pragma once

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "render/post_effect.h"
#include "render/shader_program.h"

namespace qf {

// Separable 19-tap blur: a horizontal pass into a pooled temporary texture, then a vertical
// pass into the output. All four channels are blurred and scaled by glowFactor.
class fxPS2Blur : public PostEffect {
public:
    // The output and the horizontal pass's temporary.
    fxPS2Blur() : PostEffect(1, 2) {}
    int32_t getType() const override { return type_id::fxPS2Blur; }

protected:
    void prepare() override;
    void renderPass() override;

private:
    FloatOperator* glowFactor_ = bind<FloatOperator>("glowFactor");
    IntOperator* texelCount_ = bind<IntOperator>("texelCount");

    // One direction from `picture` into `output`.
    void blurPass(RenderTexture& output, GLuint picture, float stepH, float stepV);
    // The program of both directions, built on first use.
    ShaderProgram& program() const;
};

}  // namespace qf
