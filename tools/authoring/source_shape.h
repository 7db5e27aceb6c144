#pragma once

// Checks of a show source's YAML made on the parser's events, before any node is built: how
// much the source becomes once every alias is expanded, how deep it nests, duplicate keys and
// extra documents. All are author mistakes or hostile sources; each throws a SourceError at the
// line that shows it.

#include <cstdint>
#include <string>

namespace qf::authoring {

// At most this many YAML nodes (scalars, lists and maps), each use of an alias counted as a copy
// of what it names: aliases must not turn a small source into millions of clips.
inline constexpr int64_t kMaxSourceNodes = 1000000;
// At most this many lists and maps inside one another: the YAML reader works recursively. One
// level of nested children costs two (the node's map and its children list); deeper trees give
// their children with childrenFollow.
inline constexpr int32_t kMaxSourceNesting = 400;

void checkSourceShape(const std::string& text, const std::string& file);

}  // namespace qf::authoring
