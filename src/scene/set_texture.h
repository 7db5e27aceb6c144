#pragma once

#include "core/int_operator.h"
#include "scene/scene_operator.h"

namespace qf {

// Binds the colour texture of a render operator (input 1) to texture unit 0 or 1 for its scene
// (input 0) and routes one of the mesh coordinate sets to that unit. Without a texture, or
// with a unit other than 0 and 1 (the two the context routes), the scene is drawn untextured.
class SetTexture : public SceneOperator {
public:
    int32_t getType() const override { return type_id::SetTexture; }
    void draw(SceneRenderContext& ctx) override;

    IntOperator& textureUnit() { return *textureUnit_; }
    IntOperator& uvSet() { return *uvSet_; }
    IntOperator& wrapS() { return *wrapS_; }
    IntOperator& wrapT() { return *wrapT_; }

private:
    IntOperator* textureUnit_ = bind<IntOperator>("textureUnit");
    IntOperator* uvSet_ = bind<IntOperator>("uvSet");
    IntOperator* wrapS_ = bind<IntOperator>("wrapS");
    IntOperator* wrapT_ = bind<IntOperator>("wrapT");
};

}  // namespace qf
