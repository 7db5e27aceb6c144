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
    Vector2FloatOperator* position_ = bind<Vector2FloatOperator>("position");
    Vector2FloatOperator* anchor_ = bind<Vector2FloatOperator>("anchor");
    Vector2FloatOperator* scale_ = bind<Vector2FloatOperator>("scale");
    FloatOperator* rotation_ = bind<FloatOperator>("rotation");
    ColorOperator* color_ = bind<ColorOperator>("color");
    IntOperator* srcRgbFactor_ = bind<IntOperator>("srcRgbFactor");
    IntOperator* srcAlphaFactor_ = bind<IntOperator>("srcAlphaFactor");
    IntOperator* dstRgbFactor_ = bind<IntOperator>("dstRgbFactor");
    IntOperator* dstAlphaFactor_ = bind<IntOperator>("dstAlphaFactor");
    IntOperator* fitWidth_ = bind<IntOperator>("fitWidth");
    [[maybe_unused]] IntOperator* unused_ = bind<IntOperator>("unused");
};

// The layer's rectangle in target units (0..1 before position and anchor move it).
struct LayerRect {
    float x0, y0, x1, y1;
};
// target: the destination's size in pixels; input: the layer's picture size.
LayerRect layerRect(Vec2i target, Vec2i input, bool fitWidth, Vec2 scale, Vec2 anchor,
                    Vec2 position);

}  // namespace qf
