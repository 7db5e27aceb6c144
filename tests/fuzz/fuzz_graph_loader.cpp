// Feeds arbitrary bytes to the graph loader: it must load or report a StreamError, and never
// crash, hang or read out of bounds.

#include <cstddef>
#include <cstdint>

#include "core/graph_loader.h"
#include "core/stream_reader.h"
#include "fuzz_limits.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qf::ResourceLimits::defaults() = qf::testing::fuzzLimits();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        qf::GraphLoader loader({data, size}, qf::DisplaySettings{});
        loader.load();
    } catch (const qf::StreamError&) {
    }
    return 0;
}
