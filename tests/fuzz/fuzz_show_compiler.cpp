// Feeds arbitrary text to the show compiler: it must compile or report a SourceError, and
// never crash or hang. PNG names resolve inside an empty scratch folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "show_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path source =
        std::filesystem::temp_directory_path() / "qf_fuzz_show" / "show.yaml";
    try {
        qf::authoring::compileShow(std::string(reinterpret_cast<const char*>(data), size), source);
    } catch (const qf::authoring::SourceError&) {
    }
    return 0;
}
