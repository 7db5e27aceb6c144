/*
 * Draws the controls for the selected node's fields and turns each edit into text for the source.
 * On every frame draw walks the node's fields and picks a control by the parameter's mode or the
 * raw value's type. A constant's change is previewed and kept in pending_, then commit writes it
 * once the control is let go; raw fields keep their half-typed text in typing_ and write it when
 * left. Links, keys, defaults and kept values go straight to setValues. The free helpers convert
 * between stored integers, the doubles the controls work on and the source's text.
 */
#include "fields_panel.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/float_operator.h"
#include "core/graph.h"
#include "curve_panel.h"
#include "live_edit.h"

namespace qf::editor {

namespace {

using namespace qf::authoring;

// Ranges wider than this are dragged rather than slid: a slider over -8192..8191 moves in steps
// too coarse to aim.
constexpr double kWidestSlider = 1000;

// Tells whether stored components are plain whole numbers. Colours count as such because they are
// held as bytes; the other kinds that fail this test are held in fixed steps and need converting
// both ways.
bool integerComponents(ParamKind kind) {
    return kind == ParamKind::Color || isIntegerKind(kind);
}

// Text that does not start with a number gives 0, since from_chars then leaves v as it was.
double parsed(const std::string& text) {
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// The one spelling of a component for the source. commit also compares values through it, so two
// numbers that would be written alike count as equal.
std::string componentText(ParamKind kind, double v) {
    return integerComponents(kind) ? std::to_string(std::lround(v)) : editNumber(v);
}

// Speaks of the item drawn last, so it has to be called right after the control or the name it
// explains.
void fieldTooltip(const ClassSchema& schema, const FieldSchema& field) {
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(360);
    ImGui::Text("%s", field.doc.meaning);
    const std::string range = rangeText(field);
    // A missing unit or onlyWith is told in two ways: the unit is then an empty string, while
    // onlyWith is a null pointer.
    if (*field.doc.unit) ImGui::TextDisabled("unit: %s", field.doc.unit);
    if (!range.empty()) ImGui::TextDisabled("values: %s", range.c_str());
    ImGui::TextDisabled("default: %s", fieldDefault(schema, field).c_str());
    if (field.doc.onlyWith) ImGui::TextDisabled("only with %s on", field.doc.onlyWith);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

// Nodes a parameter of this kind may link to, by name: scalars, or the adapters of vectors.
std::vector<int32_t> linkCandidates(const EditorDocument& document, ParamKind kind) {
    const int components = componentCount(kind);
    std::vector<int32_t> items;
    const auto& nodes = document.model().main.nodes;
    for (const auto& node : nodes) {
        // Links are written to the source by name, so a node without one cannot be offered.
        if (document.nameOf(node.item).empty()) continue;
        const std::string_view cls = node.schema->name;
        // One component takes any node of the scalar family, two take a Float2Adapter, and every
        // other count takes a Float4Adapter.
        const bool fits = components == 1   ? node.schema->family == Family::Scalar
                          : components == 2 ? cls == "Float2Adapter"
                                            : cls == "Float4Adapter";
        if (fits) items.push_back(node.item);
    }
    return items;
}

// The node's slider for one scalar: a list for named values, a slider inside a narrow range,
// a drag otherwise. Returns whether it changed.
bool scalarControl(const FieldSchema& field, double& value) {
    const FieldDoc& doc = field.doc;
    const bool integer = integerComponents(field.param);
    if (!doc.values.empty()) {
        // The current number is shown even when no named value matches it; the name is added only
        // where one does.
        const int32_t now = static_cast<int32_t>(std::lround(value));
        std::string preview = std::to_string(now);
        for (const NamedValue& v : doc.values)
            if (v.value == now) preview += " " + std::string(v.name);
        bool changed = false;
        if (ImGui::BeginCombo("##value", preview.c_str())) {
            for (const NamedValue& v : doc.values) {
                const std::string label = std::to_string(v.value) + " " + v.name;
                if (ImGui::Selectable(label.c_str(), v.value == now)) {
                    value = v.value;
                    changed = true;
                }
            }
            ImGui::EndCombo();
        }
        return changed;
    }
    // A slider needs both ends documented and at most 1000 between them: 0 to 1000 slides, while
    // -8192 to 8191 spans 16383 and is dragged.
    const bool bounded = doc.min > -kUnlimited && doc.max < kUnlimited;
    const bool slider = bounded && doc.max - doc.min <= kWidestSlider;
    if (integer) {
        int v = static_cast<int>(std::lround(value));
        // An open end becomes half the int range. With both ends open, hi - lo is 1073741823 +
        // 1073741824 = 2147483647, which still fits in an int.
        const int lo = doc.min > -kUnlimited ? static_cast<int>(doc.min) : INT32_MIN / 2;
        const int hi = doc.max < kUnlimited ? static_cast<int>(doc.max) : INT32_MAX / 2;
        const bool changed = slider ? ImGui::SliderInt("##value", &v, lo, hi)
                                    : ImGui::DragInt("##value", &v, 0.2f, lo, hi);
        // The rounded number is stored even when nothing moved, so callers must go by the returned
        // flag and not by comparing values.
        value = v;
        return changed;
    }
    float v = static_cast<float>(value);
    const float lo = doc.min > -kUnlimited ? static_cast<float>(doc.min) : -8192.0f;
    const float hi = doc.max < kUnlimited ? static_cast<float>(doc.max) : 8191.999f;
    // The drag moves by one percent of the value per pixel, but never by less than 0.005: at 200 a
    // pixel is worth 2, at 0.1 it is worth 0.005. A value of 0 can therefore still be dragged away
    // from 0.
    const float speed = std::max(0.005f, std::fabs(v) * 0.01f);
    const bool changed = slider ? ImGui::SliderFloat("##value", &v, lo, hi, "%.3f")
                                : ImGui::DragFloat("##value", &v, speed, lo, hi, "%.3f");
    value = v;
    return changed;
}

// Edits all the components as one ImGui item, so that being let go is reported once for the whole
// vector. A colour must come with four components and other kinds with at most four, the size of
// the local arrays.
bool vectorControl(const FieldSchema& field, std::vector<double>& values) {
    const int n = static_cast<int>(values.size());
    const FieldDoc& doc = field.doc;
    if (field.param == ParamKind::Color) {
        // ColorEdit4 works from 0 to 1, so bytes are divided by 255 on the way in and multiplied
        // on the way out. Rounding brings a byte back exactly after the trip through float: 128
        // becomes about 0.502 and then 128 again.
        float colour[4];
        for (int i = 0; i < 4; ++i)
            colour[i] = static_cast<float>(values[static_cast<size_t>(i)] / 255.0);
        const bool changed =
            ImGui::ColorEdit4("##value", colour,
                              ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_Uint8 |
                                  ImGuiColorEditFlags_AlphaPreviewHalf);
        for (int i = 0; i < 4; ++i)
            values[static_cast<size_t>(i)] = std::clamp(std::round(colour[i] * 255.0), 0.0, 255.0);
        return changed;
    }
    if (isIntegerKind(field.param)) {
        int v[4] = {};
        for (int i = 0; i < n; ++i)
            v[i] = static_cast<int>(std::lround(values[static_cast<size_t>(i)]));
        // One pair of limits serves every component, as the field documents a single range for the
        // whole vector.
        const int lo = doc.min > -kUnlimited ? static_cast<int>(doc.min) : INT32_MIN / 2;
        const int hi = doc.max < kUnlimited ? static_cast<int>(doc.max) : INT32_MAX / 2;
        const bool changed = ImGui::DragScalarN("##value", ImGuiDataType_S32, v, n, 0.2f, &lo, &hi);
        for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = v[i];
        return changed;
    }
    float v[4] = {};
    // The components share one drag speed, set by the largest of them and never taken from less
    // than 1. For (100, 0.1) that is 0.5 a pixel on both; for (0, 0) it is 0.005.
    float largest = 1;
    for (int i = 0; i < n; ++i) {
        v[i] = static_cast<float>(values[static_cast<size_t>(i)]);
        largest = std::max(largest, std::fabs(v[i]));
    }
    const float lo = doc.min > -kUnlimited ? static_cast<float>(doc.min) : -8192.0f;
    const float hi = doc.max < kUnlimited ? static_cast<float>(doc.max) : 8191.999f;
    const bool changed = ImGui::DragScalarN("##value", ImGuiDataType_Float, v, n, largest * 0.005f,
                                            &lo, &hi, "%.3f");
    for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = v[i];
    return changed;
}

}  // namespace

// The reverse of constantRecord. A record with no constant gives an empty vector, which
// drawConstant takes as nothing to draw.
std::vector<double> constantComponents(ParamKind kind, const ParameterValueRecord& value) {
    std::vector<double> out;
    for (int32_t c : value.constant)
        out.push_back(integerComponents(kind) ? c : fixedStepsToFloat(c));
    return out;
}

ParameterValueRecord constantRecord(ParamKind kind, const std::vector<double>& components) {
    ParameterValueRecord record;
    record.mode = kConstant;
    // A float goes through its written text and back before it becomes fixed steps, so the preview
    // shows the same rounding that the saved value will have and does not jump when the control is
    // let go.
    for (double v : components)
        record.constant.push_back(integerComponents(kind) ? static_cast<int32_t>(std::lround(v))
                                                          : fixedSteps(parsed(editNumber(v))));
    return record;
}

void FieldsPanel::draw(EditorFrame& frame) {
    // A change the control let go of without saying so (a colour picked in the picker's
    // popup): written once nothing is held any more.
    if (pending_ && !ImGui::IsAnyItemActive()) {
        // This comes before the selection is looked at, so an edit is still written after its node
        // is deselected. It goes to the field stored with it, not to whatever is selected now.
        commit(frame, pending_->field, pending_->components);
        pending_.reset();
    }
    const auto& nodes = frame.document.model().main.nodes;
    // Items count from 1, so item 1 is nodes[0]. Zero or a number past the last node shows the
    // hint instead.
    if (frame.selected < 1 || frame.selected > static_cast<int32_t>(nodes.size())) {
        ImGui::TextDisabled("Select a node in the graph or the timeline.");
        return;
    }
    const authoring::StreamNode& node = nodes[static_cast<size_t>(frame.selected - 1)];
    drawHeader(frame, node);
    const std::string address = frame.document.addressOf(node.item);
    // A negative width stops each control 110 pixels short of the right edge and leaves that strip
    // for the field's name.
    ImGui::PushItemWidth(-110);
    for (size_t i = 0; i < node.fields.size(); ++i) {
        const FieldSchema& schema = node.schema->fields[i];
        const Field f{node.item, i, *node.schema, schema, address + "." + schema.name};
        // The controls of all fields share labels such as ##value and ##menu; the index pushed
        // here is what keeps their ImGui ids apart.
        ImGui::PushID(static_cast<int>(i));
        if (schema.kind == FieldKind::Parameter) {
            // The value drawn is the one the control object holds, not the one in the document's
            // node. Without one there is no editor, but the offer to keep an unwritten value is
            // still made.
            if (const ParameterValueRecord* held = frame.control.heldValue(node.item, i))
                drawParameter(frame, f, *held);
            drawUnkept(frame, f);
        } else {
            drawRaw(frame, f, node.fields[i].value);
        }
        ImGui::PopID();
    }
    ImGui::PopItemWidth();
}

// Shows the item number beside the name, so that a node without a name can still be told from
// others of its class.
void FieldsPanel::drawHeader(EditorFrame& frame, const authoring::StreamNode& node) {
    const std::string& name = frame.document.nameOf(node.item);
    ImGui::Text("%s", node.schema->name);
    ImGui::SameLine();
    ImGui::TextColored(ImVec4(1, 0.8f, 0.3f, 1), "%s", name.empty() ? "(no name)" : name.c_str());
    ImGui::SameLine();
    ImGui::TextDisabled("#%d", node.item);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", node.schema->doc.summary);
    ImGui::TextWrapped("%s", node.schema->doc.summary);
    ImGui::Separator();
}

void FieldsPanel::drawParameter(EditorFrame& frame, const Field& f,
                                const ParameterValueRecord& value) {
    switch (value.mode) {
        case kConstant:
            drawConstant(frame, f, value);
            break;
        case kLinked:
            drawLinked(frame, f, value);
            break;
        case kAnimated:
            drawCurve(frame, f, value);
            break;
        default:
            // A mode with no control here is shown by its number alone, without a menu, so it
            // cannot be changed from this panel.
            ImGui::TextDisabled("(mode %d)", value.mode);
            ImGui::SameLine(ImGui::GetContentRegionAvail().x - 100);
            ImGui::TextUnformatted(f.field.name);
    }
}

void FieldsPanel::drawConstant(EditorFrame& frame, const Field& f,
                               const ParameterValueRecord& value) {
    std::vector<double> components = constantComponents(f.field.param, value);
    if (components.empty()) return;
    bool changed = false;
    if (components.size() == 1)
        changed = scalarControl(f.field, components[0]);
    else
        changed = vectorControl(f.field, components);
    // The tooltip and the test for letting go inside edited ask about the last item drawn, so they
    // must come before the name takes that place. The name then gets the tooltip as well, and the
    // right-click menu attaches to it.
    frame.landmarks.markItem("field:" + f.address);
    fieldTooltip(f.schema, f.field);
    edited(frame, f, components, changed);
    ImGui::SameLine();
    ImGui::TextUnformatted(f.field.name);
    fieldTooltip(f.schema, f.field);
    fieldMenu(frame, f, &value);
}

void FieldsPanel::edited(EditorFrame& frame, const Field& f, const std::vector<double>& components,
                         bool changed) {
    if (changed) {
        // Only the running show changes here. Each further change replaces the pending components,
        // so a drag over many frames is written to the source once, with its last value.
        frame.control.previewParameter(f.item, f.index, constantRecord(f.field.param, components));
        pending_.emplace(Pending{f, components});
    }
    // The frame in which the control is let go may bring no change of its own, so what gets
    // written is the stored edit and not this call's components.
    if (ImGui::IsItemDeactivatedAfterEdit() && pending_) {
        commit(frame, pending_->field, pending_->components);
        pending_.reset();
    }
}

// A vector the source writes as a list takes only the components that changed (one number
// each in the diff); one it leaves out, or writes otherwise, takes the whole list.
void FieldsPanel::commit(EditorFrame& frame, const Field& f,
                         const std::vector<double>& components) {
    const ParamKind kind = f.field.param;
    const auto* written = std::get_if<StreamParameter>(
        &frame.document.model().main.node(f.item).fields[f.index].value);
    // What the document holds for the field, for comparison with the new components. It is empty
    // where the field holds no parameter, and the sizes then differ, which leads to writing the
    // value whole.
    const std::vector<double> before =
        written ? constantComponents(kind, *written) : std::vector<double>{};
    std::vector<Assignment> sets;
    std::string list;
    for (size_t i = 0; i < components.size(); ++i)
        list += (i ? ", " : "") + componentText(kind, components[i]);
    SourceValue source;
    try {
        source = frame.document.source().value(f.address);
    } catch (const std::exception&) {
        // An address the source cannot give a value for is treated as left out, so the value is
        // written whole.
        source.byDefault = true;
    }
    const bool asList = !source.byDefault && source.value.IsSequence();
    if (components.size() == 1) {
        sets.push_back({f.address, componentText(kind, components[0])});
    } else if (asList && before.size() == components.size()) {
        // Components are compared as text, so a difference too small to be written sets nothing.
        // If [1, 2, 3] becomes [1, 5, 3], the only assignment is to the address ending in [1],
        // since indices count from 0.
        for (size_t i = 0; i < components.size(); ++i)
            if (componentText(kind, components[i]) != componentText(kind, before[i]))
                sets.push_back({f.address + "[" + std::to_string(i) + "]",
                                componentText(kind, components[i])});
    } else if (kind == ParamKind::Color && !asList) {
        // Four bytes make two hex digits each, so 255, 128, 0, 255 give "#ff8000ff" with its
        // quotes: 11 characters and the final zero, within the 16. This relies on vectorControl
        // keeping every component between 0 and 255.
        char hex[16];
        std::snprintf(hex, sizeof hex, "\"#%02x%02x%02x%02x\"",
                      static_cast<unsigned>(components[0]), static_cast<unsigned>(components[1]),
                      static_cast<unsigned>(components[2]), static_cast<unsigned>(components[3]));
        sets.push_back({f.address, hex});
    } else {
        sets.push_back({f.address, "[" + list + "]"});
    }
    // Only the component-by-component case can end with nothing to set, when the value was moved
    // and brought back. The preview still has to be ended, as no write follows.
    if (sets.empty()) {
        frame.control.endPreview();
        return;
    }
    // The description names the whole new vector even when a single component is written.
    frame.control.setValues(sets, "set " + f.address + " to " +
                                      (components.size() == 1 ? sets[0].value : "[" + list + "]"));
}

// A value set over OSC is the show's alone until kept: written then as `set` writes it, one
// step to undo.
void FieldsPanel::drawUnkept(EditorFrame& frame, const Field& f) {
    const std::vector<Assignment> values = frame.control.unkeptValues(f.item, f.index);
    if (values.empty()) return;
    ImGui::TextColored(ImVec4(1, 0.6f, 0.2f, 1), "set over OSC, not in the file");
    ImGui::SameLine();
    if (ImGui::SmallButton("Keep")) frame.control.setValues(values, "keep " + f.address);
    frame.landmarks.markItem("keep:" + f.address);
    if (ImGui::IsItemHovered()) {
        // Lists the same assignments that the button passes on, so the user sees each address and
        // value before keeping them.
        std::string text = "writes";
        for (const Assignment& v : values) text += "\n  " + v.address + ": " + v.value;
        ImGui::SetTooltip("%s", text.c_str());
    }
}

void FieldsPanel::drawLinked(EditorFrame& frame, const Field& f,
                             const ParameterValueRecord& value) {
    // A target without a name is shown by its number, such as "-> #7".
    const std::string& target = frame.document.nameOf(value.link);
    const std::string preview =
        "-> " + (target.empty() ? "#" + std::to_string(value.link) : target);
    if (ImGui::BeginCombo("##link", preview.c_str(), ImGuiComboFlags_HeightLarge)) {
        for (int32_t item : linkCandidates(frame.document, f.field.param)) {
            const std::string& name = frame.document.nameOf(item);
            // Choosing the present target again does nothing, which spares a write and a reload of
            // the show.
            if (ImGui::Selectable(name.c_str(), item == value.link) && item != value.link)
                frame.control.setValues({{f.address, "{link: " + name + "}"}},
                                        "link " + f.address + " to " + name);
        }
        ImGui::EndCombo();
    }
    frame.landmarks.markItem("field:" + f.address);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("a link: changing it loads the show again");
    ImGui::SameLine();
    ImGui::TextUnformatted(f.field.name);
    fieldTooltip(f.schema, f.field);
    fieldMenu(frame, f, &value);
}

void FieldsPanel::drawCurve(EditorFrame& frame, const Field& f, const ParameterValueRecord& value) {
    size_t keys = 0;
    // Keys are summed over the curves of all components: two curves with 3 and 2 keys read "curve,
    // 5 keys".
    for (const auto& curve : value.curves) keys += curve.keys.size();
    const std::string label = "curve, " + std::to_string(keys) + (keys == 1 ? " key" : " keys");
    const bool shown = curves_.shows(f.item, f.index);
    // A Selectable would fill the whole row by default; the explicit width keeps it as wide as the
    // other controls and leaves room for the name.
    if (ImGui::Selectable(label.c_str(), shown, 0, ImVec2(ImGui::CalcItemWidth(), 0)))
        curves_.show(f.item, f.index);
    frame.landmarks.markItem("field:" + f.address);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("shows the curve in the curve panel");
    ImGui::SameLine();
    ImGui::TextUnformatted(f.field.name);
    fieldTooltip(f.schema, f.field);
    fieldMenu(frame, f, &value);
}

// Raw fields have no preview. The document's value comes in afresh every frame, so typing_ carries
// the unfinished input from frame to frame until the field is left.
void FieldsPanel::drawRaw(EditorFrame& frame, const Field& f,
                          const authoring::StreamFieldValue& value) {
    if (const auto* number = std::get_if<int32_t>(&value)) {
        int v = *number;
        // The stored text was made by std::to_string from an int a line below, so std::stoi can
        // read it back.
        if (const auto it = typing_.find(f.address); it != typing_.end()) v = std::stoi(it->second);
        if (ImGui::InputInt("##raw", &v, 0)) typing_[f.address] = std::to_string(v);
        frame.landmarks.markItem("field:" + f.address);
        // This fires with or without an edit, so the entry in typing_ is always cleared on
        // leaving. Only a number that differs from the document's is written, as a write reloads
        // the show.
        if (ImGui::IsItemDeactivated()) {
            if (typing_.contains(f.address) && v != *number)
                frame.control.setValues({{f.address, std::to_string(v)}},
                                        "set " + f.address + " to " + std::to_string(v));
            typing_.erase(f.address);
        }
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        // An entry already there wins over the document's text, which keeps what has been typed so
        // far.
        auto [it, fresh] = typing_.try_emplace(f.address, *text);
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%s", it->second.c_str());
        if (ImGui::InputText("##raw", buffer, sizeof buffer)) it->second = buffer;
        frame.landmarks.markItem("field:" + f.address);
        if (ImGui::IsItemDeactivated()) {
            if (it->second != *text)
                frame.control.setValues({{f.address, quotedText(it->second)}}, "set " + f.address);
            typing_.erase(f.address);
        } else if (!ImGui::IsItemActive()) {
            // While nobody types here, the entry made above lasts only for this frame, so a text
            // changed elsewhere shows up on the next one.
            typing_.erase(f.address);
        }
    } else {
        ImGui::TextDisabled("%s", "pixels (from a PNG)");
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("read when the show loads: a change reloads it");
    // Places the name 100 pixels from the right edge; with controls ending at 110, a gap of 10
    // remains.
    ImGui::SameLine(ImGui::GetContentRegionAvail().x + ImGui::GetCursorPosX() - 100);
    ImGui::TextUnformatted(f.field.name);
    fieldTooltip(f.schema, f.field);
}

void FieldsPanel::fieldMenu(EditorFrame& frame, const Field& f, const ParameterValueRecord* value) {
    // Opens on a right click on the item drawn last, which for every caller is the field's name.
    // The popup needs its own id because plain text has none.
    if (!ImGui::BeginPopupContextItem("##menu")) return;
    if (ImGui::BeginMenu("Link to")) {
        for (int32_t item : linkCandidates(frame.document, f.field.param)) {
            // A node is not offered as the source of its own field.
            if (item == f.item) continue;
            const std::string& name = frame.document.nameOf(item);
            if (ImGui::MenuItem(name.c_str()))
                frame.control.setValues({{f.address, "{link: " + name + "}"}},
                                        "link " + f.address + " to " + name);
        }
        ImGui::EndMenu();
    }
    // Keying is for a single constant number, since the text written below holds one value per
    // key.
    const bool scalar = componentCount(f.field.param) == 1;
    if (scalar && value && value->mode == kConstant && ImGui::MenuItem("Key it at the playhead")) {
        const std::string v =
            componentText(f.field.param, constantComponents(f.field.param, *value)[0]);
        // Replaces the constant with a curve of one key, in the form {keys: [[time, value]]}, that
        // holds the present value at the current time. The curve panel is then pointed at the
        // field so that more keys can be added.
        frame.control.setValues(
            {{f.address, "{keys: [[" + editNumber(frame.time) + ", " + v + "]]}"}},
            "key " + f.address);
        curves_.show(f.item, f.index);
    }
    // Writes the default out as a value, the same text the tooltip shows, and does not remove the
    // field from the source.
    if (ImGui::MenuItem("Set to its default"))
        frame.control.setValues({{f.address, fieldDefault(f.schema, f.field)}},
                                "default " + f.address);
    ImGui::EndPopup();
}

}  // namespace qf::editor
