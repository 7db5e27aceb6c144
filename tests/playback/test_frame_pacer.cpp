// The pace of a live play: frames come no faster than the display's refresh rate, whatever it
// is, on the headless context that has no refresh of its own.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/gl_api.h"
#include "playback/frame_pacer.h"
#include "support/gl_test.h"

namespace qf {
namespace {

using FramePacerTest = testing::GlTest;

TEST_F(FramePacerTest, FramesComeNoFasterThanTheRefreshRate) {
    MainWindow& window = testing::testWindow();
    EXPECT_EQ(window.refreshHz(), kDefaultRefreshHz);
    for (double hz : {30.0, 60.0, 144.0}) {
        FramePacer pacer(hz);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        int frames = 0;
        while (std::chrono::steady_clock::now() < end) {
            gl.Clear(GL_COLOR_BUFFER_BIT);
            window.present();
            pacer.framePresented();
            ++frames;
        }
        EXPECT_LE(frames, hz / 2 + 1) << hz << " Hz";
        EXPECT_GE(frames, hz / 2 * 0.8) << hz << " Hz";
    }
}

}  // namespace
}  // namespace qf
