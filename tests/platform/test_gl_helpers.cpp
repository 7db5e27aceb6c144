/*
 * Checks halveRgba8 against small hand-worked images, then uses it as the reference for
 * gluBuild2DMipmaps. The second test uploads an image, reads each mipmap level back from GL and
 * compares it with the same image halved step by step on the CPU. A wrong rounding rule shared by
 * both would therefore be caught only by the first test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gl_api.h"
#include "platform/gl_helpers.h"
#include "support/gl_test.h"

namespace qf {
namespace {

using Pixels = std::vector<uint8_t>;

// Makes one opaque RGBA texel per value, so the averages can be worked out from single numbers.
Pixels grey(std::initializer_list<uint8_t> values) {
    Pixels out;
    for (uint8_t v : values) out.insert(out.end(), {v, v, v, 255});
    return out;
}

TEST(HalveRgba8, AveragesBlocksAndRepeatsEdges) {
    struct Case {
        const char* what;
        int32_t width, height;
        Pixels pixels, expected;
    };
    // Halves round up: (0 + 1 + 1 + 0) / 4 = 0.5 gives 1, and (200 + 255) / 2 = 227.5 gives 228.
    const Case cases[] = {
        {"rounds half up", 2, 2, grey({0, 1, 1, 0}), grey({1})},
        {"rounds down below half", 2, 2, grey({0, 0, 1, 0}), grey({0})},
        {"a row halves along it", 4, 1, grey({10, 20, 200, 255}), grey({15, 228})},
        {"a column halves along it", 1, 2, grey({0, 255}), grey({128})},
        {"an odd side drops its last texels", 3, 3, grey({0, 4, 99, 8, 12, 99, 99, 99, 99}),
         grey({6})},
        {"one texel stays", 1, 1, grey({77}), grey({77})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(halveRgba8(c.pixels.data(), c.width, c.height), c.expected) << c.what;
    }
    // Channels are averaged apart.
    const Pixels colours = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255};
    // Each channel holds one 255 among four texels: 63.75 rounds to 64.
    EXPECT_EQ(halveRgba8(colours.data(), 2, 2), (Pixels{64, 64, 64, 64}));
}

class Build2DMipmaps : public testing::GlTest {};

TEST_F(Build2DMipmaps, UploadsEveryLevelDownToOneTexel) {
    constexpr int32_t kWidth = 8, kHeight = 2;
    Pixels image(kWidth * kHeight * 4);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 37);
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                                image.data()),
              0);
    Pixels expected = image;
    int32_t width = kWidth, height = kHeight;
    // 8x2 shrinks to 4x1, 2x1 and 1x1; a side that has reached 1 stays there.
    for (GLint level = 1; level <= 3; ++level) {
        expected = halveRgba8(expected.data(), width, height);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        GLint w = 0, h = 0;
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        gl.GetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        EXPECT_EQ(w, width) << "level " << level;
        EXPECT_EQ(h, height) << "level " << level;
        Pixels read(size_t(width) * size_t(height) * 4);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.GetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        EXPECT_EQ(read, expected) << "level " << level;
    }
    // Puts back GL's default, as pack alignment is context state that outlasts this test.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.DeleteTextures(1, &texture);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace qf
