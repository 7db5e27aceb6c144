/*
 * Shows the keys and curve of one animated field and lets the mouse edit them. Each draw follows
 * the selection, takes the field's held value, handles the mouse and then paints, so a zoom or
 * drag shows in the same frame. Adding, removing and retyping keys go out as text assignments
 * through frame.control. A drag is previewed as a changed record while the button is down and
 * becomes assignments on release. The shown field, component, view, selected key and drag persist
 * between frames, and show() resets them together when the field changes.
 */
#include "curve_panel.h"

#include <algorithm>
#include <cmath>

#include "core/animation_operator.h"
#include "core/graph.h"
#include "live_edit.h"
#include "show_vocabulary.h"

namespace qf::editor {

namespace {

using namespace qf::authoring;

// Half the width and height of a key's diamond, in pixels; the mouse is given 2 more on each side.
constexpr float kKeyPixels = 5;

// Used for values, tension, continuity and bias as well as times: all are stored in the same fixed
// steps.
double seconds(int32_t steps) {
    return fixedStepsToFloat(steps);
}

const std::string_view kComponentNames[] = {"x", "y", "z", "w"};

}  // namespace

// Writes a curve's keys as a flow list for the source: a plain key as a [time, value] pair, any
// other as a map that names what differs from zero.
std::string keysText(const CurveRecord& curve) {
    std::string out = "[";
    for (size_t i = 0; i < curve.keys.size(); ++i) {
        const CurveKeyRecord& k = curve.keys[i];
        out += i ? ", " : "";
        const std::string time = editNumber(seconds(k.time)), value = editNumber(seconds(k.value));
        // The pair has no place for shape or type, so one nonzero setting is enough to need the
        // map; otherwise that setting would be lost when the list is written.
        const bool plain =
            k.tension == 0 && k.continuity == 0 && k.bias == 0 && k.inType == 0 && k.outType == 0;
        if (plain) {
            out += "[" + time + ", " + value + "]";
            continue;
        }
        out += "{time: " + time + ", value: " + value;
        for (const auto& [name, steps] :
             {std::pair{"tension", k.tension}, std::pair{"continuity", k.continuity},
              std::pair{"bias", k.bias}})
            if (steps) out += std::string(", ") + name + ": " + editNumber(seconds(steps));
        // The remainder keeps the index within 0 to 3: a type of 5 takes the name at 1.
        const auto in = kInterpolationNames[k.inType % 4],
                   outType = kInterpolationNames[k.outType % 4];
        if (k.inType == k.outType)
            out += ", type: " + std::string(in);
        else
            out += ", in: " + std::string(in) + ", out: " + std::string(outType);
        out += "}";
    }
    return out + "]";
}

void CurvePanel::show(int32_t item, size_t field) {
    // Asking again for the field already shown keeps its zoom, selection and any drag under way.
    if (item == item_ && field == field_) return;
    item_ = item;
    field_ = field;
    component_ = 0;
    fitted_ = false;
    selectedKey_ = -1;
    drag_.reset();
}

// Moves the panel to the selected node's first animated field. A node without one leaves the panel
// on the curve it had.
void CurvePanel::follow(const EditorFrame& frame) {
    // The node already shown is skipped, or a field chosen through show() would be replaced by the
    // node's first animated one at the next draw.
    if (frame.selected == item_ || frame.selected < 1) return;
    const auto& nodes = frame.document.model().main.nodes;
    if (frame.selected > static_cast<int32_t>(nodes.size())) return;
    const auto& fields = nodes[static_cast<size_t>(frame.selected - 1)].fields;
    for (size_t f = 0; f < fields.size(); ++f) {
        const auto* p = std::get_if<StreamParameter>(&fields[f].value);
        if (p && p->mode == kAnimated) {
            show(frame.selected, f);
            return;
        }
    }
}

void CurvePanel::fit(const CurveRecord& curve) {
    double t0 = 1e30, t1 = -1e30, v0 = 1e30, v1 = -1e30;
    for (const CurveKeyRecord& k : curve.keys) {
        t0 = std::min(t0, seconds(k.time));
        t1 = std::max(t1, seconds(k.time));
        v0 = std::min(v0, seconds(k.value));
        v1 = std::max(v1, seconds(k.value));
    }
    // The minimum margins keep the view from having no extent when keys share a time or value. A
    // single key at time 2, value 1 gives times 1.5 to 2.5 and values 0.75 to 1.25; keys from 0 to
    // 10 give times -1 to 11.
    const double tPad = std::max(0.5, (t1 - t0) * 0.1), vPad = std::max(0.25, (v1 - v0) * 0.15);
    view_ = {t0 - tPad, t1 + tPad, v0 - vPad, v1 + vPad};
    fitted_ = true;
}

// The field's path in the source, to which callers add .keys and the like. The component index is
// added just for parameters of several components.
std::string CurvePanel::address(const EditorFrame& frame) const {
    const auto& node = frame.document.model().main.node(item_);
    std::string at = frame.document.addressOf(item_) + "." + node.schema->fields[field_].name;
    if (componentCount(node.schema->fields[field_].param) > 1)
        at += "[" + std::to_string(component_) + "]";
    return at;
}

void CurvePanel::draw(EditorFrame& frame) {
    follow(frame);
    const auto& nodes = frame.document.model().main.nodes;
    // The item is checked against the current nodes at every draw, since the document may have
    // changed since it was chosen.
    const ParameterValueRecord* value = item_ >= 1 && item_ <= static_cast<int32_t>(nodes.size())
                                            ? frame.control.heldValue(item_, field_)
                                            : nullptr;
    if (!value || value->mode != kAnimated || value->curves.empty()) {
        ImGui::TextDisabled("No keyed field selected: a field's right-click menu keys it.");
        // No selected item is 0, so follow() looks at the selection again at each draw and finds a
        // field as soon as it is keyed.
        item_ = 0;
        return;
    }
    // The field may now hold fewer curves than when the component was picked: with one curve left,
    // component 2 becomes 0.
    component_ = std::min(component_, static_cast<int>(value->curves.size()) - 1);
    const CurveRecord& curve = value->curves[static_cast<size_t>(component_)];
    // Fitted once per field or component; later edits leave the view where the user put it.
    if (!fitted_) fit(curve);
    ImGui::Text("%s", address(frame).c_str());
    // A field with a single curve gets no component buttons.
    for (int c = 0; value->curves.size() > 1 && c < static_cast<int>(value->curves.size()); ++c) {
        ImGui::SameLine();
        if (ImGui::RadioButton(std::string(kComponentNames[c]).c_str(), component_ == c)) {
            component_ = c;
            fitted_ = false;
            selectedKey_ = -1;
        }
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("fit")) fit(curve);
    Canvas c;
    c.origin = ImGui::GetCursorScreenPos();
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // A floor for a panel squeezed to nothing: ImGui needs an item with a size, and dragTo divides
    // by both sides.
    c.size = ImVec2(std::max(available.x, 50.0f), std::max(available.y, 40.0f));
    c.view = view_;
    // Makes the canvas an ImGui item. handleMouse asks about the last item, so no other item may
    // come between this and that call.
    ImGui::InvisibleButton("##curve", c.size,
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    frame.landmarks.markItem("curve");
    handleMouse(frame, c, *value);
    // Copied again because the wheel may have changed view_ in handleMouse.
    c.view = view_;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(c.origin, ImVec2(c.origin.x + c.size.x, c.origin.y + c.size.y), true);
    drawCurve(draw, c, frame);
    // During a drag the keys are painted from the drag's own record, where the moved key already
    // is.
    drawKeys(draw, c, drag_ ? drag_->now.curves[static_cast<size_t>(component_)] : curve);
    for (size_t k = 0; frame.landmarks.enabled && k < curve.keys.size(); ++k) {
        const ImVec2 p = c.at(seconds(curve.keys[k].time), seconds(curve.keys[k].value));
        frame.landmarks.mark("key:" + std::to_string(k), ImVec2(p.x - kKeyPixels, p.y - kKeyPixels),
                             ImVec2(p.x + kKeyPixels, p.y + kKeyPixels));
    }
    drawPlayhead(draw, c, frame);
    draw->PopClipRect();
    keyMenu(frame, *value);
}

// Samples the operator in the built graph instead of interpolating the keys here, so the line is
// what that operator evaluates to. Without such an operator the zero lines are still drawn.
void CurvePanel::drawCurve(ImDrawList* draw, const Canvas& c, const EditorFrame& frame) const {
    Operator* node = frame.graph.item(item_);
    const ClassSchema* schema = node ? findClass(node->getType()) : nullptr;
    AnimationOperator* curve = schema ? curveOf(*node, *schema, field_, component_) : nullptr;
    // Zero lines and the playhead in the curve's own time.
    const ImVec2 zero = c.at(0, 0);
    draw->AddLine(ImVec2(c.origin.x, zero.y), ImVec2(c.origin.x + c.size.x, zero.y),
                  IM_COL32(60, 62, 70, 255));
    draw->AddLine(ImVec2(zero.x, c.origin.y), ImVec2(zero.x, c.origin.y + c.size.y),
                  IM_COL32(60, 62, 70, 255));
    if (!curve) return;
    // One sample for every two pixels, and at least two because the step divides by columns - 1. A
    // width of 400 gives 200 samples, the first at t0 and the last at t1.
    const int columns = std::max(2, static_cast<int>(c.size.x / 2));
    std::vector<ImVec2> points;
    points.reserve(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        const double t = c.view.t0 + (c.view.t1 - c.view.t0) * i / (columns - 1);
        points.push_back(c.at(t, curve->evaluate(static_cast<float>(t))));
    }
    draw->AddPolyline(points.data(), columns, IM_COL32(120, 200, 255, 255), 0, 1.5f);
}

// Last of all: the one thing that moves as the show plays (the panels draw again only what
// changed).
void CurvePanel::drawPlayhead(ImDrawList* draw, const Canvas& c, const EditorFrame& frame) const {
    Operator* node = frame.graph.item(item_);
    const ClassSchema* schema = node ? findClass(node->getType()) : nullptr;
    AnimationOperator* curve = schema ? curveOf(*node, *schema, field_, component_) : nullptr;
    if (!curve) return;
    // A curve with an input runs on that input's value, not on the show's time, so the playhead is
    // placed by it.
    const float now = curve->inputCount() > 0 ? scalarValue(curve->input(0)) : frame.time;
    const float x = c.at(now, 0).x;
    draw->AddLine(ImVec2(x, c.origin.y), ImVec2(x, c.origin.y + c.size.y), kPlayheadColour);
}

void CurvePanel::drawKeys(ImDrawList* draw, const Canvas& c, const CurveRecord& curve) const {
    for (size_t k = 0; k < curve.keys.size(); ++k) {
        const ImVec2 p = c.at(seconds(curve.keys[k].time), seconds(curve.keys[k].value));
        const ImU32 colour =
            static_cast<int>(k) == selectedKey_ ? kSelectionColour : IM_COL32(230, 230, 240, 255);
        draw->AddQuadFilled(ImVec2(p.x, p.y - kKeyPixels), ImVec2(p.x + kKeyPixels, p.y),
                            ImVec2(p.x, p.y + kKeyPixels), ImVec2(p.x - kKeyPixels, p.y), colour);
    }
}

void CurvePanel::handleMouse(EditorFrame& frame, const Canvas& c,
                             const ParameterValueRecord& value) {
    // The steps below run in a set order: zoom, add, menu, select, delete, drag. Adding and
    // deleting return at once, since curve and the key indices describe the keys as they were
    // before the edit.
    const ImGuiIO& io = ImGui::GetIO();
    const CurveRecord& curve = value.curves[static_cast<size_t>(component_)];
    auto keyUnder = [&](ImVec2 at) {
        for (size_t k = 0; k < curve.keys.size(); ++k) {
            const ImVec2 p = c.at(seconds(curve.keys[k].time), seconds(curve.keys[k].value));
            // A square of 7 pixels to each side of the key's centre; where keys overlap, the
            // earliest one is taken.
            if (std::fabs(p.x - at.x) <= kKeyPixels + 2 && std::fabs(p.y - at.y) <= kKeyPixels + 2)
                return static_cast<int>(k);
        }
        return -1;
    };
    if (ImGui::IsItemHovered() && io.MouseWheel != 0) {
        // Scales both ends about the time under the mouse, which therefore stays in place. With a
        // view of 0 to 10, the mouse at 4 and one notch up, the view becomes 0.6 to 9.1. The value
        // axis is not zoomed.
        const double at = c.time(io.MousePos.x), factor = std::pow(0.85, io.MouseWheel);
        view_.t0 = at - (at - view_.t0) * factor;
        view_.t1 = at + (view_.t1 - at) * factor;
    }
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) &&
        keyUnder(io.MousePos) < 0) {
        CurveRecord added = curve;
        const int32_t t = fixedSteps(c.time(io.MousePos.x));
        CurveKeyRecord key;
        key.time = t;
        key.value = fixedSteps(c.value(io.MousePos.y));
        // The first key at or after the new time: inserting before it keeps the times increasing.
        // With keys at 0 and 2, time 1 goes between them; a time equal to a key's in steps adds
        // nothing.
        const auto at = std::find_if(added.keys.begin(), added.keys.end(),
                                     [&](const CurveKeyRecord& k) { return k.time >= t; });
        if (at == added.keys.end() || at->time != t) {
            added.keys.insert(at, key);
            writeKeys(frame, added, "add a key to " + address(frame));
        }
        return;
    }
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        // Kept in a member because keyMenu draws the popup in later frames, when the mouse has
        // moved on.
        menuKey_ = keyUnder(io.MousePos);
        if (menuKey_ >= 0) ImGui::OpenPopup("##key");
    }
    // Either button activates the canvas, so the left one is asked for by name; a right click then
    // opens the menu without starting a drag. A left click on empty canvas clears the selection.
    if (ImGui::IsItemActivated() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        selectedKey_ = keyUnder(io.MousePos);
        if (selectedKey_ >= 0) drag_ = startDrag(frame, value, selectedKey_, io.MousePos);
    }
    // The last key cannot be deleted, so a curve is never emptied from here.
    if (ImGui::IsWindowFocused() && selectedKey_ >= 0 &&
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete)) && curve.keys.size() > 1) {
        CurveRecord fewer = curve;
        fewer.keys.erase(fewer.keys.begin() + selectedKey_);
        // The index would now name the following key, or none.
        selectedKey_ = -1;
        writeKeys(frame, fewer, "remove a key of " + address(frame));
        return;
    }
    if (!drag_) return;
    if (ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        dragTo(frame, c, io.MousePos);
        return;
    }
    // Reached once, when the button has been let go. The drag is copied and cleared first, so it
    // is over whichever way the method ends.
    const Drag drag = *drag_;
    drag_.reset();
    const auto k = static_cast<size_t>(drag.key);
    const auto& key = drag.now.curves[static_cast<size_t>(component_)].keys[k];
    const auto& was = drag.original.curves[static_cast<size_t>(component_)].keys[k];
    std::vector<Assignment> sets;
    const std::string at = address(frame) + ".keys[" + std::to_string(drag.key) + "]";
    // Compared in stored steps, so an axis that ends where it began is left out and its text in
    // the source stays untouched.
    if (key.time != was.time) sets.push_back({at + ".time", editNumber(drag.newTime)});
    if (key.value != was.value) sets.push_back({at + ".value", editNumber(drag.newValue)});
    if (sets.empty()) {
        // Nothing to write, but dragTo may have previewed a move that was then taken back.
        frame.control.endPreview();
        return;
    }
    // Time and value go in one call, under one label.
    frame.control.setValues(sets, "move " + at);
}

CurvePanel::Drag CurvePanel::startDrag(const EditorFrame& frame, const ParameterValueRecord& value,
                                       int key, ImVec2 mouse) const {
    const auto& k = value.curves[static_cast<size_t>(component_)].keys[static_cast<size_t>(key)];
    // The starting numbers come from the stored steps at first and serve as the fallback if the
    // source text cannot be read as numbers.
    Drag drag{key, value, value, mouse, seconds(k.time), seconds(k.value), 0, 0};
    // The numbers as written, so that what is not moved is written back as it was.
    const std::string at = address(frame) + ".keys[" + std::to_string(key) + "]";
    try {
        drag.time = std::stod(frame.document.source().value(at + ".time").text);
        drag.value = std::stod(frame.document.source().value(at + ".value").text);
    } catch (const std::exception&) {
    }
    // Until the mouse moves the key, the new numbers are the old ones.
    drag.newTime = drag.time;
    drag.newValue = drag.value;
    return drag;
}

// Between its neighbours: a curve's times strictly increase.
void CurvePanel::dragTo(EditorFrame& frame, const Canvas& c, ImVec2 mouse) {
    Drag& d = *drag_;
    // Neighbours and starting point come from the drag's original, and the movement is measured
    // from where the key was grabbed, so rounding does not build up from frame to frame.
    const auto& keys = d.original.curves[static_cast<size_t>(component_)].keys;
    const auto k = static_cast<size_t>(d.key);
    const double perPixelT = (c.view.t1 - c.view.t0) / c.size.x;
    const double perPixelV = (c.view.v1 - c.view.v0) / c.size.y;
    // The movement is rounded to 0.001, not the result: a key at 1.2345 moves to 1.2355, keeping
    // its last digit. With 10 seconds across 400 pixels, 3 pixels move it by 0.075.
    double t = d.time + std::round((mouse.x - d.grabbed.x) * perPixelT / 0.001) * 0.001;
    // Subtracted because screen y grows downwards while values grow upwards.
    double v = d.value - std::round((mouse.y - d.grabbed.y) * perPixelV / 0.001) * 0.001;
    if (mouse.x == d.grabbed.x) t = d.time;
    if (mouse.y == d.grabbed.y) v = d.value;
    // Between neighbours at 1 and 2 the key stays within 1.001 and 1.999; the first and last keys
    // are free on their outer side.
    if (k > 0) t = std::max(t, seconds(keys[k - 1].time) + 0.001);
    if (k + 1 < keys.size()) t = std::min(t, seconds(keys[k + 1].time) - 0.001);
    ParameterValueRecord now = d.original;
    CurveKeyRecord& key = now.curves[static_cast<size_t>(component_)].keys[k];
    // An unmoved axis keeps its exact steps. A moved one goes through the text that release will
    // write and back, so the preview has the steps that text stands for.
    key.time = t == d.time ? keys[k].time : fixedSteps(std::stod(editNumber(t)));
    key.value = v == d.value ? keys[k].value : fixedSteps(std::stod(editNumber(v)));
    const auto& was = d.now.curves[static_cast<size_t>(component_)].keys[k];
    // Mouse movement too small to change a step sends no new preview.
    if (key.time == was.time && key.value == was.value) return;
    d.now = now;
    d.newTime = t;
    d.newValue = v;
    frame.control.previewParameter(item_, field_, now);
}

void CurvePanel::keyMenu(EditorFrame& frame, const ParameterValueRecord& value) {
    // Called at every draw; it does nothing until handleMouse has opened the popup.
    if (!ImGui::BeginPopup("##key")) return;
    const CurveRecord& curve = value.curves[static_cast<size_t>(component_)];
    // The popup can stay open while the keys change, so its index is checked again. EndPopup is
    // still due, as BeginPopup returned true.
    if (menuKey_ < 0 || menuKey_ >= static_cast<int>(curve.keys.size())) {
        ImGui::EndPopup();
        return;
    }
    const std::string at = address(frame) + ".keys[" + std::to_string(menuKey_) + "]";
    const CurveKeyRecord& key = curve.keys[static_cast<size_t>(menuKey_)];
    for (size_t i = 0; i < kInterpolationNames.size(); ++i) {
        const std::string name(kInterpolationNames[i]);
        // Ticked when both sides have this type. A key whose in and out types differ shows no
        // tick, and choosing an entry sets both through .type.
        const bool now = key.inType == i && key.outType == i;
        if (ImGui::MenuItem(name.c_str(), nullptr, now) && !now)
            frame.control.setValues({{at + ".type", name}}, "make " + at + " " + name);
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Remove", nullptr, false, curve.keys.size() > 1)) {
        CurveRecord fewer = curve;
        fewer.keys.erase(fewer.keys.begin() + menuKey_);
        // Cleared even if another key was selected, since the keys after the removed one have
        // moved down by one.
        selectedKey_ = -1;
        writeKeys(frame, fewer, "remove " + at);
    }
    ImGui::EndPopup();
}

// Replaces the whole key list in one assignment, for edits that change the number of keys. A drag
// sets a key's .time and .value instead and leaves the rest of the list as written.
void CurvePanel::writeKeys(EditorFrame& frame, const CurveRecord& curve, const std::string& label) {
    frame.control.setValues({{address(frame) + ".keys", keysText(curve)}}, label);
}

}  // namespace qf::editor
