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
    Vector2FloatOperator* position_ = addParameter<Vector2FloatOperator>();
    // Subtracted from position, in units of the layer's own size.
    Vector2FloatOperator* anchor_ = addParameter<Vector2FloatOperator>();
    Vector2FloatOperator* scale_ = addParameter<Vector2FloatOperator>();
    FloatOperator* rotation_ = addParameter<FloatOperator>();  // degrees about z
    ColorOperator* color_ = addParameter<ColorOperator>();     // multiplied with the texture
    // Arguments of glBlendFuncSeparate, GL enumerants.
    IntOperator* srcRgbFactor_ = addParameter<IntOperator>();
    IntOperator* srcAlphaFactor_ = addParameter<IntOperator>();
    IntOperator* dstRgbFactor_ = addParameter<IntOperator>();
    IntOperator* dstAlphaFactor_ = addParameter<IntOperator>();
    // Non-zero: the unscaled layer is as wide as the target; 0: it keeps the input's aspect.
    IntOperator* fitWidth_ = addParameter<IntOperator>();
    [[maybe_unused]] IntOperator* unused_ = addParameter<IntOperator>();  // read by nothing
};

// The layer's rectangle in target units (0..1 before position and anchor move it).
struct LayerRect {
    float x0, y0, x1, y1;
};
// target: the destination's size in pixels; input: the layer's picture size.
LayerRect layerRect(Vec2i target, Vec2i input, bool fitWidth, Vec2 scale, Vec2 anchor,
                    Vec2 position);

}  // namespace qf
