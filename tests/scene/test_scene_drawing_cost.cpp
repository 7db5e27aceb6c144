// What a scene's draws count toward the frame's drawing budget: a draw, its vertices, and the
// pixels its mesh's box covers on the screen, found through the matrices GL draws it with.

#include <gtest/gtest.h>

#include <string>

#include "core/resource_meter.h"
#include "render/render_operator.h"
#include "support/gl_test.h"

namespace qf {
namespace {

using SceneDrawingCostTest = testing::GlTest;

// A plane of side `side` at depth z before a camera at 5 that sees 5 units across at the
// origin (a 45 degree opening on the square test screen), nothing cleared.
std::string planeShow(double side, double z) {
    return "nodes:\n  - {class: SceneToRender, name: top, children: [{class: Camera, aspect: 1,"
           " children: [{class: SceneTransform, translation: [0, 0, " +
           std::to_string(z) +
           "], children: [{class: MeshToScene, children: [{class: Plane, size: [" +
           std::to_string(side) + ", " + std::to_string(side) + "]}]}]}]}]}\n";
}

int64_t drawingOfOneFrame(const std::string& source) {
    auto show = testing::loadShowSource(source);
    show.graph->context.setTime(1.0f);
    asRender(show.node("top"))->draw();
    return show.graph->meter.frameDrawingSpent();
}

TEST_F(SceneDrawingCostTest, AMeshCountsTheScreenAreaOfItsBox) {
    const int64_t screen = int64_t{testing::kTestScreen} * testing::kTestScreen;
    // A draw of four vertices, and what the plane covers.
    const int64_t quad = DrawingCost::kPerDraw + 4 * DrawingCost::kPerVertex;
    const int64_t speck = drawingOfOneFrame(planeShow(0.001, 0));
    EXPECT_GE(speck, quad);
    struct Case {
        const char* what;
        double side, z;
        int64_t pixels;
    } cases[] = {
        {"half the view across", 2.5, 0, screen / 4},
        {"the whole view", 5, 0, screen},
        {"larger than the view", 50, 0, screen},
        {"twice as far, half as wide", 2.5, -5, screen / 16},
        {"straddling the eye", 2.5, 5, screen},
    };
    for (const Case& c : cases) {
        const int64_t pixels = drawingOfOneFrame(planeShow(c.side, c.z)) - speck;
        EXPECT_NEAR(static_cast<double>(pixels), static_cast<double>(c.pixels), 0.02 * screen)
            << c.what;
    }
}

}  // namespace
}  // namespace qf
