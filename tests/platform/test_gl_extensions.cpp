#include <gtest/gtest.h>

#include "platform/gl_api.h"
#include "platform/gl_extensions.h"
#include "support/gl_test.h"

namespace qf {
namespace {

TEST(ExtensionListHas, MatchesWholeWordsOnly) {
    struct Case {
        const char* list;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {"GL_ARB_multisample", "GL_ARB_multisample", true},       // the whole string, no space
        {"GL_A GL_ARB_multisample", "GL_ARB_multisample", true},  // last, no trailing space
        {"GL_ARB_multisample GL_B", "GL_ARB_multisample", true},
        {"  GL_ARB_multisample  ", "GL_ARB_multisample", true},
        {"GL_ARB_multisample_extra", "GL_ARB_multisample", false},  // only a prefix
        {"GL_A GL_ARB_multisampleX GL_B", "GL_ARB_multisample", false},
        {"XGL_ARB_multisample", "GL_ARB_multisample", false},
        {"", "GL_ARB_multisample", false},
        {nullptr, "GL_ARB_multisample", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extensionListHas(c.list, c.name), c.expected)
            << (c.list ? c.list : "(null)") << " / " << c.name;
}

TEST(GlEntryPoints, HeadlessContextOffersEveryRequiredOne) {
    testing::testWindow();  // throws if any required entry point were missing
    EXPECT_NE(gl.BindFramebufferEXT, nullptr);
    EXPECT_NE(gl.BlitFramebufferEXT, nullptr);
    EXPECT_TRUE(hasGlExtension("GL_ARB_multisample"));
    GLint units = 0;
    gl.GetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &units);
    EXPECT_GT(units, 0);
}

TEST(GlEntryPoints, MissingRequiredOnesAreNamed) {
    const GlApi saved = gl;
    // A driver that offers everything but the frame-buffer binding.
    const auto missing = loadGlEntryPoints([](const char* name) -> void* {
        static int anything;
        return std::string(name) == "glBindFramebufferEXT" ? nullptr : &anything;
    });
    gl = saved;
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], "glBindFramebufferEXT");
    // Optional ones are not reported.
    const auto none = loadGlEntryPoints([](const char* name) -> void* {
        static int anything;
        return std::string(name) == "glBlitFramebufferEXT" ? nullptr : &anything;
    });
    gl = saved;
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace qf
