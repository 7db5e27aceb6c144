/*
 * Builds successive powers of one transform in process and draws the input once under each in
 * draw. draw refreshes the input but does not rebuild the matrices, so it relies on process having
 * run.
 */
#include "scene/scene_multiply.h"

#include <algorithm>

#include "scene/scene_limits.h"
#include "scene/scene_transform.h"

namespace qf {

void SceneMultiply::process() {
    clearDirty();
    if (inputCount() != 1) return;
    processIfDirty(input(0));
    const int32_t n = count_->getValue();
    // Below 1 the previous copies stay; the draw shows none of them.
    if (n < 1) return;
    const Matrix4 step = Matrix4::compose(translation_->getComponents(), rotation_->getComponents(),
                                          scale_->getComponents());
    copies_.assign(static_cast<size_t>(std::min(n, kMaxSceneMultiplyCount)), Matrix4{});
    // Copy 0 keeps the default matrix and each later one extends its predecessor. With a pure
    // translation of 2 along x, copy 3 lands at 6.
    for (size_t k = 1; k < copies_.size(); ++k) Matrix4::multiply(copies_[k], copies_[k - 1], step);
    copyScale_ = scale_->getComponents();
}

void SceneMultiply::draw(SceneRenderContext& ctx) {
    if (inputCount() != 1) return;
    processIfDirty(input(0));
    const int32_t n = count_->getValue();
    if (n < 1) return;
    // The count may exceed the stored copies, through the cap or a later change, so the smaller
    // number wins.
    const size_t shown = std::min(static_cast<size_t>(n), copies_.size());
    for (size_t k = 0; k < shown && ctx.drawsLeft > 0; ++k) {
        drawWithModelMatrix(input(0), copies_[k], copyScale_, ctx);
    }
}

}  // namespace qf
