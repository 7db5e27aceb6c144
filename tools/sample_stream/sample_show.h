#pragma once

#include <cstdint>
#include <vector>

namespace qf {

// The small sample show the program carries until shows are compiled from source. It touches
// every section of the stream: a loading-screen graph, nested nodes, every parameter mode,
// both adapters, cross links (one producer inserted twice), several tracks and all bindings.
std::vector<uint8_t> buildSampleShow();

}  // namespace qf
