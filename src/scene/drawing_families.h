#pragma once

// The scene and render families draw with GL, so only programs that draw register them with the
// factory, before loading a stream. Both tables live here, above the render library: the render
// family's SceneToRender draws a scene.

#include <cstdint>
#include <memory>

namespace qf {

class Operator;

std::unique_ptr<Operator> createRenderOperator(int32_t typeId);  // scene/render_classes.cpp
std::unique_ptr<Operator> createSceneOperator(int32_t typeId);   // scene/scene_classes.cpp

// Registers both families with the operator factory. Idempotent.
void registerDrawingFamilies();

}  // namespace qf
