#pragma once

// The editor's window: the toolbar over the show, the graph and the selected node's result
// and fields, with the timeline and the curves beneath; each panel in a window of its own,
// placed after the window's size every frame.

#include <cstdint>
#include <string>

#include "curve_panel.h"
#include "editor_frame.h"
#include "fields_panel.h"
#include "graph_panel.h"
#include "preview_panel.h"
#include "timeline_panel.h"
#include "warnings_panel.h"

namespace qf::editor {

class Waveform;

struct PanelState {
    float width, height;  // the window's drawing area, pixels
    uint32_t showTexture;
    int32_t showWidth, showHeight;
    const Waveform* waveform;  // null without music
    const std::string& status;
    const std::string& banner;
    bool canUndo, canRedo;
};

// What the toolbar's buttons asked for.
struct PanelRequest {
    bool undo = false, redo = false, togglePlay = false;
};

class EditorPanels {
public:
    // After every change of the source (and once at the start).
    void documentChanged(const EditorDocument& document, double musicSeconds);
    // Around each frame of the show: what the previews capture of it.
    void beforeShowFrame(Graph& graph, int32_t selected) {
        preview_.beforeShowFrame(graph, selected);
    }
    void afterShowFrame(Graph& graph, int32_t selected) {
        preview_.afterShowFrame(graph, selected);
    }

    PanelRequest draw(EditorFrame& frame, const PanelState& state);
    // Told of each texture of the panels' own that takes a new picture.
    void onTextureChanged(std::function<void(uint32_t)> told) {
        preview_.onTextureChanged(std::move(told));
    }

private:
    PanelRequest drawToolbar(EditorFrame& frame, const PanelState& state, float height);
    void drawShow(EditorFrame& frame, const PanelState& state);

    TimelinePanel timeline_;
    GraphPanel graph_;
    CurvePanel curves_;
    FieldsPanel fields_{curves_};
    PreviewPanel preview_;
    WarningsPanel warnings_;
};

}  // namespace qf::editor
