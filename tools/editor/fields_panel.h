#pragma once

// The selected node's fields, from its class's table: each with a control that fits its kind
// (sliders within the documented range, named values as a list, colour pickers, vectors, a
// link's target by name, texts), its unit, range, default and meaning in a tooltip. A control
// being dragged sets the value in the running show at once; letting go writes it to the source.
// A right click offers to link the field, to key it at the playhead, or to set its default. A
// value a remote control set and the file does not hold is marked, with Keep to write it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editor_frame.h"

namespace qf::editor {

class CurvePanel;

class FieldsPanel {
public:
    explicit FieldsPanel(CurvePanel& curves) : curves_(curves) {}
    void draw(EditorFrame& frame);

private:
    struct Field {
        int32_t item;
        size_t index;
        const ClassSchema& schema;
        const FieldSchema& field;
        std::string address;  // NAME.FIELD
    };

    void drawHeader(EditorFrame& frame, const authoring::StreamNode& node);
    void drawParameter(EditorFrame& frame, const Field& f, const ParameterValueRecord& value);
    void drawConstant(EditorFrame& frame, const Field& f, const ParameterValueRecord& value);
    void drawLinked(EditorFrame& frame, const Field& f, const ParameterValueRecord& value);
    void drawCurve(EditorFrame& frame, const Field& f, const ParameterValueRecord& value);
    void drawRaw(EditorFrame& frame, const Field& f, const authoring::StreamFieldValue& value);
    void drawUnkept(EditorFrame& frame, const Field& f);
    void fieldMenu(EditorFrame& frame, const Field& f, const ParameterValueRecord* value);
    // The control's new components: previewed while it moves, written when it is let go.
    void edited(EditorFrame& frame, const Field& f, const std::vector<double>& components,
                bool changed);
    void commit(EditorFrame& frame, const Field& f, const std::vector<double>& components);

    CurvePanel& curves_;
    // A value previewed and not yet written.
    struct Pending {
        Field field;
        std::vector<double> components;
    };
    std::optional<Pending> pending_;
    // Texts being typed into raw fields, by address, until the field is left.
    std::map<std::string, std::string> typing_;
};

// A parameter's components as numbers: a float kind's in its units, integers and colour bytes
// as they are.
std::vector<double> constantComponents(ParamKind kind, const ParameterValueRecord& value);
// The constant record of those components as the stream would hold them after the source took
// them as written (floats at the four decimals an edit writes).
ParameterValueRecord constantRecord(ParamKind kind, const std::vector<double>& components);

}  // namespace qf::editor
