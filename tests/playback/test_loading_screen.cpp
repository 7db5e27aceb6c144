// The loading screen: the built-in bar's pixels, and a show's own loading graph driven by the
// progress.

#include <gtest/gtest.h>

#include "core/demo_context.h"
#include "core/graph_loader.h"
#include "platform/gl_api.h"
#include "playback/loading_screen.h"
#include "scene/drawing_families.h"
#include "show_source.h"
#include "support/gl_test.h"

namespace qf {
namespace {

using testing::kTestScreen;
using testing::readPixels;

using LoadingScreenTest = testing::GlTest;

// Columns covered by the bar on the middle row, and the brightness of its first pixel.
struct Bar {
    int firstColumn = -1, lastColumn = -1;
    int brightness = 0;
};

Bar measureBar() {
    const auto picture = readPixels(kTestScreen, kTestScreen);
    Bar bar;
    for (int x = 0; x < kTestScreen; ++x) {
        const uint8_t* p = picture.at(x, kTestScreen / 2);
        if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
        if (bar.firstColumn < 0) {
            bar.firstColumn = x;
            bar.brightness = p[0];
        }
        bar.lastColumn = x;
    }
    return bar;
}

TEST_F(LoadingScreenTest, BarGrowsFromTheLeftAndFadesOverTheLastFifth) {
    struct Case {
        float progress;
        int lastColumn;  // -1: no bar at all
        int brightness;
    };
    // The bar spans -0.8 .. p * 1.6 - 0.8 of the -1 .. 1 range: on 128 pixels, from the
    // column whose centre passes 12.8 to the last whose centre is below (x + 1) * 64.
    const Case cases[] = {
        {0.0f, -1, 0},      // nothing read yet: zero length
        {0.3f, 43, 255},    // stream read, nothing precalculated: x = -0.32
        {0.8f, 94, 255},    // still full white
        {0.9f, 104, 128},   // half brightness
        {0.99999f, -1, 0},  // almost black: 5 - 0.99999 / 0.2 = 0.00005
        {1.0f, -1, 0},      // black
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        gl.ClearColor(0, 0, 0, 0);
        LoadingScreen::drawBar(c.progress);
        const Bar bar = measureBar();
        EXPECT_EQ(bar.lastColumn, c.lastColumn);
        if (c.lastColumn >= 0) {
            EXPECT_EQ(bar.firstColumn, 13);
            EXPECT_NEAR(bar.brightness, c.brightness, 1);
        }
    }
}

TEST_F(LoadingScreenTest, ShowsTheBarThroughoutALoadAndEndsFull) {
    // A show without a loading graph: the loader calls the hook at every step.
    const std::vector<uint8_t> stream = authoring::compileShow(
        "nodes:\n  - {class: Canvas, width: 8, height: 8}\n  - {class: Noise, range: [0, 0]}\n",
        "bar.yaml");
    MainWindow& window = testing::testWindow();
    LoadingScreen screen(window);
    std::vector<float> seen;
    GraphLoader loader(stream, DisplaySettings{}, [&](const GraphLoader& l) {
        screen.show(l);
        seen.push_back(l.loadingProgress());
    });
    loader.load();
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.front(), 0.0f);
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(measureBar().lastColumn, -1) << "at 100 % the bar has faded to black";
}

TEST_F(LoadingScreenTest, AShowsOwnLoadingGraphRunsOverTheProgress) {
    // The screen is cleared to a grey that the loading graph animates from 0 at progress 0 to
    // 250 at progress 1.
    const std::vector<uint8_t> stream = authoring::compileShow(
        "loading:\n"
        "  nodes:\n"
        "    - class: RenderTarget\n"
        "      mode: 0\n"
        "      clearFlags: 3\n"
        "      clearColor: [{keys: [[0, 0], [1, 250]]}, {keys: [[0, 0], [1, 250]]}, 0, 255]\n"
        "nodes:\n"
        "  - {class: Canvas, width: 8, height: 8}\n"
        "  - {class: Canvas, width: 8, height: 8}\n",
        "loading.yaml");
    registerDrawingFamilies();
    LoadingScreen screen(testing::testWindow());
    std::vector<std::pair<float, int>> frames;  // progress, red of the screen
    GraphLoader loader(stream, DisplaySettings{}, [&](const GraphLoader& l) {
        screen.show(l);
        frames.emplace_back(l.loadingProgress(), readPixels(kTestScreen, kTestScreen).at(5, 5)[0]);
    });
    loader.graph().context.attachDrawing(&drawing_);
    loader.load();
    ASSERT_FALSE(frames.empty());
    for (const auto& [progress, red] : frames)
        EXPECT_NEAR(red, progress * 250.0f, 1.0f) << "at progress " << progress;
    EXPECT_EQ(frames.back().second, 250);
}

}  // namespace
}  // namespace qf
