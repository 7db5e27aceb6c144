#pragma once

#include "core/int_operator.h"
#include "core/vector_parameters.h"
#include "render/render_operator.h"

namespace qf {

// Makes a destination current and clears it: the window's frame-buffer (mode 0) or a pooled
// off-screen texture with a depth texture (any other mode). Whatever is drawn while it is
// current lands in it; it takes no inputs of its own.
class RenderTarget : public RenderOperator {
public:
    RenderTarget() { width_ = height_ = 512; }
    // A graph that goes away takes its targets with it: the record must not keep pointing here.
    ~RenderTarget() override;
    int32_t getType() const override { return type_id::RenderTarget; }

    // Takes the size from the parameters and applies the multisample settings.
    void process() override;
    // A texture mode of constant size: its buffers, samples included when they are constant.
    int64_t plannedResultBytes() const override;
    // Begins drawing into the target: acquire (mode 1), become current, bind, clear. A target
    // without a destination (a texture mode whose size is unusable) becomes current but binds
    // and clears nothing.
    void draw() override;
    // Whether drawing now lands in this target: the window, or a texture it holds.
    bool hasDestination() const;
    // Dirties every reader, then resolves the texture.
    void endTarget() override;
    // Binds the destination with the viewport on its size.
    virtual void bindTarget();

    Vec2i targetSize() const;
    // The samples of the destination: its pixels times the samples per pixel.
    int64_t samplesDrawn() const;

    IntOperator& mode() { return *mode_; }
    IntOperator& widthParameter() { return *width_p_; }
    IntOperator& heightParameter() { return *height_p_; }
    IntOperator& samples() { return *samples_; }
    IntOperator& linearFilter() { return *linearFilter_; }
    IntOperator& clearFlags() { return *clearFlags_; }
    ColorOperator& clearColor() { return *clearColor_; }

protected:
    const Operator* sizeSource() const override { return nullptr; }
    Vec2i ownPlannedSize() const override;

private:
    IntOperator* mode_ = bind<IntOperator>("mode");
    IntOperator* width_p_ = bind<IntOperator>("width");
    IntOperator* height_p_ = bind<IntOperator>("height");
    IntOperator* samples_ = bind<IntOperator>("samples");
    IntOperator* linearFilter_ = bind<IntOperator>("linearFilter");
    IntOperator* clearFlags_ = bind<IntOperator>("clearFlags");
    ColorOperator* clearColor_ = bind<ColorOperator>("clearColor");
};

}  // namespace qf
