#pragma once

// The checker's warnings for the source as it stands (show_check.h), one line each; a click
// selects the node a warning is about.

#include <string>
#include <vector>

#include "editor_frame.h"
#include "show_check.h"

namespace qf::editor {

class WarningsPanel {
public:
    // After each change of the source; musicSeconds: the music's length (0: none).
    void update(const EditorDocument& document, double musicSeconds);
    void draw(EditorFrame& frame);
    size_t count() const { return warnings_.size(); }

private:
    std::vector<authoring::ShowWarning> warnings_;
    std::string failure_;  // the checker could not read the stream
};

}  // namespace qf::editor
