#pragma once

#include "core/float_operator.h"
#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "render/render_operator.h"

namespace qf {

// Draws another render operator's texture into the current destination as a rectangle:
// positioned, anchored, scaled, rotated, tinted and blended.
class Layer2D : public RenderOperator {
public:
    int32_t getType() const override { return type_id::Layer2D; }

    // Processes the input every time; the layer itself stays dirty.
    void process() override;
    void draw() override;

private:
    // Target units (1.0 = the whole width or height); also the pivot of the rotation.
    Vector2FloatOperator* position_ = addParameter<Vector2FloatOperator>("position");
    // Subtracted from position, in units of the layer's own size.
    Vector2FloatOperator* anchor_ = addParameter<Vector2FloatOperator>("anchor");
    Vector2FloatOperator* scale_ = addParameter<Vector2FloatOperator>("scale");
    FloatOperator* rotation_ = addParameter<FloatOperator>("rotation");  // degrees about z
    ColorOperator* color_ = addParameter<ColorOperator>("color");  // multiplied with the texture
    // Arguments of glBlendFuncSeparate, GL enumerants.
    IntOperator* srcRgbFactor_ = addParameter<IntOperator>("srcRgbFactor");
    IntOperator* srcAlphaFactor_ = addParameter<IntOperator>("srcAlphaFactor");
    IntOperator* dstRgbFactor_ = addParameter<IntOperator>("dstRgbFactor");
    IntOperator* dstAlphaFactor_ = addParameter<IntOperator>("dstAlphaFactor");
    // Non-zero: the unscaled layer is as wide as the target; 0: it keeps the input's aspect.
    IntOperator* fitWidth_ = addParameter<IntOperator>("fitWidth");
    [[maybe_unused]] IntOperator* unused_ = addParameter<IntOperator>("unused");  // read by nothing
};

// The layer's rectangle in target units (0..1 before position and anchor move it).
struct LayerRect {
    float x0, y0, x1, y1;
};
// target: the destination's size in pixels; input: the layer's picture size.
LayerRect layerRect(Vec2i target, Vec2i input, bool fitWidth, Vec2 scale, Vec2 anchor,
                    Vec2 position);

}  // namespace qf
