#pragma once

#include "render/render_operator.h"

namespace qf {

// Draws its single scene input into whatever destination is current, in the scene's three
// passes. It holds no texture of its own.
class SceneToRender : public RenderOperator {
public:
    int32_t getType() const override { return type_id::SceneToRender; }
    void process() override;
    void draw() override;
    // The size of the destination it would draw into.
    Vec2i outputSize() override;
};

}  // namespace qf
