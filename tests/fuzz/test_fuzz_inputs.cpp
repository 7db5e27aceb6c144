// Every saved fuzz input (the seed corpus and any crash ever found) loads or is refused with a
// StreamError; none may crash. Under the sanitizer build this also checks memory safety. The
// inputs run with the fuzzer's budgets, as they were found.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/graph_loader.h"
#include "core/stream_reader.h"
#include "fuzz/fuzz_limits.h"

namespace {

namespace fs = std::filesystem;

// The fuzzer's budgets for as long as it lives, then the defaults again.
struct FuzzBudgets {
    qf::ResourceLimits saved = qf::ResourceLimits::defaults();
    FuzzBudgets() { qf::ResourceLimits::defaults() = qf::testing::fuzzLimits(); }
    ~FuzzBudgets() { qf::ResourceLimits::defaults() = saved; }
};

TEST(FuzzInputs, EverySavedInputLoadsOrIsRefusedCleanly) {
    const FuzzBudgets budgets;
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
