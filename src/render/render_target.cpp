#include "render/render_target.h"

#include "core/demo_context.h"
#include "core/field_limits.h"
#include "core/resource_meter.h"
#include "platform/gl_context.h"
#include "platform/gl_errors.h"
#include "render/drawing_context.h"

namespace qf {

RenderTarget::~RenderTarget() {
    const DemoContext* show = context();
    if (!show || !show->drawing()) return;
    CurrentRenderTarget& current = show->drawing()->target;
    if (current.get() == this) current.forget();
}

bool RenderTarget::hasDestination() const {
    return mode_->getValue() == 0 || output_;
}

int64_t RenderTarget::plannedResultBytes() const {
    const Vec2i size = ownPlannedSize();
    if (size == Vec2i{}) return 0;
    // Samples that follow the display settings count as none: the plan is what the stream fixes.
    const int32_t samples = hasConstantValue(*samples_) ? samples_->getValue() : 0;
    return RenderTexture::bytesFor(size, true, samples);
}

Vec2i RenderTarget::ownPlannedSize() const {
    if (!hasConstantValue(*mode_) || mode_->getValue() != 1) return {};
    if (!hasConstantValue(*width_p_) || !hasConstantValue(*height_p_)) return {};
    const Vec2i size{width_p_->getValue(), height_p_->getValue()};
    return usablePooledSize(size) ? size : Vec2i{};
}

void RenderTarget::process() {
    width_ = width_p_->getValue();
    height_ = height_p_->getValue();
    if (output_) {
        const int32_t samples = samples_->getValue();
        holdTextures(output_->size(), 1, true, samples);
        output_->setMultisample(samples, linearFilter_->getValue() != 0);
    }
    clearDirty();
}

void RenderTarget::draw() {
    const GlDrawer drawer(*this);
    DrawingContext& drawing = drawingOf(*this);
    if (mode_->getValue() == 1) {
        if (output_ && output_->size() != Vec2i{width_, height_}) output_.reset();
        const Vec2i size{width_p_->getValue(), height_p_->getValue()};
        // A size GL cannot make stays without a texture; binding then leaves the destination
        // as it was.
        if (!output_) {
            const int32_t samples = samples_->getValue();
            holdTextures(size, 1, true, samples);
            if (usablePooledSize(size)) {
                output_ = drawing.textures.acquire(size, true);
                output_->setMultisample(samples, linearFilter_->getValue() != 0);
            }
        }
    }
    drawing.target.set(this);
    // Clearing without a destination would wipe whatever target happens to be bound.
    if (!hasDestination()) return;
    bindTarget();
    const Color c = clearColor_->getComponents();
    gl.ClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    const int32_t flags = clearFlags_->getValue();
    GLbitfield mask = 0;
    if (flags & 1) mask |= GL_COLOR_BUFFER_BIT;
    if (flags & 2) mask |= GL_DEPTH_BUFFER_BIT;
    const int64_t buffers = ((flags & 1) ? 1 : 0) + ((flags & 2) ? 1 : 0);
    spendDrawing(DrawingCost::kPerPass + buffers * samplesDrawn() * DrawingCost::kPerPixel);
    gl.Clear(mask);
}

int64_t RenderTarget::samplesDrawn() const {
    const Vec2i size = targetSize();
    return int64_t{size.x} * size.y *
           (mode_->getValue() != 0 && output_ ? output_->bufferSamples() : 1);
}

void RenderTarget::bindTarget() {
    if (mode_->getValue() != 0) {
        // Modes other than 0 and 1 never acquire a texture: nothing to bind then.
        if (output_) output_->bind();
        return;
    }
    bindScreen();
    const Vec2i screen = context()->getScreenSize();
    gl.Viewport(0, 0, screen.x, screen.y);
}

void RenderTarget::endTarget() {
    const GlDrawer drawer(*this);
    // Its readers, each along every path: many effects reading one target (and each other)
    // make that a wave of millions.
    if (meter()) spendWork(ResourceMeter::kWorkPerVisit * meter()->invalidationWave(this));
    invalidate();
    const DrawingContext& drawing = drawingOf(*this);
    if (mode_->getValue() == 0) {
        drawing.pictureComplete(*this, 0);  // on the window, which is still current
        return;
    }
    if (!output_) return;
    // Resolving copies every sample.
    if (output_->bufferSamples() > 1)
        spendDrawing(DrawingCost::kPerDraw + samplesDrawn() * DrawingCost::kPerPixel);
    output_->resolve(*context());
    drawing.pictureComplete(*this, output_->colorTexture());
}

Vec2i RenderTarget::targetSize() const {
    if (mode_->getValue() != 0) return output_ ? output_->size() : Vec2i{};
    return context()->getScreenSize();
}

}  // namespace qf
