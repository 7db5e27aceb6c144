/*
 * Paints the timeline and turns mouse input on it into seeks, loop ranges, view changes and clip
 * edits. Each draw() builds one Geometry, the mapping between seconds and pixels that all the
 * drawing and hit testing share, lets handleMouse() act, and then paints with the view as zoom()
 * left it. A clip drag lives in drag_ across frames: clipAt() starts it, handleMouse() previews it
 * while the button is held, and finishDrag() either ends the preview or hands the new times on as
 * text through setValues().
 */
#include "timeline_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/stream_records.h"
#include "waveform.h"

namespace qf::editor {

namespace {

constexpr float kRulerHeight = 20;
constexpr float kTrackHeight = 22;
constexpr float kGripPixels = 5;  // how near a clip's end a press takes that end
constexpr double kMinClipSeconds = 0.01;
constexpr double kSnapSeconds = 0.01;

// Rounds to the nearest hundredth of a second, so 1.237 becomes 1.24.
double snapped(double seconds) {
    return std::round(seconds / kSnapSeconds) * kSnapSeconds;
}

// A ruler step that leaves about 80 pixels between labels.
double rulerStep(double secondsPerPixel) {
    // The first step that is wide enough wins, so the list must stay in ascending order. At 0.02
    // seconds a pixel, 1.0 covers 50 pixels and 2.0 covers 100, so the step is 2.0.
    for (double step : {0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0})
        if (step / secondsPerPixel >= 80) return step;
    return 120.0;
}

double seconds(int32_t steps) {
    return fixedStepsToFloat(steps);
}

}  // namespace

void TimelinePanel::draw(EditorFrame& frame, const Waveform* waveform, ImVec2 size) {
    Geometry g;
    g.origin = ImGui::GetCursorScreenPos();
    g.width = std::max(size.x, 50.0f);
    g.rulerHeight = kRulerHeight;
    g.trackHeight = kTrackHeight;
    const auto tracks = static_cast<float>(frame.document.model().tracks.size());
    g.waveTop = kRulerHeight + tracks * kTrackHeight + 4;
    g.waveHeight = std::max(size.y - g.waveTop, 24.0f);
    g.view = frame.view;

    // The whole canvas is a single ImGui item. zoom() and handleMouse() ask about the last item
    // submitted, so no other item may come between this button and the call to handleMouse().
    ImGui::InvisibleButton("##timeline", ImVec2(g.width, std::max(size.y, g.waveTop + 24)),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonMiddle);
    frame.landmarks.markItem("timeline");
    frame.landmarks.mark("ruler", g.origin,
                         ImVec2(g.origin.x + g.width, g.origin.y + kRulerHeight));
    handleMouse(g, frame);
    g.view = frame.view;  // after a zoom

    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(g.origin, ImVec2(g.origin.x + g.width, g.origin.y + size.y), true);
    if (waveform) drawWaveform(draw, g, *waveform);
    drawClips(draw, g, frame);
    drawRuler(draw, g, frame);
    const float x = g.x(frame.position);
    draw->AddLine(ImVec2(x, g.origin.y), ImVec2(x, g.origin.y + size.y), kPlayheadColour, 1.5f);
    draw->PopClipRect();
}

void TimelinePanel::drawRuler(ImDrawList* draw, const Geometry& g, const EditorFrame& frame) const {
    const ImVec2 end(g.origin.x + g.width, g.origin.y + g.rulerHeight);
    draw->AddRectFilled(g.origin, end, IM_COL32(40, 44, 54, 255));
    if (frame.loopTo > frame.loopFrom) {
        draw->AddRectFilled(ImVec2(g.x(frame.loopFrom), g.origin.y),
                            ImVec2(g.x(frame.loopTo), end.y), IM_COL32(60, 120, 200, 120));
    }
    const double step = rulerStep(g.view.length() / g.width);
    // Starts at the first multiple of the step inside the view: with a view from 3.2 and a step of
    // 2, the labels run 4, 6, 8.
    for (double s = std::ceil(g.view.from / step) * step; s <= g.view.to; s += step) {
        const float x = g.x(s);
        draw->AddLine(ImVec2(x, end.y - 6), ImVec2(x, end.y), IM_COL32(170, 170, 180, 255));
        char label[32];
        std::snprintf(label, sizeof label, step < 1 ? "%.2f" : "%.0f", s);
        draw->AddText(ImVec2(x + 2, g.origin.y + 2), IM_COL32(170, 170, 180, 255), label);
    }
    // The show's end.
    const float endX = g.x(frame.end);
    draw->AddLine(ImVec2(endX, g.origin.y), ImVec2(endX, g.origin.y + g.waveTop + g.waveHeight),
                  IM_COL32(120, 120, 130, 255));
}

void TimelinePanel::drawClips(ImDrawList* draw, const Geometry& g, EditorFrame& frame) {
    const auto& tracks = frame.document.model().tracks;
    for (size_t t = 0; t < tracks.size(); ++t) {
        const float top = g.origin.y + g.rulerHeight + static_cast<float>(t) * g.trackHeight;
        for (size_t c = 0; c < tracks[t].size(); ++c) {
            const bool dragged = drag_ && drag_->track == t && drag_->clip == c;
            // The dragged clip is drawn from the drag's own copy, so its bar follows the mouse
            // whatever the model holds at that moment.
            const ClipRecord& clip = dragged ? drag_->now : tracks[t][c];
            const double start = seconds(clip.start), end = seconds(clip.end);
            // A clip outside the view gets no landmark either, since the mark is set at the end of
            // this loop's body.
            if (end < g.view.from || start > g.view.to) continue;
            const ImVec2 min(g.x(start), top + 2);
            // Very short clips still get a bar two pixels wide.
            const ImVec2 max(std::max(g.x(end), min.x + 2), top + g.trackHeight - 2);
            // The end is exclusive, so where one clip ends and the next starts, only the later one
            // shows as active.
            const bool active = frame.position >= start && frame.position < end;
            const bool selected = clip.item == frame.selected;
            const ImU32 fill = active ? IM_COL32(70, 110, 170, 255) : IM_COL32(50, 70, 105, 255);
            draw->AddRectFilled(min, max, fill, 3);
            draw->AddRect(min, max, selected ? kSelectionColour : IM_COL32(90, 120, 170, 255), 3, 0,
                          selected ? 2.0f : 1.0f);
            const std::string& name = frame.document.nameOf(clip.item);
            draw->PushClipRect(min, max, true);
            draw->AddText(ImVec2(min.x + 4, min.y + 2), IM_COL32(230, 230, 235, 255),
                          name.empty() ? "?" : name.c_str());
            draw->PopClipRect();
            frame.landmarks.mark(clipAddress(frame, t, c), min, max);
        }
    }
}

void TimelinePanel::drawWaveform(ImDrawList* draw, const Geometry& g,
                                 const Waveform& waveform) const {
    const float middle = g.origin.y + g.waveTop + g.waveHeight / 2;
    const float half = g.waveHeight / 2 - 2;
    const double perPixel = g.view.length() / g.width;
    for (int px = 0; px < static_cast<int>(g.width); ++px) {
        const double from = g.view.from + px * perPixel;
        const Waveform::Span span = waveform.span(from, from + perPixel);
        // An undecoded stretch comes back as 0, 0 and is passed over, as is one whose samples are
        // all equal.
        if (span.high <= span.low) continue;
        const float x = g.origin.x + static_cast<float>(px) + 0.5f;
        // Screen y grows downwards, so samples are subtracted from the middle; the extra pixel
        // keeps a nearly flat span visible.
        draw->AddLine(ImVec2(x, middle - span.high * half), ImVec2(x, middle - span.low * half + 1),
                      IM_COL32(90, 160, 120, 255));
    }
}

void TimelinePanel::zoom(const Geometry& g, EditorFrame& frame) const {
    const ImGuiIO& io = ImGui::GetIO();
    if (!ImGui::IsItemHovered()) return;
    TimeRange& view = frame.view;
    if (io.MouseWheel != 0) {
        const double at = g.seconds(io.MousePos.x);
        // One wheel notch up shortens the view to 85 percent, and one down lengthens it by the
        // inverse.
        const double factor = std::pow(0.85, io.MouseWheel);
        const double length = std::clamp(view.length() * factor, 0.5, frame.end * 1.2);
        // Keeps the time under the mouse at the same pixel. With a view of 0 to 10, the mouse at 4
        // and a new length of 8.5, from becomes 4 - 4 * 0.85 = 0.6 and to 9.1; 4 is still 40
        // percent across. view.to must change after this line, which needs the old length.
        view.from = at - (at - view.from) * length / view.length();
        view.to = view.from + length;
    }
    if (io.MouseWheelH != 0) {
        const double shift = -io.MouseWheelH * view.length() * 0.1;
        view.from += shift;
        view.to += shift;
    }
    if (ImGui::IsMouseDragging(ImGuiMouseButton_Middle)) {
        // The sign is negated so that the content moves with the hand: dragging right brings
        // earlier times into view. MouseDelta is one frame's movement, so the shifts add up over
        // the drag.
        const double shift = -io.MouseDelta.x / g.width * view.length();
        view.from += shift;
        view.to += shift;
    }
}

std::optional<TimelinePanel::ClipDrag> TimelinePanel::clipAt(const Geometry& g,
                                                             const EditorFrame& frame,
                                                             ImVec2 at) const {
    const float row = (at.y - g.origin.y - g.rulerHeight) / g.trackHeight;
    const auto& tracks = frame.document.model().tracks;
    // The range is tested before the cast, which would truncate a row of -0.5, a point on the
    // ruler, to track 0.
    if (row < 0 || row >= static_cast<float>(tracks.size())) return std::nullopt;
    const auto t = static_cast<size_t>(row);
    for (size_t c = 0; c < tracks[t].size(); ++c) {
        const ClipRecord& clip = tracks[t][c];
        const float left = g.x(seconds(clip.start)), right = g.x(seconds(clip.end));
        // The grip zones reach 5 pixels beyond the bar on both sides. Where the zones of two
        // neighbours overlap, the clip that comes first in the track takes the press.
        if (at.x < left - kGripPixels || at.x > right + kGripPixels) continue;
        ClipDrag drag{t,    c,    Grip::Body,          g.seconds(at.x),
                      clip, clip, seconds(clip.start), seconds(clip.end)};
        // Narrow bars are moved whole.
        if (right - left > 4 * kGripPixels) {
            // The bar is wider than 20 pixels here, so the two zones cannot meet. For a bar from
            // 100 to 160, a press at 95 to 105 takes the start, one at 155 to 165 the end, and the
            // rest moves the clip.
            if (at.x <= left + kGripPixels) drag.grip = Grip::Start;
            if (at.x >= right - kGripPixels) drag.grip = Grip::End;
        }
        return drag;
    }
    return std::nullopt;
}

void TimelinePanel::handleMouse(const Geometry& g, EditorFrame& frame) {
    zoom(g, frame);
    const ImGuiIO& io = ImGui::GetIO();
    // The button also answers to the middle mouse button, which pans, so activation alone is not
    // enough to start a gesture.
    if (ImGui::IsItemActivated() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        const ImVec2 at = io.MousePos;
        if (at.y < g.origin.y + g.rulerHeight) {
            if (io.KeyShift)
                loopStart_ = std::max(0.0, snapped(g.seconds(at.x)));
            else
                scrubbing_ = true;
        } else if ((drag_ = clipAt(g, frame, at))) {
            frame.control.select(drag_->original.item);
        }
    }
    const bool held = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);
    const double under = std::clamp(g.seconds(io.MousePos.x), 0.0, frame.end);
    // The release frame still seeks once before the gesture ends; the loop below is ended in the
    // same way.
    if (scrubbing_) {
        frame.control.seek(under);
        if (!held) scrubbing_ = false;
    }
    if (loopStart_) {
        const double a = *loopStart_, b = snapped(under);
        // Ordering the two ends lets the loop be dragged to the left of its starting point as
        // well.
        frame.control.setLoop(std::min(a, b), std::max(a, b));
        if (!held) loopStart_.reset();
    }
    if (!drag_) return;
    if (held) {
        // The movement is measured from the press and applied to the original times, so rounding
        // does not build up from frame to frame.
        const double moved = snapped(g.seconds(io.MousePos.x) - drag_->grabbed);
        const double start = seconds(drag_->original.start), end = seconds(drag_->original.end);
        double newStart = start, newEnd = end;
        if (drag_->grip != Grip::End) newStart = std::max(0.0, snapped(start + moved));
        // The end is derived from the new start and not snapped itself, which keeps the length,
        // also when the start is stopped at 0. A clip from 1.2 to 2.005 moved by 0.1 becomes 1.3
        // to 2.105.
        if (drag_->grip == Grip::Body) newEnd = newStart + (end - start);
        if (drag_->grip == Grip::End)
            newEnd = std::max(start + kMinClipSeconds, snapped(end + moved));
        // A dragged start stops kMinClipSeconds before the end, as a dragged end stops that far
        // after the start, so the ends cannot cross.
        if (drag_->grip == Grip::Start) newStart = std::min(newStart, end - kMinClipSeconds);
        ClipRecord now = drag_->original;
        now.start = authoring::fixedSteps(newStart);
        now.end = authoring::fixedSteps(newEnd);
        // Comparing in steps sends a preview only when the clip really changes, not on each frame
        // the button is held. The times in seconds are kept beside the steps because finishDrag()
        // writes those.
        if (now.start != drag_->now.start || now.end != drag_->now.end) {
            drag_->now = now;
            drag_->start = newStart;
            drag_->end = newEnd;
            frame.control.previewClip({drag_->track, drag_->clip, now});
        }
        return;
    }
    finishDrag(frame);
}

void TimelinePanel::finishDrag(EditorFrame& frame) {
    // Copied first, because the reset ends the drag before any call to the control.
    const ClipDrag drag = *drag_;
    drag_.reset();
    // A plain click, or a drag brought back to where it began, leaves the source unedited.
    if (drag.now.start == drag.original.start && drag.now.end == drag.original.end) {
        frame.control.endPreview();
        return;
    }
    const std::string at = clipAddress(frame, drag.track, drag.clip);
    const std::string start = authoring::editNumber(drag.start);
    const std::string end = authoring::editNumber(drag.end);
    // Only the times the grip moved are written; a body drag passes both in one call.
    switch (drag.grip) {
        case Grip::Body:
            frame.control.setValues({{at + ".start", start}, {at + ".end", end}},
                                    "move " + at + " to " + start);
            break;
        case Grip::Start:
            frame.control.setValues({{at + ".start", start}}, "start " + at + " at " + start);
            break;
        case Grip::End:
            frame.control.setValues({{at + ".end", end}}, "end " + at + " at " + end);
            break;
    }
}

// Counts the item's clips in the tracks above and, within this track, before this clip. If track 0
// holds A, B, A and track 1 holds A, that last clip is A's index 2. The order is that of the
// model, not of the start times.
std::string TimelinePanel::clipAddress(const EditorFrame& frame, size_t track, size_t clip) {
    const auto& tracks = frame.document.model().tracks;
    const int32_t item = tracks[track][clip].item;
    int index = 0;
    for (size_t t = 0; t <= track; ++t)
        for (size_t c = 0; c < tracks[t].size() && (t < track || c < clip); ++c)
            if (tracks[t][c].item == item) ++index;
    return "timeline." + frame.document.nameOf(item) + "[" + std::to_string(index) + "]";
}

}  // namespace qf::editor
