#pragma once

// The scene and render families draw with GL, so the CPU graph library cannot create them
// itself; programs that draw register them with the factory before loading a stream.

#include <cstdint>
#include <memory>

namespace qf {

class Operator;

std::unique_ptr<Operator> createRenderOperator(int32_t typeId);  // render/render_classes.cpp
std::unique_ptr<Operator> createSceneOperator(int32_t typeId);   // scene/scene_classes.cpp

// Registers both families with the operator factory. Idempotent.
void registerDrawingFamilies();

}  // namespace qf
