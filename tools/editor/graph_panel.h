#pragma once

// The graph: every node of the main graph as a box with its class and name, its inputs, cross
// links and parameter links as arrows, laid out in layers once per load (graph_layout.h).
// Dragging pans, the wheel zooms about the mouse, a click selects; the boxes of what the show
// draws at the playhead are marked; a name typed into the find box is looked for. Only what is
// in view is drawn.

#include <string>
#include <unordered_map>
#include <vector>

#include "editor_frame.h"
#include "graph_layout.h"

namespace qf {
class Operator;
}

namespace qf::editor {

class GraphPanel {
public:
    // Fills what is left of the current ImGui window.
    void draw(EditorFrame& frame);

private:
    enum class EdgeKind : uint8_t { Input, CrossLink, ParameterLink };
    struct Edge {
        int32_t consumer, producer;
        EdgeKind kind;
    };

    // The edges of the document's graph; the layout is made again only when they change.
    void rebuild(const EditorDocument& document);
    // The nodes the clips active at the frame's time read, for the marks.
    void findOnScreen(const EditorFrame& frame);
    void drawFind(EditorFrame& frame);
    void drawEdges(ImDrawList* draw, ImVec2 origin, ImVec2 size) const;
    void drawBoxes(ImDrawList* draw, EditorFrame& frame, ImVec2 origin, ImVec2 size);
    void handleMouse(EditorFrame& frame, ImVec2 origin);
    // Centres the view on a node.
    void centreOn(int32_t item, ImVec2 size);
    bool inView(int32_t item, ImVec2 size) const;
    ImVec2 toScreen(ImVec2 origin, float x, float y) const {
        return {origin.x + (x - pan_.x) * zoom_, origin.y + (y - pan_.y) * zoom_};
    }
    int32_t boxAt(ImVec2 origin, ImVec2 at) const;

    uint64_t builtFor_ = ~uint64_t{0};
    const EditorDocument* document_ = nullptr;
    std::vector<Edge> edges_;
    GraphLayout layout_;
    int32_t nodeCount_ = 0;
    ImVec2 pan_{0, 0};  // layout units at the panel's top left
    float zoom_ = 0.7f;
    bool framed_ = false;  // the view was placed once
    ImVec2 size_{0, 0};
    char find_[64] = {};
    int32_t lastSelected_ = 0;
    bool dragged_ = false;
    // On screen at the playhead, by item; worked out again when the active clips change.
    std::vector<char> onScreen_;
    std::vector<const void*> activeClips_;
    uint64_t onScreenFor_ = ~uint64_t{0};
    std::unordered_map<const Operator*, int32_t> items_;
};

}  // namespace qf::editor
