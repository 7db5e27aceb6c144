#pragma once

// Support for tests that draw: one headless context for the whole test binary, a fixture that
// gives every test a clean drawing state, show sources compiled on the fly, read-back and
// golden-image comparison.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/graph.h"
#include "platform/gl_context.h"

namespace qf::testing {

// The pbuffer every GL test draws into (its size is the demo context's screen size).
constexpr int32_t kTestScreen = 128;

// The shared headless window, made on first use.
MainWindow& testWindow();

// A picture read back from GL: RGBA, row 0 on top.
struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int32_t x, int32_t y) const {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)) *
                     4];
    }
};

// The bound read frame-buffer's pixels in the rectangle (GL's origin is bottom left; the result
// is flipped so that row 0 is the top row).
Picture readPixels(int32_t width, int32_t height);
// A texture's level 0.
Picture readTexture(uint32_t texture);

// Compares with tests/golden/<name>.png: every channel of every pixel within tolerance. On a
// mismatch the picture and a diff are written beside the build for a look; with
// QF_UPDATE_GOLDEN=1 in the environment the golden file is (re)written instead.
void expectMatchesGolden(const Picture& picture, const std::string& name, int tolerance);

// A show source compiled and loaded (not precalculated), with the drawing families registered.
struct TestShow {
    std::string source;
    std::vector<uint8_t> stream;
    std::unique_ptr<Graph> graph;
    Operator* node(const std::string& name) const;
};
TestShow loadShowSource(const std::string& yaml, bool precalculate = true);

class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace qf::testing
