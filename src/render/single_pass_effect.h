#pragma once

// Base of the effects that draw one full-target quad through one fragment program into a
// pooled texture the size of their first input: the program (one for the class, in the show's
// cache) is built on first use, the input textures are bound to units 0, 1, ... under their
// sampler names, and the subclass only sets its own uniforms.

#include <array>
#include <cstdint>

#include "render/post_effect.h"
#include "render/shader_program.h"

namespace qf {

class SinglePassEffect : public PostEffect {
protected:
    SinglePassEffect(int32_t inputCount, ShaderProgram::Source fragment, const char* ownerClass,
                     PassStyle style = {})
        : PostEffect(inputCount), fragment_(fragment), ownerClass_(ownerClass), style_(style) {}

    // A texture for the pass and the sampler that reads it.
    struct PassTexture {
        const char* sampler = nullptr;
        GLuint texture = 0;
    };
    struct PassTextures {
        std::array<PassTexture, 3> units{};
        int32_t count = 0;
    };
    // The textures on units 0, 1, ...: by default the first input's picture. Asked for before
    // the output is bound, since an input asked for its texture may draw itself and leave its
    // own destination bound.
    virtual PassTextures passTextures();
    // The effect's own uniforms, with the program in use and the textures bound.
    virtual void setUniforms(const ShaderProgram& program) = 0;

    void renderPass() final;

private:
    ShaderProgram::Source fragment_;
    const char* ownerClass_;
    PassStyle style_;
};

}  // namespace qf
