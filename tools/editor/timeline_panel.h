#pragma once

// The timeline: a ruler in seconds with the playhead and the loop, each track's clips as bars
// named after their nodes, and the music's waveform beneath. Clicking the ruler seeks (Shift:
// marks the loop), a clip's body drags its start and end together, its ends each alone.

#include <optional>

#include "editor_frame.h"
#include "live_edit.h"

namespace qf::editor {

class Waveform;

class TimelinePanel {
public:
    // Draws into the current ImGui window, filling `size`.
    void draw(EditorFrame& frame, const Waveform* waveform, ImVec2 size);

private:
    enum class Grip { Body, Start, End };
    struct ClipDrag {
        size_t track = 0, clip = 0;
        Grip grip = Grip::Body;
        double grabbed = 0;  // seconds under the mouse when it was pressed
        ClipRecord original;
        ClipRecord now;
        double start = 0, end = 0;  // seconds, as they are written (now holds them in steps)
    };
    struct Geometry {
        ImVec2 origin;  // top left of the canvas
        float width = 0;
        float rulerHeight = 0, trackHeight = 0, waveTop = 0, waveHeight = 0;
        TimeRange view;
        float x(double seconds) const {
            return origin.x + static_cast<float>((seconds - view.from) / view.length()) * width;
        }
        double seconds(float px) const {
            return view.from + (px - origin.x) / width * view.length();
        }
    };

    void drawRuler(ImDrawList* draw, const Geometry& g, const EditorFrame& frame) const;
    void drawClips(ImDrawList* draw, const Geometry& g, EditorFrame& frame);
    void drawWaveform(ImDrawList* draw, const Geometry& g, const Waveform& waveform) const;
    void handleMouse(const Geometry& g, EditorFrame& frame);
    void zoom(const Geometry& g, EditorFrame& frame) const;
    // The clip under the mouse, and which part of it.
    std::optional<ClipDrag> clipAt(const Geometry& g, const EditorFrame& frame, ImVec2 at) const;
    void finishDrag(EditorFrame& frame);
    // The clip's address in the source: timeline.NAME[i], i counting NAME's clips in order.
    static std::string clipAddress(const EditorFrame& frame, size_t track, size_t clip);

    std::optional<ClipDrag> drag_;
    bool scrubbing_ = false;
    std::optional<double> loopStart_;  // seconds, while Shift-dragging the ruler
};

}  // namespace qf::editor
