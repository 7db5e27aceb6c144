/*
 * Draws the editor's whole window as a fixed arrangement of ImGui panels. Each frame, draw() works
 * out the places from the window's size, draws the toolbar, then opens one ImGui window for each
 * panel and lets that panel fill it. Play, undo and redo come back to the caller as a request,
 * while seeking and loop changes go straight to the frame's control. The warnings are brought up
 * to date separately, through documentChanged().
 */
#include "editor_panels.h"

#include <algorithm>
#include <cstdio>

#include "playback/player_transport.h"

namespace qf::editor {

namespace {

constexpr float kToolbarHeight = 32;
constexpr float kRightColumn = 340;

// The places come from Layout each frame, so the user can't move, resize or collapse a panel, and
// ImGui stores no settings for them.
constexpr ImGuiWindowFlags kPanel = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                    ImGuiWindowFlags_NoBringToFrontOnFocus;

// A corner and a size, unlike Landmarks::Box, which holds two corners.
struct Box {
    float x, y, w, h;
};

// Each panel's place for a window of width x height.
struct Layout {
    Box toolbar, show, warnings, graph, preview, fields, timeline, curves;

    // At 1280 x 800 the bottom row is 240 high and the middle 528. The show is 512 x 380 with 148
    // left for the warnings, the graph is 428 wide and the right column 340. The timeline takes
    // 794 of the width and the curves 486. Neighbours get what is left over rather than a rounded
    // share of their own, so rounding opens no gaps.
    Layout(float width, float height) {
        const float bottom = std::max(200.0f, std::round(height * 0.3f));
        // In a low window the middle keeps its 120 and the bottom row gives way: at a height of
        // 300 the row gets 148, not 200.
        const float middle = std::max(120.0f, height - kToolbarHeight - bottom);
        const float left = std::round(width * 0.4f);
        // Below a width of about 1133 the column shrinks with the window: at 1000 it is 300.
        const float right = std::min(kRightColumn, width * 0.3f);
        const float top = kToolbarHeight;
        const float showHeight = std::round(middle * 0.72f);
        const float previewHeight = std::round(middle * 0.42f);
        const float timelineWidth = std::round(width * 0.62f);
        toolbar = {0, 0, width, kToolbarHeight};
        show = {0, top, left, showHeight};
        warnings = {0, top + showHeight, left, middle - showHeight};
        graph = {left, top, width - left - right, middle};
        preview = {width - right, top, right, previewHeight};
        fields = {width - right, top + previewHeight, right, middle - previewHeight};
        timeline = {0, top + middle, timelineWidth, height - top - middle};
        curves = {timelineWidth, top + middle, width - timelineWidth, height - top - middle};
    }
};

// Position and size apply to the next Begin, so they are set first. Whatever this returns, the
// caller must call ImGui::End().
bool beginPanel(const char* title, const Box& box, ImGuiWindowFlags extra = 0) {
    ImGui::SetNextWindowPos(ImVec2(box.x, box.y));
    ImGui::SetNextWindowSize(ImVec2(box.w, box.h));
    return ImGui::Begin(title, nullptr, kPanel | extra);
}

// The show panel's background beside its picture (min..max), up to the window's edges below
// its title bar.
void drawBars(ImVec2 min, ImVec2 max) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 a(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y + ImGui::GetFrameHeight());
    const ImVec2 b(ImGui::GetWindowPos().x + ImGui::GetWindowWidth(),
                   ImGui::GetWindowPos().y + ImGui::GetWindowHeight());
    // The mask forces full opacity, because draw() has made the window background transparent
    // while this panel is open.
    const ImU32 bg = ImGui::GetColorU32(ImGuiCol_WindowBg, 1.0f) | IM_COL32_A_MASK;
    // Passing false replaces the current clip rectangle instead of narrowing it, so the bars can
    // also cover the padding around the content.
    draw->PushClipRect(a, b, false);
    // The top and bottom bars span the full width and the side bars only the picture's height, so
    // none is drawn over the picture.
    draw->AddRectFilled(a, ImVec2(b.x, min.y), bg);
    draw->AddRectFilled(ImVec2(a.x, max.y), b, bg);
    draw->AddRectFilled(ImVec2(a.x, min.y), ImVec2(min.x, max.y), bg);
    draw->AddRectFilled(ImVec2(max.x, min.y), ImVec2(b.x, max.y), bg);
    draw->PopClipRect();
}

// The largest size that keeps the proportions and fits the area: 1920 x 1080 in 500 x 340 is
// limited by the width and gives 500 x 281.25. Width and height must not be zero, since both
// divide.
ImVec2 fitted(int32_t width, int32_t height, ImVec2 area) {
    const float scale =
        std::min(area.x / static_cast<float>(width), area.y / static_cast<float>(height));
    return ImVec2(static_cast<float>(width) * scale, static_cast<float>(height) * scale);
}

}  // namespace

// draw() does not update the warnings itself, so they follow a change only once this has been
// called.
void EditorPanels::documentChanged(const EditorDocument& document, double musicSeconds) {
    warnings_.update(document, musicSeconds);
}

PanelRequest EditorPanels::draw(EditorFrame& frame, const PanelState& state) {
    const Layout layout(state.width, state.height);
    const PanelRequest request = drawToolbar(frame, state, layout.toolbar.h);
    // The picture covers the show's panel but for the bars beside it (drawShow): the window's
    // own background would be drawn under it for nothing.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    if (beginPanel("Show", layout.show, ImGuiWindowFlags_NoScrollbar)) drawShow(frame, state);
    ImGui::End();
    // Popped right after the show's window, so that the other panels keep their normal background.
    ImGui::PopStyleColor();
    // ImGui takes the window's identity from the part after ###, so the count in the title can
    // change without making a new window.
    const std::string warningsTitle =
        "Warnings (" + std::to_string(warnings_.count()) + ")###warnings";
    if (beginPanel(warningsTitle.c_str(), layout.warnings)) warnings_.draw(frame);
    ImGui::End();
    if (beginPanel("Graph", layout.graph, ImGuiWindowFlags_NoScrollbar)) graph_.draw(frame);
    ImGui::End();
    if (beginPanel("Result at the playhead###preview", layout.preview,
                   ImGuiWindowFlags_NoScrollbar))
        preview_.draw(frame, ImGui::GetContentRegionAvail(), state.showTexture,
                      {state.showWidth, state.showHeight});
    ImGui::End();
    if (beginPanel("Node###fields", layout.fields)) fields_.draw(frame);
    ImGui::End();
    if (beginPanel("Timeline", layout.timeline, ImGuiWindowFlags_NoScrollbar))
        timeline_.draw(frame, state.waveform, ImGui::GetContentRegionAvail());
    ImGui::End();
    if (beginPanel("Curve", layout.curves, ImGuiWindowFlags_NoScrollbar)) curves_.draw(frame);
    ImGui::End();
    return request;
}

void EditorPanels::drawShow(EditorFrame& frame, const PanelState& state) {
    const ImVec2 area = ImGui::GetContentRegionAvail();
    const ImVec2 size = fitted(state.showWidth, state.showHeight, area);
    const ImVec2 at = ImGui::GetCursorPos();
    // Half the spare room goes on each side: a picture 281.25 high in an area of 340 starts 29.375
    // lower.
    ImGui::SetCursorPos(ImVec2(at.x + (area.x - size.x) / 2, at.y + (area.y - size.y) / 2));
    // The vertical texture coordinates are swapped because GL keeps the bottom row first.
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(state.showTexture)), size,
                 ImVec2(0, 1), ImVec2(1, 0));
    // The bars go only into the draw list and add no item, so the landmark and the hover test
    // below still refer to the picture.
    drawBars(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    frame.landmarks.markItem("show");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%d x %d, as its display settings draw it", state.showWidth,
                          state.showHeight);
    if (state.banner.empty()) return;
    const ImVec2 min = ImGui::GetItemRectMin();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // Wrapped to the picture's width less 6 on each side. The height measured here sizes the box,
    // so AddText below must use the same wrap width.
    const ImVec2 text = ImGui::CalcTextSize(state.banner.c_str(), nullptr, false, size.x - 12);
    draw->AddRectFilled(min, ImVec2(min.x + size.x, min.y + text.y + 10),
                        IM_COL32(150, 30, 30, 230));
    // A null font and size 0 mean the current font at its current size.
    draw->AddText(nullptr, 0, ImVec2(min.x + 6, min.y + 5), IM_COL32(255, 240, 240, 255),
                  state.banner.c_str(), nullptr, size.x - 12);
    // Marked by its corners, since the banner is drawn straight into the draw list and is no ImGui
    // item.
    frame.landmarks.mark("banner", min, ImVec2(min.x + size.x, min.y + text.y + 10));
}

PanelRequest EditorPanels::drawToolbar(EditorFrame& frame, const PanelState& state, float height) {
    PanelRequest request;
    beginPanel("##toolbar", {0, 0, state.width, height},
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar);
    // The fixed width keeps the controls after it from shifting when the label changes.
    if (ImGui::Button(frame.playing ? "Pause" : "Play", ImVec2(56, 0))) request.togglePlay = true;
    frame.landmarks.markItem("play");
    ImGui::SameLine();
    if (ImGui::Button("|<")) frame.control.seek(0);
    ImGui::SameLine();
    if (ImGui::Button("<")) frame.control.seek(frame.position - Transport::kFrameStepSeconds);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("a frame back (comma)");
    ImGui::SameLine();
    if (ImGui::Button(">")) frame.control.seek(frame.position + Transport::kFrameStepSeconds);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("a frame on (period)");
    ImGui::SameLine();
    ImGui::Text("%8.3f / %.3f s", frame.position, frame.end);
    ImGui::SameLine();
    // A loop exists only when its end lies after its start, so setLoop(0, 0) below clears it.
    if (frame.loopTo > frame.loopFrom) {
        ImGui::Text("loop %.2f-%.2f", frame.loopFrom, frame.loopTo);
        ImGui::SameLine();
        if (ImGui::SmallButton("x")) frame.control.setLoop(0, 0);
    } else {
        ImGui::TextDisabled("no loop (Shift-drag the ruler)");
    }
    ImGui::SameLine();
    ImGui::BeginDisabled(!state.canUndo);
    // Only noted in the request, so the panels drawn after the toolbar still see the same document
    // in this frame.
    if (ImGui::Button("Undo")) request.undo = true;
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!state.canRedo);
    if (ImGui::Button("Redo")) request.redo = true;
    ImGui::EndDisabled();
    ImGui::SameLine();
    // The name goes through %s, so a percent sign in it is not read as a format.
    ImGui::TextDisabled("%s", frame.document.file().filename().string().c_str());
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s: every edit is written at once",
                          frame.document.file().string().c_str());
    ImGui::SameLine();
    // Unformatted for the same reason: a status message may hold any characters.
    ImGui::TextUnformatted(state.status.c_str());
    ImGui::End();
    return request;
}

}  // namespace qf::editor
