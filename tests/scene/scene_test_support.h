#pragma once

// Shared pieces of the scene tests: a camera to put scenes under, drawing a show's scene into
// the test screen, a texture source with known texels, a counter on glDrawArrays and a snapshot
// of the GL state a scene must leave as it found it.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/matrix4.h"
#include "mesh/mesh_operator.h"
#include "platform/gl_api.h"
#include "render/render_operator.h"
#include "scene/scene_operator.h"
#include "support/gl_test.h"

namespace qf::testing {

// A Camera at (0, 0, 5) looking at the origin, clearing to dark blue, with `scene` (YAML node
// lines, indented for a children list) as its input, under a SceneToRender named "render".
inline std::string cameraShow(const std::string& scene, const std::string& cameraExtra = "") {
    return "nodes:\n"
           "  - class: SceneToRender\n"
           "    name: render\n"
           "    children:\n"
           "      - class: Camera\n"
           "        name: camera\n"
           "        eye: [0, 0, 5]\n"
           "        fieldOfView: 45\n"
           "        zoom: [1, 1]\n"
           "        aspect: 1\n"
           "        clearFlags: 3\n"
           "        clearColor: \"#102040ff\"\n"
           "        nearPlane: 1\n"
           "        farPlane: 100\n" +
           cameraExtra + "        children:\n" + scene;
}

// Draws the show's "render" node into the test screen and reads it back.
inline Picture drawShowScene(const TestShow& show) {
    asRender(show.node("render"))->draw();
    return readPixels(kTestScreen, kTestScreen);
}

inline std::array<int, 4> pixel(const Picture& p, int x, int y) {
    const uint8_t* px = p.at(x, y);
    return {px[0], px[1], px[2], px[3]};
}

// A render operator whose texture is a fixed 2 x 2 image: red, green (top row), blue, white.
class FixedTexture : public RenderOperator {
public:
    int32_t getType() const override { return 16; }  // a render class, so asRender takes it
    GLuint texture() override {
        if (name_ == 0) {
            // Rows bottom-up as GL takes them: blue, white; then red, green.
            const uint8_t texels[16] = {0,   0, 255, 255, 255, 255, 255, 255,
                                        255, 0, 0,   255, 0,   255, 0,   255};
            gl.GenTextures(1, &name_);
            gl.BindTexture(GL_TEXTURE_2D, name_);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
            gl.BindTexture(GL_TEXTURE_2D, 0);
        }
        return name_;
    }
    ~FixedTexture() override {
        if (name_) gl.DeleteTextures(1, &name_);
    }

private:
    GLuint name_ = 0;
};

// Counts glDrawArrays calls (and their modes and counts) while alive, passing them on to GL.
class DrawArraysCounter {
public:
    struct Call {
        GLenum mode;
        GLsizei count;
    };
    DrawArraysCounter() : saved_(gl.DrawArrays) {
        forward_ = saved_;
        calls_ = &calls;
        gl.DrawArrays = [](GLenum mode, GLint first, GLsizei count) {
            calls_->push_back({mode, count});
            forward_(mode, first, count);
        };
    }
    ~DrawArraysCounter() {
        gl.DrawArrays = saved_;
        calls_ = nullptr;
    }
    DrawArraysCounter(const DrawArraysCounter&) = delete;
    DrawArraysCounter& operator=(const DrawArraysCounter&) = delete;

    std::vector<Call> calls;

private:
    decltype(gl.DrawArrays) saved_;
    static inline decltype(gl.DrawArrays) forward_ = nullptr;
    static inline std::vector<Call>* calls_ = nullptr;
};

// A scene leaf that calls `seen` with the context whenever it is drawn, to look at the GL
// state and the context its ancestors set up.
class ProbeScene : public SceneOperator {
public:
    explicit ProbeScene(std::function<void(const SceneRenderContext&)> seen)
        : seen_(std::move(seen)) {}
    int32_t getType() const override { return 30; }  // a scene class, so asScene takes it
    void draw(SceneRenderContext& ctx) override { seen_(ctx); }

private:
    std::function<void(const SceneRenderContext&)> seen_;
};

// A mesh operator holding whatever mesh the test puts into it.
class FixedMesh : public MeshOperator {
public:
    int32_t getType() const override { return 38; }  // a mesh class
    void process() override { clearDirty(); }
    Mesh& mesh() { return mesh_; }
};

inline Matrix4 currentMatrix(GLenum which) {
    Matrix4 m;
    gl.GetFloatv(which, m.m);
    return m;
}

inline void expectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance,
                             const char* what) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << what << " element " << i;
}

}  // namespace qf::testing
