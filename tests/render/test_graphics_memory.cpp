// The graphics memory of targets, effects and frame histories counts toward a show's memory
// budget: planned at load for sizes the stream fixes, held when a texture is taken for sizes
// that follow links, and in exact bytes (width x height x samples x bytes per texel, colour and
// depth, the multisampled buffers and the textures they resolve into).

#include <gtest/gtest.h>

#include <string>

#include "core/resource_meter.h"
#include "core/stream_reader.h"
#include "platform/gl_extensions.h"
#include "render/render_operator.h"
#include "support/gl_test.h"

namespace qf {
namespace {

using testing::GlTest;
using testing::loadShowSource;

// The budget for as long as it lives, then the default again.
struct MemoryBudget {
    int64_t saved = ResourceLimits::defaults().memoryBytes;
    explicit MemoryBudget(int64_t bytes) { ResourceLimits::defaults().memoryBytes = bytes; }
    ~MemoryBudget() { ResourceLimits::defaults().memoryBytes = saved; }
};

std::string target(int width, int height, int samples) {
    return "{class: RenderTarget, mode: 1, width: " + std::to_string(width) +
           ", height: " + std::to_string(height) + ", samples: " + std::to_string(samples) +
           ", clearFlags: 3}";
}

// A show drawing `picture` (a render node of render nodes) through a layer.
std::string drawn(const std::string& picture) {
    return "nodes:\n  - {class: Layer2D, name: top, children: [" + picture + "]}\n";
}

std::string merged(const std::string& into) {
    return "{class: RenderMerge, children: [" + into +
           ", {class: SceneToRender, children: [{class: Camera}]}]}";
}

using GraphicsMemoryTest = GlTest;

TEST_F(GraphicsMemoryTest, TargetsEffectsAndHistoriesCountTheirExactBytes) {
    const int64_t px = 300 * 200;
    // The samples llvmpipe gives a buffer asking for 2 (it has 4 only).
    settleMultisampleTargetSupport();
    const int64_t twoGiven = multisampleSamplesGiven(2);
    EXPECT_EQ(twoGiven, 4);
    struct Case {
        const char* what;
        std::string source;
        int64_t bytes;
    } cases[] = {
        // Colour (RGBA8) and depth (24 bits in 32) textures; with samples, the multisampled
        // buffers beside them.
        {"a target", drawn(merged(target(300, 200, 0))), px * 8},
        {"a target of 4 samples", drawn(merged(target(300, 200, 4))), px * 8 * 5},
        {"a target of 2 samples", drawn(merged(target(300, 200, 2))), px * 8 * (1 + twoGiven)},
        // Effects' outputs have no depth; the blur holds its horizontal pass besides.
        {"an edge filter",
         drawn("{class: fxDetectEdgesSobel, children: [" + merged(target(300, 200, 0)) + "]}"),
         px * 8 + px * 4},
        {"a blur", drawn("{class: fxPS2Blur, children: [" + merged(target(300, 200, 0)) + "]}"),
         px * 8 + 2 * px * 4},
        {"a resize",
         drawn("{class: fxResize, width: 64, height: 32, children: [" +
               merged(target(300, 200, 0)) + "]}"),
         px * 8 + 64 * 32 * 4},
        {"a history of 3 frames",
         drawn("{class: RenderTextureFIFO, length: 3, children: [" + merged(target(300, 200, 0)) +
               "]}"),
         px * 8 + 3 * px * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The stream fixes every size: the load refuses a byte less.
            const MemoryBudget budget(c.bytes - 1);
            try {
                loadShowSource(c.source);
                ADD_FAILURE() << "loaded within " << c.bytes - 1 << " bytes";
            } catch (const BudgetError& e) {
                EXPECT_NE(e.reason().find("past the memory budget"), std::string::npos) << e.what();
            }
        }
        const MemoryBudget budget(c.bytes);
        auto show = loadShowSource(c.source);
        asRender(show.node("top"))->draw();
        show.drawing->target.set(nullptr);
        EXPECT_EQ(show.graph->meter.heldBytes(), c.bytes) << "as drawn";
    }
}

TEST_F(GraphicsMemoryTest, ATargetWhoseSizeFollowsALinkIsCountedWhenItIsMade) {
    const std::string source =
        "nodes:\n"
        "  - {class: FloatOperator, name: side, value: 1024}\n"
        "  - {class: Layer2D, name: top, children: [{class: RenderMerge, children: ["
        "{class: RenderTarget, mode: 1, width: {link: side}, height: {link: side}, samples: 4},"
        " {class: SceneToRender, children: [{class: Camera}]}]}]}\n";
    const MemoryBudget budget(int64_t{32} << 20);  // 40 MiB are asked for
    auto show = loadShowSource(source);
    EXPECT_EQ(show.graph->meter.heldBytes(), 0);
    try {
        asRender(show.node("top"))->draw();
        ADD_FAILURE() << "drew a target past the budget";
    } catch (const BudgetError& e) {
        EXPECT_NE(e.reason().find("item 4 (RenderTarget) needs 40 MiB for its result"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(show.drawing->textures.textureCount(), 0) << "nothing made past the budget";
    show.drawing->target.set(nullptr);
}

}  // namespace
}  // namespace qf
