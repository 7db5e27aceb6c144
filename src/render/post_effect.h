#pragma once

// Base of the post effects: render operators that read the textures of their inputs and draw
// one full-target quad per pass, usually through a fragment program, into a pooled texture of
// their own. They are redrawn every time they are processed.

#include <cstdint>

#include "core/field_limits.h"
#include "render/render_operator.h"
#include "render/render_texture.h"

namespace qf {

// Whether an effect or a frame history may take a pooled texture of this size: a larger side
// than kMaxTextureSide, or an empty size, gets none (the operator then has no output).
bool usablePooledSize(Vec2i size);

// The holding protocol: keeps `held` when it has `size`; otherwise gives it back and takes one
// of that size, without depth, from the pool. A size outside 1..kMaxTextureSide leaves nothing
// held and returns false.
bool holdPooledTexture(RenderTexture*& held, Vec2i size);

class PostEffect : public RenderOperator {
public:
    // Every time, dirty or not: clears the dirty flag; with exactly the class's inputs, all of
    // them render operators, processes each, prepares and renders the pass. Otherwise the
    // previous output stays.
    void process() override;

protected:
    explicit PostEffect(int32_t inputCount) : inputCount_(inputCount) {}

    // Between the inputs' process and the pass.
    virtual void prepare() {}
    virtual void renderPass() = 0;

    // Input i; process has checked that it is a render operator.
    RenderOperator& source(int32_t i) const { return *asRender(input(i)); }

    // Attribute groups a pass saves: texture, colour buffer, transform, depth buffer, lighting.
    static constexpr GLbitfield kPassAttributes = GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT |
                                                  GL_TRANSFORM_BIT | GL_DEPTH_BUFFER_BIT |
                                                  GL_LIGHTING_BIT;

    struct PassStyle {
        GLbitfield attributes = kPassAttributes;
        bool clearOpaqueBlack = false;  // otherwise the inherited clear colour
        bool keepBlending = false;      // otherwise blending is off for the pass
        bool disableDepthTest = false;
    };

    // Binds output (viewport on its size), pushes the attributes, clears colour and depth,
    // turns lighting and the listed states off, and sets identity matrices with a (-1..1)
    // orthographic projection. Texture unit 0 is active afterwards.
    static void beginPass(RenderTexture& output, const PassStyle& style);
    // Turns the program off and unbinds units boundUnits-1..0 (none when no program drew), pops
    // the matrices and attributes, and resolves output (in this show's context).
    void endPass(RenderTexture& output, int32_t boundUnits) const;
    // Wrap mode S and T of the texture on the active unit; it stays with that texture.
    static void setWrap(GLint mode);

private:
    int32_t inputCount_;
};

}  // namespace qf
