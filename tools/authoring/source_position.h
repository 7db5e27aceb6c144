#pragma once

namespace qf::authoring {

// A place in a show source, 1-based.
struct SourcePosition {
    int line = 1;
    int column = 1;
};

}  // namespace qf::authoring
