#pragma once

// Support for tests that draw: one headless context for the whole test binary, a fixture that
// gives every test a clean GL state, show sources compiled on the fly (each with a drawing
// context of its own), read-back and golden-image comparison.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/graph.h"
#include "core/operator.h"
#include "platform/gl_context.h"
#include "render/drawing_context.h"
#include "render/read_back.h"

namespace qf::testing {

// The pbuffer every GL test draws into (its size is the screen size of the shows tests load).
constexpr int32_t kTestScreen = 128;

// The shared headless window, made on first use.
MainWindow& testWindow();

// Pictures read back from GL (row 0 on top).
using qf::Picture;
inline Picture readPixels(int32_t width, int32_t height) {
    return readFramebuffer(width, height);
}
using qf::readTexture;

// Compares with tests/golden/<name>.png: every channel of every pixel within tolerance. On a
// mismatch the picture and a diff are written beside the build for a look; with
// QF_UPDATE_GOLDEN=1 in the environment the golden file is (re)written instead.
void expectMatchesGolden(const Picture& picture, const std::string& name, int tolerance);

// A show source compiled and loaded (and precalculated unless asked not to), with the drawing
// families registered, drawing with a context of its own as a session's show does. The graph
// goes before the drawing context.
struct TestShow {
    TestShow() = default;
    TestShow(TestShow&&) = default;
    TestShow& operator=(TestShow&&) = delete;  // would drop the context before the graph

    std::string source;
    std::vector<uint8_t> stream;
    std::unique_ptr<DrawingContext> drawing = std::make_unique<DrawingContext>();
    std::unique_ptr<Graph> graph;
    Operator* node(const std::string& name) const;
};
TestShow loadShowSource(const std::string& yaml, bool precalculate = true);

class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts an operator the test made by hand, outside a loaded show, in a show of the fixture's
    // (the test screen, a drawing context of its own), which outlives the test's locals.
    void attachShow(Operator& op) { op.attachContext(&show_); }
    DrawingContext drawing_;
    DemoContext show_;
};

}  // namespace qf::testing
