// Per-pixel tangent-space lighting: pictures with and without parallax, the uniforms it sets,
// the vertex-colour tint, and the context and GL state it leaves.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scene/scene_normal_mapper.h"
#include "scene_test_support.h"

namespace qf {
namespace {

using testing::cameraShow;
using testing::drawShowScene;
using testing::GlTest;
using testing::ImageTexture;
using testing::loadShowSource;
using testing::pixel;
using testing::ProbeScene;

// A checker of 8-texel cells.
ImageTexture checkerBase() {
    // Cells alternate with the parity of the two cell indices: texel (0, 0) gives 0 + 0 and is
    // light, (240, 200, 140), while texel (8, 0) gives 1 + 0 and is dark, (60, 80, 160).
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            const uint8_t texel[4] = {static_cast<uint8_t>(light ? 240 : 60),
                                      static_cast<uint8_t>(light ? 200 : 80),
                                      static_cast<uint8_t>(light ? 140 : 160), 255};
            rgba.insert(rgba.end(), texel, texel + 4);
        }
    }
    return ImageTexture(64, 64, std::move(rgba));
}

// Round bumps: the normal encoded as n * 0.5 + 0.5, the height in alpha.
ImageTexture bumpyNormalMap(int width, int height) {
    std::vector<uint8_t> rgba;
    // One sine period is 16 texels. The sides used here, 64 and 32, are whole multiples of that,
    // so the bumps meet without a seam when the map repeats.
    const double k = 2.0 * std::numbers::pi / 16.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double h = 0.5 + 0.5 * std::sin(k * x) * std::sin(k * y);
            // The slopes are the partial derivatives of h, made four times steeper. At (4, 4), a
            // peak, both are 0 and the normal points straight out. At (0, 4) dx is about 0.785, so
            // the normal is about (-0.62, 0, 0.79).
            const double dx = 0.5 * k * std::cos(k * x) * std::sin(k * y) * 4.0;
            const double dy = 0.5 * k * std::sin(k * x) * std::cos(k * y) * 4.0;
            const double l = std::sqrt(dx * dx + dy * dy + 1.0);
            const double n[3] = {-dx / l, -dy / l, 1.0 / l};
            // Maps -1..1 to 0..255 with rounding: the normal (-0.62, 0, 0.79) at (0, 4) is stored
            // as 49, 128, 228. The loop pushes three bytes and the height after it the fourth, so
            // this order is what makes the pixels RGBA.
            for (double c : n)
                rgba.push_back(static_cast<uint8_t>(std::lround((c * 0.5 + 0.5) * 255)));
            rgba.push_back(static_cast<uint8_t>(std::lround(h * 255)));
        }
    }
    return ImageTexture(width, height, std::move(rgba));
}

// A tilted plane with tangents, lit from the upper right, under a normal mapper named "mapper".
std::string litPlane(const std::string& parallax, const std::string& colourIntensity = "0") {
    return cameraShow(
        "          - class: SceneAdd\n"
        "            children:\n"
        "              - class: SceneTransform\n"
        "                translation: [2, 2, 3]\n"
        "                scale: [1, 1, 1]\n"
        "                children:\n"
        "                  - {class: PointLight, ambient: \"#202020ff\", diffuse: \"#ffffffff\","
        " specular: \"#ffffffff\", intensity: [1, 1, 1], attenuation: [1, 0, 0], enabled: 1}\n"
        "              - class: Material\n"
        "                ambient: \"#404040ff\"\n"
        "                diffuse: \"#ffffffff\"\n"
        "                specular: \"#808080ff\"\n"
        "                shininess: 20\n"
        "                blendSrcRgb: 0\n"
        "                blendSrcAlpha: 0\n"
        "                blendDstRgb: 0\n"
        "                blendDstAlpha: 0\n"
        "                children:\n"
        "                  - class: SceneNormalMapper\n"
        "                    name: mapper\n"
        "                    parallaxScale: " +
        parallax +
        "\n"
        "                    vertexColorIntensity: " +
        colourIntensity +
        "\n"
        "                    children:\n"
        "                      - class: SceneTransform\n"
        "                        rotation: [0.9, 3.1416, 0]\n"
        "                        scale: [1, 1, 1]\n"
        "                        children:\n"
        "                          - class: MeshToScene\n"
        "                            children:\n"
        "                              - class: MeshCalcTBNSpace\n"
        "                                children:\n"
        "                                  - {class: Plane, segments: [2, 2], size: [3.5, 3.5]}\n");
}

using SceneNormalMapperTest = GlTest;

// Draws the same lit plane twice, with only the parallax scale changed, and compares each picture
// with its own golden and the two with each other.
TEST_F(SceneNormalMapperTest, BumpsWithAndWithoutParallax) {
    ImageTexture base = checkerBase();
    ImageTexture normals = bumpyNormalMap(64, 32);
    struct Case {
        const char* parallax;
        const char* golden;
    };
    // Empty until the first round stores its picture; that is also how the loop tells the first
    // round from the second.
    std::vector<uint8_t> flat;
    for (Case c : {Case{"0", "scene_normal_map_flat"}, Case{"0.08", "scene_normal_map_parallax"}}) {
        SCOPED_TRACE(c.golden);
        auto show = loadShowSource(litPlane(c.parallax));
        // The order of connection gives the inputs their meaning: the mesh branch loaded from the
        // YAML is input 0, the base colour becomes input 1 and the normal map input 2.
        show.node("mapper")->connect(&base);
        show.node("mapper")->connect(&normals);
        show.node("mapper")->invalidate();  // loaded with one input, it has no program yet
        // Empties the GL error queue, so that an error left by loading or connecting is not blamed
        // on the draw checked below.
        while (gl.GetError() != GL_NO_ERROR) {
        }
        const auto picture = drawShowScene(show);
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR))
            << "the program draws: no two samplers of different types share a unit";
        // Without a Fog node the shader's fog must not swallow the surface.
        const auto centre = pixel(picture, 64, 64);
        EXPECT_GT(centre[0] + centre[1] + centre[2], 100);
        testing::expectMatchesGolden(picture, c.golden, 2);
        if (flat.empty()) {
            flat = picture.rgba;
        } else {
            // Equal pictures would mean that the parallax scale never reached the shader, even if
            // the goldens had been recorded that way.
            EXPECT_NE(picture.rgba, flat) << "parallax moves the texture";
        }
    }
}

// A coarse torus with smoothed normals and tangents per face, under a flat normal map: lit
// as the smoothed normals say, its shading bends across face edges but never steps there.
TEST_F(SceneNormalMapperTest, AFlatMapOnSmoothedNormalsShadesWithoutFacets) {
    const std::string torus =
        "          - class: SceneAdd\n"
        "            children:\n"
        "              - class: SceneTransform\n"
        "                translation: [3, 2, 4]\n"
        "                children:\n"
        "                  - {class: PointLight, ambient: \"#000000ff\", diffuse: \"#ffffffff\","
        " specular: \"#000000ff\"}\n"
        "              - class: Material\n"
        "                ambient: \"#000000ff\"\n"
        "                diffuse: \"#ffffffff\"\n"
        "                specular: \"#000000ff\"\n"
        "                children:\n"
        "                  - class: SceneNormalMapper\n"
        "                    name: mapper\n"
        "                    children:\n"
        "                      - class: SceneTransform\n"
        "                        rotation: [0, 0, 0.3]\n"
        "                        children:\n"
        "                          - class: MeshToScene\n"
        "                            children:\n"
        "                              - class: MeshCalcTBNSpace\n"
        "                                children:\n"
        "                                  - class: MeshSmoothNormals\n"
        "                                    children:\n"
        "                                      - {class: Torus, segments: [24, 12], radii: [1.3,"
        " 0.6]}\n";
    auto show = loadShowSource(cameraShow(torus));
    ImageTexture base(1, 1, {255, 255, 255, 255});
    ImageTexture flat(1, 1, {128, 128, 255, 255});
    show.node("mapper")->connect(&base);
    show.node("mapper")->connect(&flat);
    show.node("mapper")->invalidate();  // loaded with one input, it has no program yet
    const auto picture = drawShowScene(show);
    const auto grey = [&](int x, int y) {
        const auto p = pixel(picture, x, y);
        return p[0] + p[1] + p[2];
    };
    const int background = grey(0, 0);
    // Bends of the shading along a row, inside the surface only (4 pixels from any edge):
    // across a triangle's diagonal the interpolation bends it a little; a step at each face's
    // edge bends it sharply all over.
    int lit = 0, steps = 0;
    for (int y = 4; y < testing::kTestScreen - 4; ++y) {
        for (int x = 4; x < testing::kTestScreen - 4; ++x) {
            bool inside = true;
            for (int d = -4; d <= 4; ++d)
                inside = inside && grey(x + d, y) != background && grey(x, y + d) != background;
            if (!inside || grey(x, y) < 60) continue;
            ++lit;
            if (std::abs(grey(x - 1, y) - 2 * grey(x, y) + grey(x + 1, y)) > 24) ++steps;
        }
    }
    EXPECT_GT(lit, 2000) << "the torus is lit";
    EXPECT_LT(steps, lit / 50) << "steps in the shading at the faces' edges";
}

TEST_F(SceneNormalMapperTest, VertexColourTintsOnlyWithAPositiveIntensity) {
    // The plane's vertex colour is black: a tint of 1 turns it black, 0 leaves it alone.
    ImageTexture base = checkerBase();
    ImageTexture normals = bumpyNormalMap(64, 32);
    // Parallax stays 0 in both rounds, so the tint is the only thing that differs between them.
    for (const char* intensity : {"0", "1"}) {
        SCOPED_TRACE(intensity);
        auto show = loadShowSource(litPlane("0", intensity));
        show.node("mapper")->connect(&base);
        show.node("mapper")->connect(&normals);
        show.node("mapper")->invalidate();  // loaded with one input, it has no program yet
        const auto centre = pixel(drawShowScene(show), 64, 64);
        if (intensity[0] == '1') {
            // Every colour channel is multiplied down to 0, so the match can be exact whatever the
            // lighting or the checker gives at this pixel. Alpha stays opaque.
            EXPECT_EQ(centre, (std::array<int, 4>{0, 0, 0, 255}));
        } else {
            EXPECT_GT(centre[0] + centre[1] + centre[2], 100);
        }
    }
}

TEST_F(SceneNormalMapperTest, SetsItsUniformsAndFeedsTangentsOnlyOutsideTheSetupPass) {
    struct Case {
        int width, height;  // of the normal map; 0: none
        float parallaxY;
    };
    for (Case c : {Case{512, 256, 0.08f}, Case{0, 0, 0.04f}}) {
        SCOPED_TRACE(c.width);
        SceneNormalMapper mapper;
        attachShow(mapper);
        mapper.parallaxScale().setValue(0.04f);
        struct Seen {
            int32_t pass;
            GLint program;
            bool tangents, unit0;
            float parallax[2];
            GLint numLights, shadowMaps[3];
        };
        std::vector<Seen> seen;
        ProbeScene probe([&](const SceneRenderContext& ctx) {
            Seen s{ctx.pass,    0, ctx.tangentAttributesActive, ctx.textureUnits[0].enabled, {}, -1,
                   {-1, -1, -1}};
            gl.GetIntegerv(GL_CURRENT_PROGRAM, &s.program);
            if (s.program) {
                const auto p = static_cast<GLuint>(s.program);
                gl.GetUniformfv(p, gl.GetUniformLocation(p, "parallaxScale"), s.parallax);
                // Read only where lights past the first are lit.
                const GLint lights = gl.GetUniformLocation(p, "numLights");
                if (lights != -1) gl.GetUniformiv(p, lights, &s.numLights);
                for (int i = 0; i < 3; ++i) {
                    const std::string name = "ShadowMap" + std::to_string(i);
                    const GLint at = gl.GetUniformLocation(p, name.c_str());
                    if (at != -1) gl.GetUniformiv(p, at, &s.shadowMaps[i]);
                }
            }
            seen.push_back(s);
        });
        ImageTexture base(1, 1, {255, 255, 255, 255});
        ImageTexture normals(c.width, c.height,
                             std::vector<uint8_t>(static_cast<size_t>(c.width * c.height * 4)));
        testing::FixedMesh none;  // a render operator without texture stands in below
        mapper.connect(&probe);
        mapper.connect(&base);
        if (c.width) {
            mapper.connect(&normals);
        } else {
            mapper.connect(&none);  // not a render operator: no texture
        }
        SceneRenderContext ctx;
        for (int32_t pass : {kSetupPass, kFinalPass}) {
            ctx.pass = pass;
            gl.PushAttrib(0xFFFFF);
            mapper.draw(ctx);
            gl.PopAttrib();
        }
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].program, 0);
        EXPECT_FALSE(seen[0].tangents);
        EXPECT_NE(seen[1].program, 0);
        EXPECT_TRUE(seen[1].tangents);
        EXPECT_TRUE(seen[1].unit0);
        EXPECT_FLOAT_EQ(seen[1].parallax[0], 0.04f);
        EXPECT_FLOAT_EQ(seen[1].parallax[1], c.parallaxY);
        EXPECT_EQ(seen[1].numLights, -1) << "one light lit: the count is not read";
        // Without shadows the program has no shadow samplers to set.
        EXPECT_EQ(seen[1].shadowMaps[0], -1);
        EXPECT_FALSE(ctx.tangentAttributesActive);
        EXPECT_FALSE(ctx.textureUnits[0].enabled);
        GLint program = -1;
        gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(program, 0);
    }
}

TEST_F(SceneNormalMapperTest, BuildsOneProgramPerLightCountAndShadowingLights) {
    SceneNormalMapper mapper;
    attachShow(mapper);
    auto name = [&](int32_t lights, uint32_t shadows) {
        return mapper.program(lights, shadows).program();
    };
    const GLuint oneLight = name(1, 0);
    ASSERT_NE(oneLight, 0u);
    EXPECT_EQ(name(0, 0), oneLight);  // light 0 is lit even when none is on
    EXPECT_EQ(name(1, 0b110), oneLight) << "shadows of lights that are off";
    EXPECT_EQ(name(5, 0), name(3, 0)) << "lights past the third";
    const GLuint variants[] = {oneLight, name(2, 0), name(3, 0), name(1, 0b1), name(3, 0b100)};
    for (size_t i = 0; i < std::size(variants); ++i) {
        for (size_t j = i + 1; j < std::size(variants); ++j) {
            EXPECT_NE(variants[i], variants[j]) << i << " and " << j;
        }
    }
    // A shadowing light's sampler is live and takes its own unit once drawn.
    const GLuint shadowed = name(3, 0b100);
    EXPECT_EQ(gl.GetUniformLocation(shadowed, "ShadowMap0"), -1);
    EXPECT_NE(gl.GetUniformLocation(shadowed, "ShadowMap2"), -1);
}

}  // namespace
}  // namespace qf
