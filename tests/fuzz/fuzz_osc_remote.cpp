// Feeds arbitrary packets to the remote control as the network hands them over: liblo's
// decoding, bundles, the commands and their values on a small loaded show (strings as names
// only: osc_harness.h). Each packet must be carried out or refused, never crash or hang.

#include <cstddef>
#include <cstdint>

#include "support/osc_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qf::testing::runOscInput({data, size}, false);
    return 0;
}
