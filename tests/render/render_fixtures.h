#pragma once

// Small pictures and checks shared by the post-effect and compositing tests.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/int_operator.h"
#include "render/drawing_context.h"
#include "render/render_operator.h"
#include "render/render_target.h"
#include "support/gl_test.h"

namespace qf::testing {

constexpr int kNearest = 0x2600;  // GL_NEAREST, as a stream gives it
constexpr int kLinear = 0x2601;   // GL_LINEAR

// YAML of a BitmapToRender (nearest filtering) over a w x h Canvas of one colour; an empty
// name leaves it unnamed.
inline std::string flatPicture(const std::string& name, int w, int h, const std::string& color) {
    return "{class: BitmapToRender, " + (name.empty() ? "" : "name: " + name + ", ") +
           "magFilter: " + std::to_string(kNearest) +
           ", minFilter: 0, children: [{class: Canvas, width: " + std::to_string(w) +
           ", height: " + std::to_string(h) + ", fill: \"" + color + "\"}]}";
}

// YAML of a BitmapToRender (nearest filtering) over a 32 x 32 picture that shows its
// orientation: a diagonal gradient from dark blue (top left) to yellow (bottom right), with a
// red square in the top-left quarter. An empty name leaves it unnamed.
inline std::string structuredPicture(const std::string& name) {
    return "{class: BitmapToRender, " + (name.empty() ? "" : "name: " + name + ", ") +
           "magFilter: " + std::to_string(kNearest) +
           ", minFilter: 0, children: [{class: Rect, position: [0, 0], size: [63, 63],"
           " color: \"#ff2020ff\","
           " children: [{class: Gradient, mode: 2, pointA: [0, 0], pointB: [255, 255],"
           " colorA: \"#101060ff\", curve: \"#80808080\", colorB: \"#f0f020ff\","
           " children: [{class: Canvas, width: 32, height: 32}]}]}]}";
}

inline std::array<int, 4> pixelAt(const Picture& p, int x, int y) {
    const uint8_t* px = p.at(x, y);
    return {px[0], px[1], px[2], px[3]};
}

// Every pixel within tolerance of rgba.
inline void expectFlat(const Picture& p, std::array<int, 4> rgba, int tolerance = 0) {
    ASSERT_GT(p.width * p.height, 0);
    int mismatches = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const auto px = pixelAt(p, x, y);
            bool ok = true;
            for (int c = 0; c < 4; ++c) ok = ok && std::abs(px[c] - rgba[c]) <= tolerance;
            if (!ok && mismatches++ < 3)
                ADD_FAILURE() << "at " << x << "," << y << ": " << px[0] << " " << px[1] << " "
                              << px[2] << " " << px[3];
        }
    }
    EXPECT_EQ(mismatches, 0);
}

inline RenderOperator* renderNode(const TestShow& show, const std::string& name) {
    return asRender(show.node(name));
}

inline Picture pictureOf(RenderOperator* op) {
    return readTexture(op->texture());
}

inline IntOperator& intParameter(Operator* op, int index) {
    return *static_cast<IntOperator*>(op->parameter(index));
}

// Draws a RenderTarget (bind and clear) and ends it, so its texture holds the clear colour and
// its readers are dirty.
inline void fillTarget(Operator* target) {
    static_cast<RenderTarget*>(target)->draw();
    drawingOf(*target).target.set(nullptr);
}

}  // namespace qf::testing
