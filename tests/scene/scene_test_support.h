#pragma once

// Shared pieces of the scene tests: a camera to put scenes under, drawing a show's scene into
// the test screen, a texture source with known texels, a counter on glDrawArrays and a snapshot
// of the GL state a scene must leave as it found it.

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/matrix4.h"
#include "mesh/mesh_operator.h"
#include "platform/gl_api.h"
#include "render/render_operator.h"
#include "scene/scene_operator.h"
#include "spline/spline_operator.h"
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

// A render operator whose texture is an RGBA image given bottom row first, as GL takes it.
class ImageTexture : public RenderOperator {
public:
    ImageTexture(int32_t width, int32_t height, std::vector<uint8_t> rgba)
        : rgba_(std::move(rgba)) {
        width_ = width;
        height_ = height;
    }
    int32_t getType() const override { return 16; }  // a render class, so asRender takes it
    GLuint texture() override {
        if (name_ == 0) {
            gl.GenTextures(1, &name_);
            gl.BindTexture(GL_TEXTURE_2D, name_);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          rgba_.data());
            gl.BindTexture(GL_TEXTURE_2D, 0);
        }
        return name_;
    }
    ~ImageTexture() override {
        if (name_) gl.DeleteTextures(1, &name_);
    }

private:
    std::vector<uint8_t> rgba_;
    GLuint name_ = 0;
};

// 2 x 2 texels: red, green (top row); blue, white (bottom row).
class FixedTexture : public ImageTexture {
public:
    FixedTexture()
        : ImageTexture(2, 2, {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}) {
    }
};

// A spline given by a function of its parameter.
class FunctionSpline : public SplineOperator {
public:
    explicit FunctionSpline(std::function<Vec3(float)> f) : f_(std::move(f)) {}
    int32_t getType() const override { return 39; }  // a spline class
    Vec3 evaluate(float t) override { return f_(t); }

private:
    std::function<Vec3(float)> f_;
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

// Named GL values a scene must leave as it found them.
using GlState = std::map<std::string, std::vector<double>>;

inline GlState snapshotGlState() {
    GlState s;
    const auto ints = [&](const char* name, GLenum query, int n = 1) {
        GLint v[16] = {};
        gl.GetIntegerv(query, v);
        s[name].assign(v, v + n);
    };
    const auto floats = [&](const std::string& name, GLenum query, int n) {
        GLfloat v[16] = {};
        gl.GetFloatv(query, v);
        s[name].assign(v, v + n);
    };
    const auto enabled = [&](const std::string& name, GLenum cap) {
        s[name] = {gl.IsEnabled(cap) ? 1.0 : 0.0};
    };
    ints("active texture", GL_ACTIVE_TEXTURE);
    ints("client active texture", GL_CLIENT_ACTIVE_TEXTURE);
    ints("matrix mode", GL_MATRIX_MODE);
    ints("current program", GL_CURRENT_PROGRAM);
    ints("blend func", GL_BLEND_SRC_RGB);
    ints("blend dst rgb", GL_BLEND_DST_RGB);
    ints("blend src alpha", GL_BLEND_SRC_ALPHA);
    ints("blend dst alpha", GL_BLEND_DST_ALPHA);
    ints("depth func", GL_DEPTH_FUNC);
    ints("depth mask", GL_DEPTH_WRITEMASK);
    ints("polygon mode", GL_POLYGON_MODE, 2);
    ints("cull face mode", GL_CULL_FACE_MODE);
    ints("local viewer", GL_LIGHT_MODEL_LOCAL_VIEWER);
    ints("fog mode", GL_FOG_MODE);
    ints("attrib stack", GL_ATTRIB_STACK_DEPTH);
    ints("client attrib stack", GL_CLIENT_ATTRIB_STACK_DEPTH);
    ints("modelview stack", GL_MODELVIEW_STACK_DEPTH);
    ints("projection stack", GL_PROJECTION_STACK_DEPTH);
    floats("clear colour", GL_COLOR_CLEAR_VALUE, 4);
    floats("line width", GL_LINE_WIDTH, 1);
    floats("modelview", GL_MODELVIEW_MATRIX, 16);
    floats("projection", GL_PROJECTION_MATRIX, 16);
    for (GLenum cap : {GL_LIGHTING, GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_FOG, GL_ALPHA_TEST,
                       GL_COLOR_MATERIAL, GL_POLYGON_OFFSET_FILL, GL_VERTEX_ARRAY, GL_NORMAL_ARRAY,
                       GL_COLOR_ARRAY}) {
        enabled("enable " + std::to_string(cap), cap);
    }
    for (GLenum light = GL_LIGHT0; light <= GL_LIGHT7; ++light)
        enabled("light " + std::to_string(light - GL_LIGHT0), light);
    if (gl.GetMaterialfv) {
        GLfloat emission[4];
        gl.GetMaterialfv(GL_FRONT, GL_EMISSION, emission);
        s["front emission"].assign(emission, emission + 4);
    }
    GLint active = 0, clientActive = 0;
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    gl.GetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientActive);
    for (GLenum unit = 0; unit < 2; ++unit) {
        const std::string u = " unit " + std::to_string(unit);
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        gl.ClientActiveTexture(GL_TEXTURE0 + unit);
        floats("texture matrix" + u, GL_TEXTURE_MATRIX, 16);
        ints(("texture stack" + u).c_str(), GL_TEXTURE_STACK_DEPTH);
        ints(("bound texture" + u).c_str(), GL_TEXTURE_BINDING_2D);
        enabled("texture 2d" + u, GL_TEXTURE_2D);
        enabled("coord array" + u, GL_TEXTURE_COORD_ARRAY);
    }
    gl.ActiveTexture(static_cast<GLenum>(active));
    gl.ClientActiveTexture(static_cast<GLenum>(clientActive));
    return s;
}

inline void expectSameState(const GlState& before, const GlState& after) {
    for (const auto& [name, value] : before) {
        EXPECT_EQ(after.at(name), value) << name;
    }
}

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
