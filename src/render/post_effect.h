#pragma once

// Base of the post effects: render operators that read the textures of their inputs and draw
// one full-target quad per pass, usually through a fragment program, into a pooled texture of
// their own. They are redrawn every time they are processed.

#include <cstdint>

#include "core/field_limits.h"
#include "platform/gl_state.h"
#include "render/render_operator.h"
#include "render/render_texture.h"

namespace qf {

// The holding protocol: keeps `held` when it has `size`; otherwise gives it back and takes one
// of that size, without depth, from pool. A size outside 1..kMaxTextureSide leaves nothing held
// and returns false.
bool holdPooledTexture(RenderTexturePool& pool, PooledTexture& held, Vec2i size);

class PostEffect : public RenderOperator {
public:
    // Every time, dirty or not: clears the dirty flag; with exactly the class's inputs, all of
    // them render operators, processes each, prepares and renders the pass. Otherwise the
    // previous output stays.
    void process() override;
    // Its textures, when the stream fixes their size.
    int64_t plannedResultBytes() const override;

protected:
    // textures: the pooled textures of the picture's size it holds while it draws (its output
    // and any temporary).
    explicit PostEffect(int32_t inputCount, int32_t textures = 1)
        : inputCount_(inputCount), textures_(textures) {}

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
        int32_t taps = 1;  // texels its program reads for a pixel, which its drawing cost counts
    };

    // One full-target pass into output. Made, it reports its drawing cost, binds output
    // (viewport on its size), saves
    // the style's attributes and the matrices, clears colour and depth, turns lighting and the
    // listed states off and sets identity matrices with a (-1..1) orthographic projection,
    // texture unit 0 active. Gone, it turns the program off and unbinds units boundUnits-1..0
    // (none when no program drew), puts the state back and resolves output.
    class Pass {
    public:
        Pass(const PostEffect& effect, RenderTexture& output, const PassStyle& style,
             int32_t boundUnits);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        const PostEffect& effect_;
        RenderTexture& output_;
        int32_t boundUnits_;
        GlStateGuard state_;
    };
    // Holds a texture of size as output (see holdPooledTexture), having reported the memory of
    // all the effect's textures of that size.
    bool holdOutput(Vec2i size);
    // Wrap mode S and T of the texture on the active unit; it stays with that texture.
    static void setWrap(GLint mode);

private:
    int32_t inputCount_;
    int32_t textures_;
};

}  // namespace qf
