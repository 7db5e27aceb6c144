#pragma once

// Dear ImGui's draw lists drawn with GL's fixed function, through the entry-point table: the
// OpenGL 2 back end of ImGui's examples, which calls libGL itself, redone on qf::gl. It draws
// into whatever frame buffer is bound and puts back the state it changes.
//
// On a software rasteriser every pixel costs (a clear of 1280 x 800 takes about 2 ms on two
// cores), so two things keep the panels cheap there:
//   - the triangles of each command are taken in runs: those that read only the atlas's white
//     pixel are drawn without the texture, opaque ones without blending; pictures (the show,
//     previews) are drawn opaque, since their alpha is the show's, not a coverage;
//   - only what changed is drawn again: each list is compared with the one of the frame before,
//     triangle by triangle, and what differs (where it was and where it is), with the pictures
//     whose texture changed, is the damage; drawing is scissored to the damage of the last two
//     frames, which is what a back buffer that is kept or that alternates with one other lacks
//     (a software rasteriser's swap keeps it). Elsewhere everything is drawn every frame.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "imgui.h"
#include "platform/gl_api.h"

namespace qf::editor {

class ImGuiRenderer {
public:
    // Makes the font atlas texture of the current ImGui context (a GL context must be current).
    // keptBackBuffer: whether the window's back buffer holds the frame before (or the one
    // before that) after a swap, so that only damage need be drawn.
    explicit ImGuiRenderer(bool keptBackBuffer);
    ~ImGuiRenderer();
    ImGuiRenderer(const ImGuiRenderer&) = delete;
    ImGuiRenderer& operator=(const ImGuiRenderer&) = delete;

    // A texture drawn by the panels holds a new picture: where it shows is damage.
    void textureChanged(GLuint texture) { changedTextures_.push_back(texture); }
    // The next frame is drawn whole.
    void redrawAll() { wholeFrames_ = 2; }
    // With measuring on, each picture's drawing is timed apart, between glFinish calls.
    void measurePictures(bool on) { measuring_ = on; }
    // What the pictures (the show, previews) of the last frame took to draw, milliseconds.
    double pictureMs() const { return pictureMs_; }

    // Draws a frame's lists onto a frame buffer of width x height pixels. Returns whether any
    // pixel was drawn (nothing changed: the frame need not be shown).
    bool render(const ImDrawData& data, int32_t width, int32_t height);

private:
    using Rect = ImVec4;  // x0, y0, x1, y1 in window pixels
    // A list as it was drawn, to compare the next frame's with.
    struct Drawn {
        std::vector<ImDrawVert> vertices;
        std::vector<ImDrawIdx> indices;
        std::vector<ImDrawCmd> commands;
        Rect bounds;
    };

    std::vector<Rect> damageOf(const ImDrawData& data, int32_t width, int32_t height);
    void compare(const ImDrawList& list, const Drawn& before, std::vector<Rect>& damage) const;
    // A command's triangles in runs drawn alike, worked out once a frame.
    struct Run {
        uint8_t fill;
        uint32_t first, count;  // triangles
        Rect bounds;            // what they cover, to pass by runs outside the damage
    };
    std::vector<Run> runsOf(const ImDrawList& list, const ImDrawCmd& command) const;
    void drawRuns(const ImDrawList& list, const ImDrawCmd& command, const std::vector<Run>& runs,
                  const Rect& cut) const;

    GLuint font_ = 0;
    bool keptBackBuffer_;
    int wholeFrames_ = 2;  // frames still to draw whole: the back buffers hold nothing yet
    int32_t width_ = 0, height_ = 0;
    std::map<std::string, Drawn> drawn_;  // by the list's window
    std::vector<Rect> lastDamage_;
    std::vector<GLuint> changedTextures_;
    mutable std::vector<ImDrawIdx> scratch_;  // the triangles of a run that a cut reaches
    bool measuring_ = false;
    mutable double pictureMs_ = 0;
};

}  // namespace qf::editor
