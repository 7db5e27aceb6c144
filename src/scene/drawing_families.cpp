/*
 * Hands the scene table, then the render table, to the operator factory.
 */
#include "scene/drawing_families.h"

#include "core/operator_factory.h"

namespace qf {

void registerDrawingFamilies() {
    registerFamily(Family::Scene, sceneClasses());
    registerFamily(Family::Render, renderClasses());
}

}  // namespace qf
