#pragma once

#include "scene/scene_operator.h"

namespace qf {

// Groups subtrees: every input in list order, in every pass.
class SceneAdd : public SceneOperator {
public:
    int32_t getType() const override { return type_id::SceneAdd; }
    void draw(SceneRenderContext& ctx) override { drawInputs(ctx); }
};

}  // namespace qf
