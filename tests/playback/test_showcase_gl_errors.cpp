// The shows raise no GL error: the embedded show and the tests' fixture show drawn through their
// whole length in the debug mode, which reads GL's error flag around every draw, find none.
// Both carry values GL refuses (an alpha function of 0), which drawing must skip.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

#include "content/embedded_stream.h"
#include "core/graph_loader.h"
#include "platform/gl_errors.h"
#include "playback/frame_loop.h"
#include "render/drawing_context.h"
#include "show_source.h"
#include "support/gl_test.h"

namespace qf {
namespace {

using ShowGlErrorsTest = testing::GlTest;

// The first GL error of the show drawn every stepMs, where it was raised, or nothing.
std::string firstGlError(std::span<const uint8_t> stream, int32_t stepMs) {
    DisplaySettings settings;  // the player's defaults, on the test screen
    settings.width = testing::kTestScreen;
    settings.height = testing::kTestScreen;
    settings.samples = 2;
    settings.msLinear = true;
    GlErrorLog& log = glErrorLog();
    log.setReadEachDraw(true);
    DrawingContext drawing;
    GraphLoader loader(stream, settings);
    loader.graph().context.attachDrawing(&drawing);
    loader.load();
    const std::unique_ptr<Graph> graph = loader.release();
    auto describe = [&](const GlErrorRecord& error, const std::string& when) {
        return describeGlError(error) + " from " + graph->describe(error.drawer) + " " + when;
    };
    std::string found;
    if (const std::optional<GlErrorRecord> error = log.take())
        found = describe(*error, "in the precalculation");
    prepareFrameState();
    for (int32_t ms = 0; found.empty() && ms <= graph->lengthMs; ms += stepMs) {
        drawShowFrame(*graph, demoTimeOfMs(ms));
        if (const std::optional<GlErrorRecord> error = log.take())
            found = describe(*error, "at " + std::to_string(ms) + " ms");
    }
    log.setReadEachDraw(false);
    return found;
}

TEST_F(ShowGlErrorsTest, TheEmbeddedAndTheFixtureShowRaiseNone) {
    // Every clip of either is on screen at some of these frames; the fixture's frames are
    // twenty times the embedded show's.
    EXPECT_EQ(firstGlError(embeddedStream(), 250), "") << "the embedded show";
    EXPECT_EQ(firstGlError(authoring::compileShowFile(QF_FIXTURE_SHOW), 2000), "")
        << "the fixture show";
}

}  // namespace
}  // namespace qf
