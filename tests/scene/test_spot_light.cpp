// The spot light: its cone, and the shadow it casts through the shadow pass onto normal-mapped
// surfaces.

#include <gtest/gtest.h>

#include "scene/spot_light.h"
#include "scene_test_support.h"

namespace qf {
namespace {

using testing::GlTest;
using testing::loadShowSource;
using testing::pixel;

// A floor facing the camera, a small cube floating in front of it, and a spot light behind the
// camera's right shoulder shining on both. The floor is normal-mapped (flat normals, grey base)
// so it can receive the shadow; the cube is drawn into the shadow map like everything else.
std::string floorAndCube(int shadow, float cutoff) {
    const std::string light =
        "                  - class: SpotLight\n"
        "                    name: spot\n"
        "                    ambient: \"#000000ff\"\n"
        "                    diffuse: \"#ffffffff\"\n"
        "                    intensity: [1, 1, 1]\n"
        "                    attenuation: [1, 0, 0]\n"
        "                    enabled: 1\n"
        "                    direction: [-0.25, 0, -1]\n"
        "                    cutoff: " +
        std::to_string(cutoff) +
        "\n"
        "                    shadow: " +
        std::to_string(shadow) +
        "\n"
        "                    children:\n"
        "                      - {class: RenderTarget, mode: 1, width: 128, height: 128,"
        " clearFlags: 3}\n";
    return "nodes:\n"
           "  - class: SceneToRender\n"
           "    name: render\n"
           "    children:\n"
           "      - class: Camera\n"
           "        eye: [0, 0, 6]\n"
           "        fieldOfView: 45\n"
           "        zoom: [1, 1]\n"
           "        aspect: 1\n"
           "        clearFlags: 3\n"
           "        clearColor: \"#000000ff\"\n"
           "        nearPlane: 1\n"
           "        farPlane: 100\n"
           "        children:\n"
           "          - class: SceneAdd\n"
           "            children:\n"
           "              - class: SceneTransform\n"
           "                translation: [1.5, 0, 5]\n"
           "                scale: [1, 1, 1]\n"
           "                children:\n" +
           light +
           "              - class: Material\n"
           "                diffuse: \"#ffffffff\"\n"
           "                blendSrcRgb: 0\n"
           "                blendSrcAlpha: 0\n"
           "                blendDstRgb: 0\n"
           "                blendDstAlpha: 0\n"
           "                children:\n"
           "                  - class: SceneNormalMapper\n"
           "                    name: mapper\n"
           "                    children:\n"
           "                      - class: SceneAdd\n"
           "                        children:\n"
           "                          - class: SceneTransform\n"
           "                            rotation: [0, 3.1416, 0]\n"
           "                            scale: [1, 1, 1]\n"
           "                            children:\n"
           "                              - class: MeshToScene\n"
           "                                children:\n"
           "                                  - class: MeshCalcTBNSpace\n"
           "                                    children:\n"
           "                                      - {class: Plane, segments: [2, 2], size: [6, "
           "6]}\n"
           "                          - class: SceneTransform\n"
           "                            translation: [0, 0, 2]\n"
           "                            scale: [1, 1, 1]\n"
           "                            children:\n"
           "                              - class: MeshToScene\n"
           "                                children:\n"
           "                                  - class: MeshCalcTBNSpace\n"
           "                                    children:\n"
           "                                      - {class: Cube, segments: [2, 2, 2],"
           " size: [0.8, 0.8, 0.8]}\n"
           "                      - class: BitmapToRender\n"
           "                        magFilter: 9729\n"
           "                        minFilter: 0\n"
           "                        children:\n"
           "                          - {class: Canvas, width: 4, height: 4, fill: \"#c0c0c0ff\"}\n"
           "                      - class: BitmapToRender\n"
           "                        magFilter: 9729\n"
           "                        minFilter: 0\n"
           "                        children:\n"
           "                          - {class: Canvas, width: 4, height: 4, fill: "
           "\"#8080ff80\"}\n";
}

int brightness(const std::array<int, 4>& p) {
    return p[0] + p[1] + p[2];
}

using SpotLightTest = GlTest;

// Behind the cube, seen from the light, the floor goes dark only when the light casts shadows;
// beside it the floor stays lit either way. Outside a narrow cone nothing is lit at all.
TEST_F(SpotLightTest, CastsAShadowOnNormalMappedSurfacesAndLightsOnlyItsCone) {
    struct Case {
        int shadow;
        float cutoff;
        bool shadowed;  // the floor behind the cube is dark
        bool lit;       // the floor beside it is lit
    } cases[] = {
        {0, 45.0f, false, true},
        {1, 45.0f, true, true},
        {1, 2.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("shadow " + std::to_string(c.shadow) + ", cutoff " + std::to_string(c.cutoff));
        auto show = loadShowSource(floorAndCube(c.shadow, c.cutoff));
        const auto picture = testing::drawShowScene(show);
        if (c.shadowed) testing::expectMatchesGolden(picture, "scene_spot_shadow", 2);
        // The light sits 1.5 to the right at z = 5 and the cube at the centre, z = 2: its
        // shadow lands left of the centre on the floor, at x = -1 or so.
        const int behind = brightness(pixel(picture, 40, 64));
        const int beside = brightness(pixel(picture, 40, 100));
        EXPECT_EQ(behind < 60, c.shadowed || !c.lit) << behind;
        EXPECT_EQ(beside > 120, c.lit) << beside;
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

}  // namespace
}  // namespace qf
