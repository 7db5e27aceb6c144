/*
 * Holds the outcome of the last check and lists it each frame. update() fills either the warnings
 * or the failure text and clears the other, so a failed check never leaves old warnings on show.
 */
#include "warnings_panel.h"

namespace qf::editor {

void WarningsPanel::update(const EditorDocument& document, double musicSeconds) {
    authoring::CheckOptions options;
    options.streamLabel = document.file().string();
    if (musicSeconds > 0) options.musicSeconds = musicSeconds;
    try {
        warnings_ = authoring::checkShow(document.stream(), options, &document.map());
        failure_.clear();
    } catch (const std::exception& e) {
        warnings_.clear();
        failure_ = e.what();
    }
}

void WarningsPanel::draw(EditorFrame& frame) {
    if (!failure_.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.3f, 1), "%s", failure_.c_str());
    if (warnings_.empty() && failure_.empty()) ImGui::TextDisabled("No warnings.");
    for (size_t i = 0; i < warnings_.size(); ++i) {
        const authoring::ShowWarning& w = warnings_[i];
        const std::string line = std::to_string(w.line) + ": " +
                                 (w.node.empty() ? w.nodeClass : w.node) + ": " + w.message;
        // A loading warning is never shown as selected, and a click on it selects nothing.
        const bool selected = !w.loading && w.item == frame.selected;
        // ImGui does not show what follows the ##, but it counts towards the id, so the index
        // keeps two warnings with equal text apart.
        if (ImGui::Selectable((line + "##w" + std::to_string(i)).c_str(), selected) && !w.loading)
            frame.control.select(w.item);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", authoring::formatWarning(w).c_str());
        frame.landmarks.markItem("warning:" + std::to_string(i));
    }
}

}  // namespace qf::editor
