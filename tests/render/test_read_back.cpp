// Read-back of the window's frame-buffer: the pipelined reads through pixel-buffer objects give
// each frame's very bytes, in the order the frames were requested.

#include <gtest/gtest.h>

#include <vector>

#include "platform/gl_api.h"
#include "render/read_back.h"
#include "support/gl_test.h"

namespace qf {
namespace {

using testing::GlTest;
using testing::kTestScreen;

using ReadBackTest = GlTest;

// Frame n: a clear colour that names n, and a scissored corner in another colour, so rows and
// frames cannot be mixed up unseen.
void drawFrame(int n) {
    gl.ClearColor(static_cast<float>(n * 10) / 255.0f, 0.5f, 1.0f - static_cast<float>(n) / 255.0f,
                  1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(0, 0, 7 + n, 3);
    gl.ClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Disable(GL_SCISSOR_TEST);
}

// What a blocking glReadPixels gives for the frame just drawn (rows bottom to top).
std::vector<uint8_t> readAtOnce() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kTestScreen) * kTestScreen * 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, kTestScreen, kTestScreen, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

TEST_F(ReadBackTest, PipelinedReadsGiveEachFrameInOrder) {
    for (int depth : {1, 2, 3}) {
        AsyncReadBack readBack(kTestScreen, kTestScreen, depth);
        ASSERT_EQ(readBack.frameBytes(), static_cast<size_t>(kTestScreen) * kTestScreen * 4);
        std::vector<std::vector<uint8_t>> expected, collected;
        auto collect = [&] {
            std::vector<uint8_t> frame(readBack.frameBytes());
            readBack.collect(frame);
            collected.push_back(std::move(frame));
        };
        for (int n = 0; n < 7; ++n) {
            drawFrame(n);
            expected.push_back(readAtOnce());
            readBack.request();
            if (readBack.full()) collect();
            EXPECT_LE(readBack.pending(), depth);
        }
        while (readBack.pending() > 0) collect();
        ASSERT_EQ(collected.size(), expected.size()) << "depth " << depth;
        for (size_t n = 0; n < expected.size(); ++n)
            EXPECT_EQ(collected[n], expected[n]) << "depth " << depth << ", frame " << n;
        GLint bound = -1;
        gl.GetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0) << "reads into memory still work after it";
        GLint alignment = 0;
        gl.GetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 4) << "the packing is restored";
    }
}

}  // namespace
}  // namespace qf
