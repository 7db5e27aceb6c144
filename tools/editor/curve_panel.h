#pragma once

// A keyed field of the selected node drawn over its own time (the time its curve reads: the
// demo time, or a clip's local time) with its keys and the playhead. Keys are dragged in time
// and value (previewed live, written when let go), added by a double click, removed and given
// their interpolation from a right click (or Delete for the selected one).

#include <optional>
#include <string>

#include "editor_frame.h"

namespace qf::editor {

class CurvePanel {
public:
    // The panel shows this field of this node from now on.
    void show(int32_t item, size_t field);
    bool shows(int32_t item, size_t field) const { return item == item_ && field == field_; }
    void draw(EditorFrame& frame);

private:
    struct View {
        double t0 = 0, t1 = 10, v0 = 0, v1 = 1;
    };
    struct Canvas {
        ImVec2 origin, size;
        View view;
        ImVec2 at(double t, double v) const {
            return {origin.x + static_cast<float>((t - view.t0) / (view.t1 - view.t0)) * size.x,
                    origin.y + size.y -
                        static_cast<float>((v - view.v0) / (view.v1 - view.v0)) * size.y};
        }
        double time(float x) const {
            return view.t0 + (x - origin.x) / size.x * (view.t1 - view.t0);
        }
        double value(float y) const {
            return view.v0 + (origin.y + size.y - y) / size.y * (view.v1 - view.v0);
        }
    };

    // The first keyed field of the selected node, when the panel shows another node's.
    void follow(const EditorFrame& frame);
    void fit(const CurveRecord& curve);
    void drawCurve(ImDrawList* draw, const Canvas& c, const EditorFrame& frame) const;
    void drawPlayhead(ImDrawList* draw, const Canvas& c, const EditorFrame& frame) const;
    void drawKeys(ImDrawList* draw, const Canvas& c, const CurveRecord& curve) const;
    void handleMouse(EditorFrame& frame, const Canvas& c, const ParameterValueRecord& value);
    void keyMenu(EditorFrame& frame, const ParameterValueRecord& value);
    struct Drag;
    Drag startDrag(const EditorFrame& frame, const ParameterValueRecord& value, int key,
                   ImVec2 mouse) const;
    void dragTo(EditorFrame& frame, const Canvas& c, ImVec2 mouse);
    // The curve's address in the source: NAME.FIELD, or NAME.FIELD[c] for a component.
    std::string address(const EditorFrame& frame) const;
    void writeKeys(EditorFrame& frame, const CurveRecord& curve, const std::string& label);

    int32_t item_ = 0;
    size_t field_ = 0;
    int component_ = 0;
    View view_;
    bool fitted_ = false;
    int selectedKey_ = -1;
    // A key being dragged moves by how far the mouse moved from where it took the key: the
    // time or value it is not dragged along stays exactly as written.
    struct Drag {
        int key;
        ParameterValueRecord original, now;
        ImVec2 grabbed;      // the mouse, window pixels
        double time, value;  // the key's, as the source writes them
        double newTime, newValue;
    };
    std::optional<Drag> drag_;
    int menuKey_ = -1;
};

// A curve as a source writes its keys: [time, value] for a plain linear key, a map otherwise.
std::string keysText(const CurveRecord& curve);

}  // namespace qf::editor
