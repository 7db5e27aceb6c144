/*
 * Builds shader programs from arrays of source strings on a test GL context and judges them by a
 * drawn pixel, the failure count and the error text. Both tests go through drawWith, which sets
 * level to 0.5, fills the target and reads one pixel back, so a program has to be built first. The
 * failure count is static, shared between programs, so the first test compares it with an earlier
 * reading.
 */
#include <gtest/gtest.h>

#include "render/render_operator.h"
#include "render/shader_program.h"
#include "support/gl_test.h"

namespace qf {
namespace {

using ShaderProgramTest = testing::GlTest;

// Draws a full-screen quad with the program and returns the centre pixel.
std::array<int, 4> drawWith(const ShaderProgram& program) {
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    program.use();
    program.setUniformFloat("level", 0.5f);
    drawFullTargetQuad();
    gl.UseProgram(0);
    const auto picture = testing::readPixels(testing::kTestScreen, testing::kTestScreen);
    const uint8_t* p = picture.at(64, 64);
    return {p[0], p[1], p[2], p[3]};
}

TEST_F(ShaderProgramTest, ArraySourcesJoinWithoutSeparators) {
    // "uniform float level;" directly followed by the next declaration on the same line.
    const char* const pieces[] = {"uniform float level;", "const float k = 2.0;",
                                  "void main(){gl_FragColor = vec4(level * k, level, 0.0, 1.0);}"};
    const char* const whole[] = {
        "uniform float level;\nconst float k = 2.0;\n"
        "void main(){gl_FragColor = vec4(level * k, level, 0.0, 1.0);}\n"};
    const int failuresBefore = ShaderProgram::reportedFailures();
    ShaderProgram a, b;
    a.build({}, pieces, {}, "Test");
    b.build({}, whole, {}, "Test");
    // With level 0.5 and k 2, red is 1.0 and reads as 255; green is 0.5, or 127.5 of 255, and
    // reads as 128.
    EXPECT_EQ(drawWith(a), (std::array<int, 4>{255, 128, 0, 255}));
    EXPECT_EQ(drawWith(a), drawWith(b));
    EXPECT_EQ(ShaderProgram::reportedFailures(), failuresBefore);
}

TEST_F(ShaderProgramTest, CompileFailuresAreReportedWithTheOwnerAndUsedAnyway) {
    const char* const broken[] = {"void main(){ gl_FragColor = vec4(oops); }"};
    ShaderProgram program;
    ::testing::internal::CaptureStderr();
    // The build has to run while stderr is captured, since the report is written during it.
    program.build({}, broken, {}, "ChannelMixer");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ChannelMixer"), std::string::npos) << err;
    EXPECT_NE(err.find("fragment shader does not compile"), std::string::npos) << err;
    EXPECT_NE(err.find("oops"), std::string::npos) << "the info log: " << err;
    EXPECT_GE(ShaderProgram::reportedFailures(), 1);
    EXPECT_TRUE(program.built());
    drawWith(program);  // nothing checks the outcome, and nothing breaks
}

}  // namespace
}  // namespace qf
