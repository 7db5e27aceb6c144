#pragma once

// The names a stream's nodes go by on the command line: a show source's own, or, for a stream,
// the ones decompile gives it (only the nodes something refers to have one there).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "stream_source.h"

namespace qf::cli {

class NodeNames {
public:
    // The stream must be valid (read by the loader already).
    explicit NodeNames(const StreamSource& source);

    // The name of an item, or empty when it has none.
    const std::string& of(int32_t item) const;
    // The item named `name`. Throws CommandError naming the stream and the names likely meant.
    int32_t item(const std::string& name) const;

private:
    std::string streamLabel_;
    bool fromSource_;
    std::map<int32_t, std::string> byItem_;
};

}  // namespace qf::cli
