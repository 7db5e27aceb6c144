#pragma once

#include <cstdint>
#include <vector>

#include "core/int_operator.h"
#include "render/render_operator.h"

namespace qf {

// The last `length` pictures of its input, one pooled texture each, written in a ring. Its own
// output is the frame written last; RenderExtractTextureFIFO reads older ones.
class RenderTextureFIFO : public RenderOperator {
public:
    // A length is taken in 1..kMaxTextureFifoLength, and lowered further so that the frames
    // stay within kMaxFrameBytes: a user's stream cannot hold the graphics memory hostage. A
    // length below 1 keeps one frame, which shows the current picture.
    static constexpr int64_t kMaxFrameBytes = int64_t{1} << 30;

    int32_t getType() const override { return type_id::RenderTextureFIFO; }

    // When dirty: copies the input's current picture into the next frame of the ring. An input
    // without a texture adds no frame.
    void process() override;

    // The frame written last, or null before the first.
    RenderTexture* renderTexture() override;
    // Its frames, when the stream fixes their count and size.
    int64_t plannedResultBytes() const override;

    int32_t frameCount() const { return static_cast<int32_t>(frames_.size()); }
    RenderTexture* frame(int32_t i) const { return frames_[static_cast<size_t>(i)].get(); }
    int32_t newest() const { return newest_; }

private:
    // The frames kept for a length at a size.
    static int32_t frameCountFor(int32_t length, Vec2i size);
    // Gives every frame back and takes the frames for this length and size, cleared.
    void rebuild(int32_t length, Vec2i size);
    // Draws source over the whole frame bound for drawing.
    void copyIntoBoundFrame(GLuint source);

    IntOperator* length_ = bind<IntOperator>("length");
    int32_t lastLength_ = -1;            // the length the frames were taken for
    Vec2i frameSize_{};                  // the size they were taken at
    std::vector<PooledTexture> frames_;  // held from the pool
    int32_t newest_ = 0;                 // index of the frame written last
};

}  // namespace qf
