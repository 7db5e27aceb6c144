#include "scene/drawing_families.h"

#include "core/operator_factory.h"

namespace qf {

void registerDrawingFamilies() {
    registerFamily(Family::Scene, createSceneOperator);
    registerFamily(Family::Render, createRenderOperator);
}

}  // namespace qf
