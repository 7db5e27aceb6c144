#pragma once

// The scene and render families draw with GL, so only programs that draw register them with the
// factory, before loading a stream. Both tables live here, above the render library: the render
// family's SceneToRender draws a scene.

#include <span>

#include "core/family_factories.h"

namespace qf {

// The tables, for tests that make one class without registering.
std::span<const FamilyEntry> renderClasses();  // scene/render_classes.cpp
std::span<const FamilyEntry> sceneClasses();   // scene/scene_classes.cpp

// Registers both families with the operator factory. Idempotent.
void registerDrawingFamilies();

}  // namespace qf
