#pragma once

// The selected node's result at the playhead: a bitmap as its picture, a render node as the
// picture it completes in the frame (caught through the drawing context's hook; drawn alone
// when no clip draws it then), a mesh shaded from a turning camera, a scalar as a plot over the
// timeline's visible range, an array as bars, a spline as its curve.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "base/vector.h"
#include "editor_frame.h"
#include "panel_target.h"
#include "platform/gl_api.h"

namespace qf {
class Operator;
class RenderOperator;
}  // namespace qf

namespace qf::editor {

class PreviewPanel {
public:
    PreviewPanel() = default;
    ~PreviewPanel();
    PreviewPanel(const PreviewPanel&) = delete;
    PreviewPanel& operator=(const PreviewPanel&) = delete;

    // Around a frame of the show: a render node's picture is caught as it is completed.
    void beforeShowFrame(Graph& graph, int32_t selected);
    void afterShowFrame(Graph& graph, int32_t selected);
    // Told of each texture of ours that takes a new picture (the panels draw only what changed).
    void onTextureChanged(std::function<void(GLuint)> told) { textureChanged_ = std::move(told); }
    // showTexture: the show panel's picture, for a node whose picture is the window.
    void draw(EditorFrame& frame, ImVec2 size, GLuint showTexture, Vec2i showSize);

private:
    void pictureComplete(RenderOperator& node, GLuint texture);
    void copyTexture(GLuint texture);
    void drawAloneIfMissed(Graph& graph, RenderOperator& node);
    void drawImage(GLuint texture, Vec2i size, ImVec2 area, const char* caption);
    void drawMesh(Operator& op, ImVec2 area);
    void samplePlot(EditorFrame& frame, Operator& op);
    void drawScalar(EditorFrame& frame, Operator& op, ImVec2 area);
    void drawArray(Operator& op, ImVec2 area);
    void drawSpline(Operator& op, ImVec2 area);
    void drawBitmap(Operator& op, ImVec2 area, uint64_t graphRevision);
    // Whether a scalar is a function of the time (and the music there) alone, with no history
    // upstream, and may be sampled at other times without disturbing the show.
    static bool timeAlone(Operator& op);

    void changed(GLuint texture) const {
        if (textureChanged_) textureChanged_(texture);
    }

    std::function<void(GLuint)> textureChanged_;
    PanelTarget picture_;  // the caught picture (render), or the bitmap's
    PanelTarget alone_;    // a show-sized screen for drawing a node alone
    PanelTarget mesh_;
    GLuint copyFramebuffer_ = 0;
    // The render node being caught this frame, and a target whose completion is its picture.
    RenderOperator* catching_ = nullptr;
    RenderOperator* destination_ = nullptr;
    enum class Caught { None, Texture, Window } caught_ = Caught::None;
    int32_t pictureItem_ = 0;
    // The bitmap the picture holds: which, at what revision.
    const Operator* bitmap_ = nullptr;
    int32_t bitmapRevision_ = -1;
    uint64_t bitmapGraph_ = 0;
    float meshAngle_ = 0;
    // A scalar's plot: samples over a range, or, where sampling would disturb the show, the
    // values frames showed (by millisecond).
    struct Plot {
        int32_t item = 0;
        uint64_t document = 0, graph = 0;
        TimeRange range;
        bool sampled = false;
        std::vector<float> samples;
        std::map<int64_t, float> shown;
    } plot_;
};

}  // namespace qf::editor
