/*
 * Pushes each new time into the listeners, in list order, while the screen size is merely stored
 * and announced to nobody.
 */
#include "core/demo_context.h"

#include "core/float_operator.h"

namespace qf {

void DemoContext::setTime(float seconds) {
    // Set before the loop, because a curve without an input reads getTime during invalidation.
    time_ = seconds;
    ++timeSets_;
    for (int32_t i = 0; i < timeListeners_.count(); ++i) {
        timeListeners_.pointerAt<FloatOperator>(i)->setValue(seconds);
    }
}

void DemoContext::setScreenSize(int32_t width, int32_t height) {
    screenWidth_ = width;
    screenHeight_ = height;
}

Vec2i DemoContext::getScreenSize() const {
    Vec2i size;
    size.x = screenWidth_;
    size.y = screenHeight_;
    return size;
}

void DemoContext::removeTimeListener(const Operator* listener) {
    timeListeners_.remove(timeListeners_.indexOfPointer(listener));
}

}  // namespace qf
