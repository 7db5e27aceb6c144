// The show the program carries, drawn at the display settings a viewer can choose: Quality is
// the internal resolution of its pictures, the screen sets their size, and the picture keeps
// its layout whatever either says.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/embedded_stream.h"
#include "core/graph_loader.h"
#include "playback/frame_loop.h"
#include "render/drawing_context.h"
#include "render/render_operator.h"
#include "support/gl_test.h"

namespace qf {
namespace {

struct Drawn {
    std::set<std::pair<int32_t, int32_t>> textureSizes;
    // Mean luminance of an 8 x 6 grid of blocks over the picture: its layout.
    std::vector<double> blocks;
};

Drawn drawShowcase(int32_t quality, int32_t width, int32_t height, float t) {
    DisplaySettings settings;
    settings.quality = quality;
    settings.width = width;
    settings.height = height;
    settings.samples = 2;
    settings.msLinear = true;
    DrawingContext drawing;
    GraphLoader loader(embeddedStream(), settings);
    loader.graph().context.attachDrawing(&drawing);
    loader.load();
    const auto graph = loader.release();
    prepareFrameState();
    drawShowFrame(*graph, t);
    const testing::Picture picture = testing::readPixels(width, height);

    Drawn drawn;
    for (int32_t i = 0; i < drawing.textures.textureCount(); ++i) {
        const RenderTexture& texture = drawing.textures.texture(i);
        drawn.textureSizes.insert({texture.width(), texture.height()});
    }
    for (int by = 0; by < 6; ++by) {
        for (int bx = 0; bx < 8; ++bx) {
            double sum = 0;
            int n = 0;
            for (int y = by * height / 6; y < (by + 1) * height / 6; ++y)
                for (int x = bx * width / 8; x < (bx + 1) * width / 8; ++x, ++n) {
                    const uint8_t* p = picture.at(x, y);
                    sum += 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
                }
            drawn.blocks.push_back(sum / n);
        }
    }
    return drawn;
}

double layoutDifference(const Drawn& a, const Drawn& b) {
    double worst = 0;
    for (size_t i = 0; i < a.blocks.size(); ++i)
        worst = std::max(worst, std::fabs(a.blocks[i] - b.blocks[i]));
    return worst;
}

using ShowcaseTest = testing::GlTest;

TEST_F(ShowcaseTest, QualityAndScreenSizeSetTheTargetsAndKeepTheLayout) {
    // The torus at 12 s: a scene through depth of field with a glow.
    const float t = 12.0f;
    const Drawn poor = drawShowcase(0, 128, 96, t);
    const Drawn ultra = drawShowcase(4, 128, 96, t);
    const Drawn smallUltra = drawShowcase(4, 64, 48, t);

    // Poor draws at a quarter of the screen's width, Ultra at all of it; the blur and glow
    // copies are a quarter as wide again.
    EXPECT_TRUE(poor.textureSizes.count({32, 24})) << "the shot at Poor";
    EXPECT_TRUE(poor.textureSizes.count({8, 6})) << "its small copy";
    EXPECT_FALSE(poor.textureSizes.count({128, 96}));
    EXPECT_TRUE(ultra.textureSizes.count({128, 96})) << "the shot at Ultra";
    EXPECT_TRUE(ultra.textureSizes.count({32, 24})) << "its small copy";
    EXPECT_TRUE(smallUltra.textureSizes.count({64, 48})) << "the shot follows the screen";

    // The same picture, only sharper or smaller: something is on screen, and it is where it
    // was.
    double brightest = 0;
    for (double b : ultra.blocks) brightest = std::max(brightest, b);
    EXPECT_GT(brightest, 60.0);
    EXPECT_LT(layoutDifference(poor, ultra), 40.0);
    EXPECT_LT(layoutDifference(smallUltra, ultra), 30.0);
}

// The picture of the show's depth of field, which reads the shot's depth.
std::vector<uint8_t> focusedShot(const Graph& graph) {
    for (Operator* op : graph.items)
        if (op && op->getType() == type_id::DepthOfField)
            return testing::readTexture(asRender(op)->texture()).rgba;
    ADD_FAILURE() << "no depth of field";
    return {};
}

// What play --watch does at every save: the show read again into the playing show's drawing
// context and swapped in between frames. The old show's textures go back when it goes and the
// pool deletes them a few frames later, so after each reload the pool, every GL texture the
// shows made and the picture are as after the first load: the new shot's target gets a
// texture with depth again, not one of the old show's effects' textures of its size.
TEST_F(ShowcaseTest, ReloadsLeaveTexturesAndPictureAsAtTheFirstLoad) {
    // The player's defaults: the shot is drawn at 512 x 384 with depth, the blurs' copies are
    // a quarter as wide.
    DisplaySettings settings;
    settings.quality = 2;
    settings.width = 1024;
    settings.height = 768;
    settings.samples = 2;
    settings.msLinear = true;
    DrawingContext drawing;
    auto load = [&] {
        GraphLoader loader(embeddedStream(), settings);
        loader.graph().context.attachDrawing(&drawing);
        loader.load();
        return loader.release();
    };
    auto alive = [] {
        int32_t textures = 0;
        for (GLuint name = 1; name < 8192; ++name) textures += gl.IsTexture(name) ? 1 : 0;
        return textures;
    };
    prepareFrameState();
    std::unique_ptr<Graph> graph = load();
    struct Held {
        int32_t textures;
        int64_t bytes;
        int32_t alive;
        std::vector<uint8_t> picture;  // the depth of field's
    };
    std::vector<Held> afterReload;  // [0]: the show as first loaded
    for (int reload = 0; reload <= 12; ++reload) {
        if (reload > 0) graph = load();  // the old show goes once the new one is loaded
        for (int frame = 0; frame < RenderTexturePool::kIdleFrames; ++frame)
            drawShowFrame(*graph, 12.0f + 0.1f * static_cast<float>(frame));
        afterReload.push_back({drawing.textures.textureCount(), drawing.textures.bytes(), alive(),
                               focusedShot(*graph)});
    }
    ASSERT_GT(afterReload.front().textures, 0);
    for (size_t i = 1; i < afterReload.size(); ++i) {
        SCOPED_TRACE("reload " + std::to_string(i));
        EXPECT_EQ(afterReload[i].textures, afterReload.front().textures);
        EXPECT_EQ(afterReload[i].bytes, afterReload.front().bytes);
        EXPECT_EQ(afterReload[i].alive, afterReload.front().alive);
        EXPECT_TRUE(afterReload[i].picture == afterReload.front().picture);
    }
    graph.reset();
}

}  // namespace
}  // namespace qf
