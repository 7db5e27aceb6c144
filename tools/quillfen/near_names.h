#pragma once

// What a mistyped name was likely meant to be, for "did you mean ...?" in messages.

#include <string>
#include <string_view>
#include <vector>

namespace qf::cli {

// Edits (insertions, deletions, substitutions) that turn a into b.
size_t editDistance(std::string_view a, std::string_view b);

// The names within a slip or two of typed (about one letter in three for a long name), nearest
// first, then those that contain it; case is ignored. At most `most`.
std::vector<std::string> namesLikelyMeant(std::string_view typed,
                                          const std::vector<std::string>& names, size_t most = 3);

// "; did you mean A?" or "; did you mean A or B?" for the names likely meant, or empty.
std::string didYouMean(std::string_view typed, const std::vector<std::string>& names);

}  // namespace qf::cli
