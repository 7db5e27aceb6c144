#pragma once

// quillfen edit: one window with the show drawn at its display settings, its timeline over the
// music, its graph, the selected node's result and fields, and the curves of its keyed fields.
// Every change is a command on the source-edit model, written to the file at once and carried
// into the running show (live where only values change, by a reload otherwise); undo and redo
// act on both. A save by another program is taken in as play --watch takes it. With a remote
// control (OSC, tools/remote), values set from outside go into the running show alone, until
// the field's Keep writes them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor_frame.h"
#include "osc_remote.h"
#include "playback/show_session.h"

namespace qf::editor {

// What a frame cost, in milliseconds. GL times are measured only with EditorOptions::stats:
// a glFinish before and after the panels are drawn, so that the panels' time is theirs alone
// (on a software rasteriser, the pixels' own cost).
struct FrameCost {
    double showMs = -1;      // the show's frame, CPU and GL; -1 when it was not drawn anew
    double panelsCpuMs = 0;  // building the panels (ImGui and ours), their damage and GL calls
    double panelsGlMs = 0;   // drawing them, from the first GL call to the last one finished
    double picturesMs = 0;   // of that, the pictures (the show's, previews') shown in them
    double workMs = 0;       // the whole frame but the wait for the display's pace
};

// What a stand-in user (a test) sees of each frame and may do.
class EditorProbe {
public:
    virtual ~EditorProbe() = default;
    virtual const EditorDocument& document() const = 0;
    // Where a control was drawn this frame (Landmarks names), if it was.
    virtual std::optional<Landmarks::Box> landmark(const std::string& name) const = 0;
    virtual int32_t selected() const = 0;
    virtual double position() const = 0;
    // The status line and the banner (empty when none).
    virtual const std::string& status() const = 0;
    virtual const std::string& banner() const = 0;
    // The show panel's picture and the whole window's, RGBA, top row first.
    virtual std::vector<uint8_t> showPixels(int32_t& width, int32_t& height) const = 0;
    virtual std::vector<uint8_t> windowPixels(int32_t& width, int32_t& height) const = 0;
    // Where the remote control listens (0: none).
    virtual uint16_t oscPort() const = 0;
    // How many frames the show was drawn anew so far.
    virtual int64_t showFrames() const = 0;
    // What the frame before this one cost.
    virtual const FrameCost& lastFrameCost() const = 0;
    // Ends the editor after this frame, as Escape does.
    virtual void quit() = 0;
    // The next frame's panels are drawn whole, not only where they changed.
    virtual void redrawWhole() = 0;
};

struct EditorOptions {
    std::filesystem::path source;  // the show source, edited in place
    // How the show opens (the stream is the source's, filled in by the editor): its display
    // settings, the music, the window's samples.
    SessionOptions session;
    int32_t windowWidth = 1280, windowHeight = 800;
    bool audio = true;        // false: a steady clock stands in for the audio device
    double startSeconds = 0;  // where the playhead starts (paused)
    std::string select;       // the node selected at the start, by name
    bool stats = false;       // print what frames cost at the end
    // A remote control listening there: values, the transport, faders, as play --osc takes them.
    std::optional<remote::OscEndpoint> osc;
    // Start-up failures and notes; unset: stderr.
    std::function<void(const std::string&)> report;
    // Tests: after each frame is drawn, before it is shown.
    std::function<void(int64_t frame, EditorProbe& probe)> eachFrame;
};

// Runs the editor until Escape, the window's close or requestQuit(); returns the exit code (0,
// or 1 after a failure to start, which is reported). The source is never left half written.
int runEditor(const EditorOptions& options);

}  // namespace qf::editor
