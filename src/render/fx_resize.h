#pragma once

#include "core/int_operator.h"
#include "render/post_effect.h"

namespace qf {

// A plain copy of the input into a texture of the given size, drawn by the fixed-function
// pipeline with the texture environment and blending it inherits.
class fxResize : public PostEffect {
public:
    fxResize() : PostEffect(1) {}
    int32_t getType() const override { return type_id::fxResize; }

    // The size taken at the last process.
    Vec2i outputSize() override { return {resizeWidth_, resizeHeight_}; }

protected:
    const Operator* sizeSource() const override { return nullptr; }
    Vec2i ownPlannedSize() const override;
    void prepare() override;
    void renderPass() override;

private:
    IntOperator* width_p_ = bind<IntOperator>("width");
    IntOperator* height_p_ = bind<IntOperator>("height");
    int32_t resizeWidth_ = 0, resizeHeight_ = 0;
};

}  // namespace qf
