// Priming draws a twin of the show once at every change of its clips, with the rasterizer
// discarding: the moments it picks, and that the show it primed draws exactly the pictures an
// unprimed one draws, from the same GL state and a pool that holds nothing of the twin's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/embedded_stream.h"
#include "core/graph_loader.h"
#include "platform/gl_api.h"
#include "playback/frame_loop.h"
#include "playback/show_primer.h"
#include "playback/show_session.h"
#include "render/read_back.h"
#include "show_source.h"

namespace qf {
namespace {

TEST(ShowPrimer, DrawsEachSetOfClipsOnceAtTheFirstMomentItIsOnScreen) {
    struct Case {
        std::string timeline;
        std::string length;
        std::vector<float> moments;
    };
    const Case cases[] = {
        // A set that comes back (a at 16) is drawn once; the gap with no clip is not drawn.
        {"  - - {node: a, start: 0, end: 8}\n"
         "    - {node: b, start: 8, end: 16}\n"
         "    - {node: a, start: 16, end: 24}\n"
         "  - - {node: c, start: 4, end: 12}\n",
         "30",
         {0.0f, 4.0f, 8.0f, 12.0f}},
        // Nothing at 0: the first set starts later; changes past the length are not drawn.
        {"  - - {node: b, start: 2.5, end: 6}\n"
         "  - - {node: c, start: 3, end: 20}\n",
         "10",
         {2.5f, 3.0f, 6.0f}},
        {"  - - {node: a, start: 0, end: 100}\n", "50", {0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeline);
        const std::vector<uint8_t> stream = authoring::compileShow(
            "nodes:\n"
            "  - {class: FloatOperator, name: a}\n"
            "  - {class: FloatOperator, name: b}\n"
            "  - {class: FloatOperator, name: c}\n"
            "length: " +
                c.length + "\ntimeline:\n" + c.timeline,
            "moments.yaml");
        GraphLoader loader(stream, DisplaySettings{});
        loader.readStream();
        EXPECT_EQ(clipChangeMoments(loader.graph()), c.moments);
    }
}

// The embedded show at a small size, every part of it: frames in order at moments of each
// part, read back from the window.
std::vector<Picture> drawTheShow(bool prime, double& primeMs) {
    SessionOptions options;
    options.stream = embeddedStream();
    options.settings.width = 64;
    options.settings.height = 48;
    options.prime = prime;
    ShowSession session(options);
    session.open();
    primeMs = session.timings().primeMs;
    // What priming leaves: the rasterizer drawing, nothing lent, no texture of the twin's.
    EXPECT_FALSE(gl.IsEnabled(GL_RASTERIZER_DISCARD));
    EXPECT_TRUE(session.drawing().lenders.empty());
    for (int32_t i = 0; i < session.drawing().textures.textureCount(); ++i)
        EXPECT_TRUE(session.drawing().textures.texture(i).isHeld()) << "texture " << i;

    std::vector<Picture> frames;
    prepareFrameState();
    for (double t : {0.0, 1.0, 5.0, 8.0, 12.0, 20.0, 33.0, 50.0, 66.0, 70.0, 81.0, 100.0, 115.0,
                     130.0, 150.0, 158.0}) {
        drawShowFrameAt(session.graph(), nullptr, t);
        session.window().present();
        frames.push_back(readFramebuffer(64, 48));
    }
    return frames;
}

TEST(ShowPrimer, APrimedShowDrawsWhatAnUnprimedOneDraws) {
    double unprimedMs = 0, primedMs = 0;
    const std::vector<Picture> plain = drawTheShow(false, unprimedMs);
    const std::vector<Picture> primed = drawTheShow(true, primedMs);
    EXPECT_EQ(unprimedMs, 0.0);
    EXPECT_GT(primedMs, 0.0) << "llvmpipe discards: the show was primed";
    ASSERT_EQ(plain.size(), primed.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_TRUE(plain[i].rgba == primed[i].rgba) << "frame " << i;
}

}  // namespace
}  // namespace qf
