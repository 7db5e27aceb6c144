#pragma once

// Words of the stream format that the loader, the show compiler and the decompiler share: how a
// parameter record says where its value comes from, and what the entries of the bindings list
// are for.

#include <array>
#include <cstdint>
#include <string_view>

namespace qf {

// The byte that opens a parameter record. Other values are kept as they are: the parameter
// keeps its default and the record ends there.
enum ParameterMode : uint8_t {
    kConstant = 0,  // the value follows
    kAnimated = 1,  // one curve per component follows
    kLinked = 2,    // the item number of the scalar node that gives the value follows
};

// The bindings list: item numbers of the nodes that receive the display settings and the music.
// The first six are all there or the list is empty; the screen's size may follow them.
struct BindingRole {
    std::string_view name;  // the key in show sources
    std::string_view what;  // for messages
};
inline constexpr std::array<BindingRole, 6> kBindingRoles = {{
    {"samples", "the samples binding"},
    {"aspect", "the aspect binding"},
    {"msLinear", "the msLinear binding"},
    {"quality", "the quality binding"},
    {"vertexTextures", "the vertexTextures binding"},
    {"audio", "the audio target"},
}};
// Optional entries after the six: scalars that receive the screen's width and height in pixels.
inline constexpr std::array<BindingRole, 2> kScreenBindingRoles = {{
    {"screenWidth", "the screenWidth binding"},
    {"screenHeight", "the screenHeight binding"},
}};

}  // namespace qf
