/*
 * Refreshes and draws a lone scene input into the current destination; with any other input count
 * nothing is drawn.
 */
#include "scene/scene_to_render.h"

#include "platform/gl_errors.h"
#include "render/drawing_context.h"
#include "scene/scene_operator.h"

namespace qf {

void SceneToRender::process() {
    clearDirty();
    if (inputCount() == 1) processIfDirty(input(0));
}

void SceneToRender::draw() {
    const GlDrawer drawer(*this);
    if (dirty_) process();
    if (inputCount() != 1) return;
    if (SceneOperator* scene = asScene(input(0))) {
        drawSceneTraversal(*scene);
        // Reported only after a traversal, so an input that is not a scene completes no picture.
        drawingOf(*this).pictureComplete(*this, 0);
    }
}

Vec2i SceneToRender::outputSize() {
    return drawingOf(*this).target.currentSize();
}

}  // namespace qf
