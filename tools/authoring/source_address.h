#pragma once

// Addresses of values in a show source, as `quillfen set` and `get` and the editor take them:
//
//   NAME.FIELD               a field of the node named NAME
//   #12.FIELD                a field of item 12 (pre-order, as inspect and eval count them)
//   loading.NAME.FIELD       the same in the loading-screen graph (loading.#3.FIELD)
//   timeline.NAME[1].start   a key of NAME's second clip, counted over all tracks in order;
//                            timeline.NAME.start when NAME has one clip
//
// and after any of these, steps into the value: [2] an item of a list, .key a key of a map, as
// in eye[2], color.link, value.keys[0].time (a short key [time, value] answers .time and .value).
// Lists count from 0; item numbers from 1. A node named "loading" or "timeline", or whose name
// holds '.' or '[', is reached by its item number.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qf::authoring {

// An address that does not parse; the message says where and why.
struct AddressError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct AddressStep {
    std::string key;  // a map's key, or empty for ...
    int index = -1;   // ... a list's item
};

struct SourceAddress {
    enum class Target : uint8_t { Node, Clip };
    Target target = Target::Node;
    bool loading = false;            // a node of the loading-screen graph
    std::string name;                // the node, or the clip's node, by name ...
    int32_t item = 0;                // ... or a node by item number
    std::optional<int> clip;         // which of the node's clips; none: its only one
    std::vector<AddressStep> steps;  // the field (or the clip's key) first, then into it
    std::string text;                // as written
};

SourceAddress parseAddress(std::string_view text);

}  // namespace qf::authoring
