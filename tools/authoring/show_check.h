#pragma once

// The show checker: likely mistakes in a show that loads, the kind that the compiler and the
// loader accept and that leave the show quietly drawing less than its author meant: a clip that
// draws nothing, a value outside a field's range, an input the class never reads, a node that
// nothing reaches, a layer, mesh or material that cannot be seen, a mesh seen from inside. Only
// constant values are judged (and curves whose every key says the same); whatever follows a link
// or changes over time is given the benefit of the doubt.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "show_source.h"

namespace qf::authoring {

struct ShowWarning {
    std::string file;          // the source, or the stream's label
    int line = 0, column = 0;  // in the source, 1-based; 0 for a stream
    size_t offset = 0;         // in the stream
    int32_t item = 0;          // the node it is about, within its graph
    bool loading = false;      // the node is in the loading-screen graph
    std::string node;          // its name in the source; empty when it has none
    std::string nodeClass;
    std::string field;    // the field it is about ("scale", "zoom.x"); empty for the node
    std::string message;  // what is wrong, and where it helps, what to do
};

struct CheckOptions {
    std::string streamLabel;  // names the stream in warnings when there is no source map
    // The music's length: clips that start after it are named.
    std::optional<double> musicSeconds;
};

// The warnings for a stream, in stream order. With the map its source was compiled with, they
// carry source positions and node names. A stream the loader refuses throws its StreamError.
std::vector<ShowWarning> checkShow(std::span<const uint8_t> stream, const CheckOptions& options,
                                   const SourceMap* source = nullptr);

// One line: "file:line:column: warning: Class 'name': message" for a source, and
// "label: byte N: warning: item N (Class): message" for a stream.
std::string formatWarning(const ShowWarning& warning);

}  // namespace qf::authoring
