/*
 * Hands the scene and render creation functions to the operator factory.
 */
#include "render/drawing_families.h"

#include "core/operator_factory.h"

namespace qf {

void registerDrawingFamilies() {
    registerGlFamilies(createSceneOperator, createRenderOperator);
}

}  // namespace qf
