#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gl_api.h"
#include "platform/gl_context.h"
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

// A fake driver: its version and extension strings are the case's, and like real drivers it
// returns an address for any name unless told to lack it.
struct FakeDriver {
    static inline const char* version = nullptr;
    static inline const char* extensions = nullptr;
    static inline const char* lacking = "";
    static const GLubyte* getString(GLenum name) {
        return reinterpret_cast<const GLubyte*>(name == GL_VERSION ? version : extensions);
    }
    static void* lookup(const char* name) {
        static int anything;
        if (std::string(name) == "glGetString") return reinterpret_cast<void*>(&getString);
        return std::string(name) == lacking ? nullptr : &anything;
    }
};

TEST(GlEntryPoints, WhatTheDriverOffersIsReadFromItsStrings) {
    const std::string all =
        "GL_EXT_framebuffer_object GL_EXT_framebuffer_blit GL_EXT_framebuffer_multisample "
        "GL_ARB_vertex_buffer_object";
    struct Case {
        const char* what;
        const char* version;
        std::string extensions;
        const char* lacking;
        std::vector<std::string> missing;
        bool blit;  // whether the optional resolving blit is there
    };
    const Case cases[] = {
        {"everything", "4.5 (Compatibility Profile) Mesa 22.3.6", all, "", {}, true},
        {"no blit extension: optional, left out",
         "2.1 Mesa",
         "GL_EXT_framebuffer_object "
         "GL_ARB_vertex_buffer_object",
         "",
         {},
         false},
        {"no frame-buffer objects",
         "3.0",
         "GL_EXT_framebuffer_blit GL_ARB_vertex_buffer_object",
         "",
         {"glBindRenderbufferEXT"},
         true},
        {"an entry point without an address",
         "2.1",
         all,
         "glBindFramebufferEXT",
         {"glBindFramebufferEXT"},
         true},
        {"too old",
         "1.4.0 Vendor",
         all,
         "",
         {"OpenGL 2.1 (the driver offers 1.4.0 Vendor)"},
         false},
        {"no version at all",
         nullptr,
         all,
         "",
         {"OpenGL 2.1 (the driver offers no version)"},
         false},
    };
    const GlApi saved = gl;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDriver::version = c.version;
        FakeDriver::extensions = c.extensions.c_str();
        FakeDriver::lacking = c.lacking;
        std::vector<std::string> missing = loadGlEntryPoints(FakeDriver::lookup);
        const bool blit = gl.BlitFramebufferEXT != nullptr;
        gl = saved;
        // Only the first of several missing names is compared: the list follows the table.
        if (missing.size() > 1 && c.missing.size() == 1) missing.resize(1);
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(blit, c.blit);
    }
}

// A driver may make a surface it cannot draw (an old llvmpipe left multisampled pictures above
// 2^27 pixels blank): sizes beyond what it says it can do are refused before any loading.
TEST(GlSizeLimits, SizesBeyondTheDriversLimitsAreNamed) {
    const GlSizeLimits llvmpipe{16384, 16384, 16384, 16384};
    struct Case {
        int32_t width, height;
        GlSizeLimits limits;
        std::string expected;  // empty: fits
    };
    const Case cases[] = {
        {16384, 16384, llvmpipe, ""},
        {1024, 768, GlSizeLimits{}, ""},  // a driver that says nothing is taken at its word
        {4097,
         16,
         {8192, 8192, 4096, 8192},
         "the GL driver's textures (the show's off-screen "
         "targets) are at most 4096x4096, smaller than 4097x16"},
        {16,
         3000,
         {4096, 2048, 8192, 8192},
         "the GL driver's viewports are at most 4096x2048, smaller than 16x3000"},
        {8000,
         8000,
         {16384, 16384, 16384, 4096},
         "the GL driver's render buffers (the show's "
         "off-screen targets) are at most 4096x4096, "
         "smaller than 8000x8000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sizeBeyondGlLimits(c.width, c.height, c.limits), c.expected)
            << c.width << "x" << c.height;
}

}  // namespace
}  // namespace qf
