// Dust sprites around the viewer: the generated field, wrapping around a moving camera, the
// shock wave's reach, and nothing drawn in the set-up pass.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "scene/scene_dust_particles.h"
#include "scene_test_support.h"

namespace qf {
namespace {

using testing::GlTest;
using testing::loadShowSource;
using testing::pixel;

// Dust under a camera at eye looking down -z, atlas connected by the test to "dust".
std::string dustShow(const std::string& eye, const std::string& extra = "") {
    // Both vectors are spliced in as YAML text. The target is the eye with its last component
    // replaced: "[0, 0, 5]" is cut at its last comma to "[0, 0" and becomes "[0, 0, -1000]", so
    // the view runs straight down -z from any eye. `eye` must therefore be a bracketed list with z
    // last, and `extra` must carry the twelve-column indent of the dust node's own keys.
    return "nodes:\n"
           "  - class: SceneToRender\n"
           "    name: render\n"
           "    children:\n"
           "      - class: Camera\n"
           "        eye: " +
           eye +
           "\n"
           "        target: " +
           eye.substr(0, eye.rfind(',')) + ", -1000]\n" +
           "        fieldOfView: 45\n"
           "        zoom: [1, 1]\n"
           "        aspect: 1\n"
           "        clearFlags: 3\n"
           "        clearColor: \"#102040ff\"\n"
           "        nearPlane: 0.5\n"
           "        farPlane: 100\n"
           "        children:\n"
           "          - class: SceneDustParticles\n"
           "            name: dust\n"
           "            particleCount: 1500\n"
           "            seed: 7\n"
           "            gridSize: 12\n"
           "            sizeRange: [0.1, 0.3]\n"
           "            focusDistance: 3\n"
           "            focusRange: 6\n"
           "            textureCells: [2, 2]\n" +
           extra;
}

// The colour compared with is dustShow's clear colour, #102040ff, in decimal. The match is exact,
// so even a faint sprite edge one step off counts.
int spritePixels(const testing::Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (pixel(p, x, y) != std::array<int, 4>{16, 32, 64, 255}) ++n;
    return n;
}

// Loads, completes and draws a show from scratch, so two calls share no operator and their
// pictures can differ only through their YAML.
testing::Picture drawDust(const std::string& yaml) {
    auto show = loadShowSource(yaml);
    testing::FixedTexture atlas;
    show.node("dust")->connect(&atlas);
    show.node("dust")->invalidate();  // loaded without its atlas, it generated nothing
    return testing::drawShowScene(show);
}

using SceneDustParticlesTest = GlTest;

TEST_F(SceneDustParticlesTest, FieldWrapsAroundAMovingCamera) {
    const auto near = drawDust(dustShow("[0, 0, 5]"));
    testing::expectMatchesGolden(near, "scene_dust_near", 2);
    // Hundreds of units away the camera is still inside the field.
    const auto far = drawDust(dustShow("[230.5, -47.25, -612]"));
    testing::expectMatchesGolden(far, "scene_dust_far", 2);
    // A floor on the coverage: a nearly empty far picture would mean that the field did not follow
    // the camera.
    EXPECT_GT(spritePixels(near), 300);
    EXPECT_GT(spritePixels(far), 300);
    // The field wraps around the camera but is not glued to it, so another eye has to see other
    // sprites.
    EXPECT_NE(near.rgba, far.rgba);
}

TEST_F(SceneDustParticlesTest, ShockPushesOnlyParticlesInsideItsFront) {
    // The reference has no wave keys. The seed is fixed, so a byte that differs below comes from
    // the wave alone.
    const auto still = drawDust(dustShow("[0, 0, 5]"));
    struct Case {
        const char* wave;
        bool moves;
    };
    // The first key of each string has no indent because the loop prepends its twelve spaces; the
    // later keys bring their own. The cases are a distant front of zero intensity, a strong one
    // still at distance 0, and the same strong one at 6.
    const Case cases[] = {
        {"waveCenterDist: 20\n            waveThickness: 4\n            waveIntensity: 0\n", false},
        // The front has not reached any particle yet.
        {"waveCenterDist: 0\n            waveThickness: 4\n            waveIntensity: 3\n", false},
        {"waveCenterDist: 6\n            waveThickness: 4\n            waveIntensity: 3\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        const auto picture = drawDust(dustShow("[0, 0, 5]", std::string("            ") + c.wave));
        EXPECT_EQ(picture.rgba != still.rgba, c.moves);
    }
}

TEST_F(SceneDustParticlesTest, SetupPassDrawsNothing) {
    SceneDustParticles dust;
    attachShow(dust);
    dust.particleCount().setValue(50);
    dust.gridSize().setValue(4);
    dust.sizeRange().setComponents({1, 1});
    dust.textureCells().setComponents({1, 1});
    testing::FixedTexture atlas;
    dust.connect(&atlas);
    // Has to follow the connect, since without an atlas no field is generated.
    dust.process();
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    SceneRenderContext ctx;
    ctx.pass = kSetupPass;
    dust.draw(ctx);
    EXPECT_EQ(spritePixels(testing::readPixels(testing::kTestScreen, testing::kTestScreen)),
              testing::kTestScreen * testing::kTestScreen)
        << "every pixel still the clear colour";
}

TEST_F(SceneDustParticlesTest, GeneratesTheSameFieldFromTheSameParameters) {
    struct Case {
        int32_t count;
        int32_t rows;
        size_t expected;
    };
    // A negative count gives an empty field, 2^30 is cut to kMaxDustParticles, and row counts of
    // zero or below still give all 20 particles.
    for (Case c : {Case{200, 4, 200}, Case{0, 4, 0}, Case{-3, 4, 0},
                   Case{1 << 30, 4, kMaxDustParticles}, Case{20, INT32_MIN, 20}, Case{20, 0, 20}}) {
        SCOPED_TRACE(c.count);
        SceneDustParticles dust;
        attachShow(dust);
        dust.particleCount().setValue(c.count);
        dust.seed().setValue(12345);
        dust.gridSize().setValue(10);
        dust.sizeRange().setComponents({0.5f, 1.5f});
        dust.textureCells().setComponents({c.rows, 2});
        testing::FixedTexture atlas;
        dust.connect(&atlas);
        dust.process();
        // A copy, not a reference, so that the second process() cannot change what it is compared
        // with.
        const auto first = dust.particles();
        ASSERT_EQ(first.size(), c.expected);
        dust.invalidate();
        dust.process();
        ASSERT_EQ(dust.particles().size(), first.size());
        for (size_t i = 0; i < first.size(); ++i) {
            const auto& a = first[i];
            const auto& b = dust.particles()[i];
            EXPECT_EQ(a.position.x, b.position.x);
            EXPECT_EQ(a.position.z, b.position.z);
            EXPECT_EQ(a.cell, b.cell);
            // Generated in [-1.5, 0.5] grid sizes; the shader wraps them.
            EXPECT_GE(a.position.y, -15.0f);
            // With a grid size of 10 the range is -1.5 * 10 = -15 to 0.5 * 10 = 5.
            EXPECT_LE(a.position.y, 5.0f);
            EXPECT_EQ(a.halfSize, a.size * 0.5f);
            // Four rows allow cells from -3 to 3. Without a positive row count the bound means
            // nothing, and INT32_MIN - 1 would overflow.
            if (c.rows > 0) {
                EXPECT_LE(std::abs(a.cell), c.rows - 1);
            }
        }
    }
}

}  // namespace
}  // namespace qf
