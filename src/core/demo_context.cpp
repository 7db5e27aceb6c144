#include "core/demo_context.h"

#include "core/float_operator.h"

namespace qf {

DemoContext& DemoContext::instance() {
    static DemoContext* context = new DemoContext;  // never destroyed: graphs outlive statics
    return *context;
}

void DemoContext::setTime(float seconds) {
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

void DemoContext::reset() {
    timeListeners_.clear();
    timeline_.clear();
    time_ = 0.0f;
    screenWidth_ = 640;
    screenHeight_ = 480;
}

}  // namespace qf
