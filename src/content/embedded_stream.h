#pragma once

#include <cstdint>
#include <span>

namespace qf {

// The content stream built into the program.
std::span<const uint8_t> embeddedStream();

}  // namespace qf
