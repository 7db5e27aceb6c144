#pragma once

// Words shared by the show compiler and decompiler: names of mappers and interpolation types,
// and the keys a node may carry besides its fields. Binding roles and parameter modes are the
// stream's own (core/stream_format.h).

#include <array>
#include <optional>
#include <string_view>

#include "core/stream_format.h"

namespace qf::authoring {

inline constexpr std::array<std::string_view, 4> kMapperNames = {"constant", "cycle",
                                                                 "cycleWithOffset", "oscillate"};
inline constexpr std::array<std::string_view, 4> kInterpolationNames = {"linear", "smooth", "step",
                                                                        "eased"};

// Node keys that are not fields of the class.
inline constexpr std::string_view kClassKey = "class";
inline constexpr std::string_view kNameKey = "name";
inline constexpr std::string_view kChildrenKey = "children";
// A node's children given as the entries that follow it in the same list, for trees too deep
// to nest (YAML readers limit nesting).
inline constexpr std::string_view kChildrenFollowKey = "childrenFollow";
// Kept only for exact round trips of streams that give an empty level a negative count.
inline constexpr std::string_view kChildCountKey = "childCount";

template <size_t N>
std::optional<int> indexOfName(const std::array<std::string_view, N>& names,
                               std::string_view name) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return std::nullopt;
}

}  // namespace qf::authoring
