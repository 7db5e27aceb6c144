// GL errors: each one blamed on the operator drawing when it was raised, whether the driver's
// debug output reports it or the flag is read around every draw; and the values drawing passes
// to GL tested exactly as the driver tests them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/float_operator.h"
#include "platform/gl_accepts.h"
#include "platform/gl_errors.h"
#include "platform/gl_helpers.h"
#include "platform/gl_state.h"
#include "support/gl_test.h"

namespace qf {
namespace {

using GlErrorsTest = testing::GlTest;

// Makes GL refuse a call: an enumerant no capability has.
void raiseInvalidEnum() {
    gl.Enable(0x1234);
}

TEST_F(GlErrorsTest, AnErrorIsBlamedOnTheOperatorDrawingWhenItWasRaised) {
    GlErrorLog& log = glErrorLog();
    ASSERT_FALSE(log.take());
    FloatOperator outer, inner;
    // With the driver's report, and with the flag read around each draw instead.
    for (const bool debugOutput : {true, false}) {
        SCOPED_TRACE(debugOutput ? "debug output" : "flag read around each draw");
        if (!debugOutput) {
            gl.Disable(GL_DEBUG_OUTPUT);
            log.setReadEachDraw(true);
        }
        {
            const GlDrawer drawing(outer);
            {
                const GlDrawer drawingInner(inner);
                raiseInvalidEnum();
            }
            gl.LineWidth(-1.0f);  // a second error: the first is the one kept
        }
        std::optional<GlErrorRecord> error = log.take();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->error, static_cast<GLenum>(GL_INVALID_ENUM));
        EXPECT_EQ(error->drawer, &inner);
        EXPECT_EQ(debugOutput, !error->driverMessage.empty()) << error->driverMessage;
        EXPECT_FALSE(log.take()) << "taken errors are gone";

        // Raised by the outer drawer before the inner one began.
        {
            const GlDrawer drawing(outer);
            gl.LineWidth(-1.0f);
            const GlDrawer drawingInner(inner);
        }
        error = log.take();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->error, static_cast<GLenum>(GL_INVALID_VALUE));
        EXPECT_EQ(error->drawer, &outer);
        EXPECT_NE(describeGlError(*error).find("GL_INVALID_VALUE (0x0501)"), std::string::npos);
    }
    gl.Enable(GL_DEBUG_OUTPUT);
    log.setReadEachDraw(false);
}

// Every value in [0, 0x9000] and the far ends of the int range: the enumerants of GL 4.6 that
// these calls could take all lie below 0x9000.
std::vector<GLint> candidateEnums() {
    std::vector<GLint> values;
    for (GLint v = 0; v <= 0x9000; ++v) values.push_back(v);
    for (GLint v : {-1, -512, std::numeric_limits<GLint>::min(), std::numeric_limits<GLint>::max(),
                    0x10000 + GL_LESS, 0x100000 + GL_REPEAT})
        values.push_back(v);
    return values;
}

// The flag after one call, read and cleared.
bool driverAccepted() {
    const bool accepted = gl.GetError() == GL_NO_ERROR;
    while (gl.GetError() != GL_NO_ERROR) {
    }
    return accepted;
}

TEST_F(GlErrorsTest, EnumerantsAreTestedExactlyAsTheDriverTestsThem) {
    GlStateGuard state;
    ASSERT_TRUE(state.attributes(kAllAttribBits));
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    const std::vector<GLint> values = candidateEnums();
    int mismatches = 0;
    auto expectSame = [&](const char* call, GLint value, bool ours) {
        const bool driver = driverAccepted();
        if (driver == ours) return;
        if (++mismatches <= 20)
            ADD_FAILURE() << call << " with " << value << " (0x" << std::hex << value
                          << "): the driver " << (driver ? "takes" : "refuses") << " it";
    };
    for (const GLint v : values) {
        const auto e = static_cast<GLenum>(v);
        gl.AlphaFunc(e, 0.5f);
        expectSame("glAlphaFunc", v, glAcceptsComparison(v));
        gl.DepthFunc(e);
        expectSame("glDepthFunc", v, glAcceptsComparison(v));
        gl.Fogi(GL_FOG_MODE, v);
        expectSame("glFogi(GL_FOG_MODE)", v, glAcceptsFogMode(v));
        for (const GLenum name :
             {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_MIN_FILTER}) {
            gl.TexParameteri(GL_TEXTURE_2D, name, v);
            expectSame("glTexParameteri", v, glAcceptsTextureParameter(name, v));
        }
        // Each factor in turn, beside factors that both sides take.
        const GLint one = GL_ONE;
        gl.BlendFuncSeparate(e, GL_ONE, GL_ONE, GL_ONE);
        expectSame("glBlendFuncSeparate source colour", v, glAcceptsBlendFactors(v, one, one, one));
        gl.BlendFuncSeparate(GL_ONE, e, GL_ONE, GL_ONE);
        expectSame("glBlendFuncSeparate destination colour", v,
                   glAcceptsBlendFactors(one, v, one, one));
        gl.BlendFuncSeparate(GL_ONE, GL_ONE, e, GL_ONE);
        expectSame("glBlendFuncSeparate source alpha", v, glAcceptsBlendFactors(one, one, v, one));
        gl.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, e);
        expectSame("glBlendFuncSeparate destination alpha", v,
                   glAcceptsBlendFactors(one, one, one, v));
    }
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.DeleteTextures(1, &texture);
    glErrorLog().take();  // the refusals above
}

TEST_F(GlErrorsTest, ValuesAreTestedExactlyAsTheDriverTestsThem) {
    GlStateGuard state;
    ASSERT_TRUE(state.attributes(kAllAttribBits));
    ASSERT_TRUE(state.matrix(GL_PROJECTION));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float v : {-inf, -1.0f, -1e-30f, -0.0f, 0.0f, 1e-30f, 0.5f, 1.0f, 10.0f, 128.0f,
                          128.001f, 1e30f, inf, nan}) {
        SCOPED_TRACE(v);
        gl.LineWidth(v);
        EXPECT_EQ(driverAccepted(), glAcceptsLineWidth(v)) << "glLineWidth";
        gl.Fogf(GL_FOG_DENSITY, v);
        EXPECT_EQ(driverAccepted(), glAcceptsNonNegative(v)) << "glFogf(GL_FOG_DENSITY)";
        for (const GLenum name :
             {GL_CONSTANT_ATTENUATION, GL_LINEAR_ATTENUATION, GL_QUADRATIC_ATTENUATION}) {
            gl.Lightf(GL_LIGHT0, name, v);
            EXPECT_EQ(driverAccepted(), glAcceptsNonNegative(v)) << "glLightf " << name;
        }
        gl.Materialf(GL_FRONT, GL_SHININESS, v);
        EXPECT_EQ(driverAccepted(), glAcceptsShininess(v)) << "glMaterialf(GL_SHININESS)";
    }
    // left, right, bottom, top, near, far
    const double cases[][6] = {
        {-1, 1, -1, 1, 0.1, 100}, {-1, 1, -1, 1, 0, 100},   {-1, 1, -1, 1, -1, 100},
        {-1, 1, -1, 1, 1, 1},     {-1, 1, -1, 1, 10, 1},    {0, 0, -1, 1, 0.1, 100},
        {-1, 1, 2, 2, 0.1, 100},  {-inf, inf, -1, 1, 1, 2}, {nan, 1, -1, 1, 1, 2},
        {-1, 1, -1, 1, nan, 2},   {-1, 1, -1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        gl.Frustum(c[0], c[1], c[2], c[3], c[4], c[5]);
        EXPECT_EQ(driverAccepted(), glAcceptsFrustum(c[0], c[1], c[2], c[3], c[4], c[5]))
            << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << c[4] << " " << c[5];
    }
    glErrorLog().take();
}

}  // namespace
}  // namespace qf
