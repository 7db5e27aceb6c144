// Every saved fuzz input (the seed corpus and any crash ever found) loads or is refused with a
// StreamError; none may crash. Under the sanitizer build this also checks memory safety.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/graph_loader.h"
#include "core/stream_reader.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzInputs, EverySavedInputLoadsOrIsRefusedCleanly) {
    int files = 0;
    for (const char* dir : {QF_FUZZ_REGRESSIONS, QF_FUZZ_CORPUS}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            try {
                qf::GraphLoader loader(bytes, qf::DisplaySettings{});
                loader.load();
            } catch (const qf::StreamError& e) {
                EXPECT_LE(e.offset(), bytes.size()) << entry.path();
            }
            ++files;
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace
