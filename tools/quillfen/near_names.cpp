/*
 * Ranks known names by how close they are to a mistyped one and words the result as a hint. Both
 * sides are lowered, then compared by edit distance against a tolerance that grows with the typed
 * length; names that merely contain the typed text rank behind those.
 */
#include "near_names.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace qf::cli {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Works through the usual distance table with one row kept: after pass i, row[j] is the cost of
// turning the first i letters of a into the first j of b. For "ab" and "b" the row goes from 0 1
// to 1 1 to 2 1, so the distance is 1.
size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before being overwritten, because the next column needs it as its diagonal.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> namesLikelyMeant(std::string_view typed,
                                          const std::vector<std::string>& names, size_t most) {
    const std::string wanted = lowered(typed);
    // Up to 4 letters allow 1 edit, 5 or 6 allow 2, 7 allow 3 and 10 allow 4.
    const size_t tolerance = wanted.size() <= 4 ? 1 : std::max<size_t>(2, (wanted.size() + 2) / 3);
    std::vector<std::pair<size_t, const std::string*>> scored;
    for (const std::string& name : names) {
        const std::string candidate = lowered(name);
        const size_t distance = editDistance(wanted, candidate);
        if (distance <= tolerance)
            scored.push_back({distance, &name});
        else if (wanted.size() >= 3 && candidate.find(wanted) != std::string::npos)
            scored.push_back({tolerance + 1, &name});
    }
    // Stable, so names at equal distance keep the order the caller gave them.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& [distance, name] : scored) {
        if (out.size() == most) break;
        out.push_back(*name);
    }
    return out;
}

std::string didYouMean(std::string_view typed, const std::vector<std::string>& names) {
    const std::vector<std::string> near = namesLikelyMeant(typed, names);
    if (near.empty()) return {};
    std::string text = "; did you mean ";
    // Three names read "A, B or C", two read "A or B".
    for (size_t i = 0; i < near.size(); ++i)
        text += (i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") + near[i];
    return text + "?";
}

}  // namespace qf::cli
