#pragma once

// What the editor's panels share each frame: the document and the show in play to draw, and the
// editor to ask for changes. Panels only draw and ask; every change of the source is a command
// on the document, carried out by the editor between panels.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editor_document.h"
#include "imgui.h"

namespace qf {
class AudioFeed;
class Graph;
}  // namespace qf

namespace qf::editor {

// Where controls were drawn, by name, for a stand-in user (tests); off unless asked for.
class Landmarks {
public:
    struct Box {
        ImVec2 min, max;
        ImVec2 centre() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
    };
    bool enabled = false;
    void clear() { boxes_.clear(); }
    void mark(const std::string& name, ImVec2 min, ImVec2 max) {
        if (enabled) boxes_[name] = {min, max};
    }
    // The last item ImGui drew.
    void markItem(const std::string& name) {
        if (enabled) mark(name, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
    std::optional<Box> find(const std::string& name) const {
        const auto it = boxes_.find(name);
        if (it == boxes_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, Box> boxes_;
};

// What panels ask of the editor.
class EditorControl {
public:
    virtual ~EditorControl() = default;
    virtual void seek(double seconds) = 0;
    // Playing goes round from..to; from >= to: no loop.
    virtual void setLoop(double from, double to) = 0;
    virtual void select(int32_t item) = 0;
    // Sets values in the source (one undo step); a refusal shows in the status line.
    virtual void setValues(const std::vector<authoring::Assignment>& assignments,
                           const std::string& label) = 0;
    virtual void apply(authoring::EditCommand command) = 0;
    // While a control is dragged: the show takes the value now, the source when it is let go.
    virtual void previewParameter(int32_t item, size_t field,
                                  const ParameterValueRecord& value) = 0;
    virtual void previewClip(const authoring::LiveClipChange& change) = 0;
    // A drag ended without a change: the show goes back to what the source says.
    virtual void endPreview() = 0;
    // A line in the status bar.
    virtual void note(const std::string& message) = 0;
    // What the show holds now for a field of a main-graph node: a preview's value while one is
    // dragged, a remote control's that the source does not hold, else the source's (null for a
    // raw field).
    virtual const ParameterValueRecord* heldValue(int32_t item, size_t field) const = 0;
    // The values a remote control put into a field that the source does not hold, as `set`
    // writes them (empty: none); setValues with them keeps them.
    virtual std::vector<authoring::Assignment> unkeptValues(int32_t item, size_t field) const = 0;
};

// The visible stretch of the show, shared by the timeline and the plots.
struct TimeRange {
    double from = 0, to = 30;  // seconds
    double length() const { return to - from; }
};

struct EditorFrame {
    const EditorDocument& document;
    Graph& graph;
    AudioFeed* feed;  // the music into the graph; null without music
    EditorControl& control;
    Landmarks& landmarks;
    int32_t selected;  // a main-graph item, 0 for none
    double position;   // the music position, seconds
    float time;        // the demo time drawn
    double end;        // where the show ends, seconds
    TimeRange& view;   // the timeline's
    bool playing;
    double loopFrom, loopTo;  // seconds; from >= to: no loop
    // Counts the document's changes and the show's reloads: panels that keep what they worked
    // out from either (a layout, a list) work it out again when it moves.
    uint64_t documentRevision;
    uint64_t graphRevision;
};

// Colours shared by panels.
inline constexpr ImU32 kPlayheadColour = IM_COL32(255, 80, 60, 255);
inline constexpr ImU32 kSelectionColour = IM_COL32(255, 200, 60, 255);

}  // namespace qf::editor
