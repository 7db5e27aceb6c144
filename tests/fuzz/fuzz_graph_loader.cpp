// Feeds arbitrary bytes to the graph loader: it must load or report a StreamError, and never
// crash, hang or read out of bounds.
//
// The show budgets are cut to a sixteenth (memory) and a sixty-fourth (work): an input still
// reaches every check, and one that uses its whole budget stays well inside the per-input
// timeout even under the sanitizers.

#include <cstddef>
#include <cstdint>

#include "core/graph_loader.h"
#include "core/resource_meter.h"
#include "core/stream_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qf::ResourceLimits& limits = qf::ResourceLimits::defaults();
    limits.memoryBytes /= 16;
    limits.precalcWork /= 64;
    limits.frameWork /= 64;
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
