#include "content/embedded_stream.h"

// Generated at build time.
extern const unsigned char kEmbeddedStreamData[];
extern const unsigned long kEmbeddedStreamSize;

namespace qf {

std::span<const uint8_t> embeddedStream() {
    return {reinterpret_cast<const uint8_t*>(kEmbeddedStreamData), kEmbeddedStreamSize};
}

}  // namespace qf
