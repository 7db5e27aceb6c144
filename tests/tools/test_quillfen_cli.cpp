// The quillfen tool run as a user runs it: exit codes, stdout and stderr.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/show_builder.h"

namespace {

using namespace qf::testing;
namespace fs = std::filesystem;

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class QuillfenCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qf_cli_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome run(const std::string& args) {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        const std::string command = std::string(QF_QUILLFEN) + " " + args + " >" + out.string() +
                                    " 2>" + err.string() + " </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    fs::path dir_;
};

// Two constants summed into a product, a ramp, and a clip that retimes the ramp.
std::vector<uint8_t> smallShow() {
    ShowBuilder show;
    const int32_t product = show.add(type::Multiply);
    show.add(type::FloatOperator, StreamWriter().constFloat(3), product);
    show.add(type::FloatOperator, StreamWriter().constFloat(0.5), product);
    const int32_t ramp =
        show.add(type::FloatOperator, StreamWriter().animatedScalar(0, 0, {{0, 0}, {10, 10}}));
    show.add(type::ArrayConstant, StreamWriter().constInt(3).constFloat(2.5));
    show.track({{ramp, 2, 4, 7, 2}});
    return show.build();
}

TEST_F(QuillfenCli, InspectReportsCountsOfAStreamFile) {
    const Outcome r = run("inspect --json " + write("small.qfs", smallShow()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = nlohmann::json::parse(r.out);
    EXPECT_EQ(d["nodes"], 5);
    EXPECT_EQ(d["roots"], 3);
    EXPECT_EQ(d["tracks"], 1);
    EXPECT_EQ(d["clips"], 1);
    EXPECT_EQ(d["curves"], 1);
    EXPECT_EQ(d["bindings"], 0);
    EXPECT_EQ(d["classes"]["FloatOperator"], 3);
    EXPECT_EQ(d["lengthField"], d["size"]);
    EXPECT_EQ(d["bytesRead"], d["size"]);
    EXPECT_EQ(d["timeline"][0][0]["item"], 4);
}

TEST_F(QuillfenCli, InspectWithoutAFileReadsTheEmbeddedStream) {
    const Outcome r = run("inspect");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("embedded stream"), std::string::npos);
    EXPECT_NE(r.out.find("loading-screen graph"), std::string::npos);
    EXPECT_NE(r.out.find("timeline:"), std::string::npos);
}

TEST_F(QuillfenCli, EvalPrintsScalarsAndArraysAtADemoTime) {
    const std::string file = write("small.qfs", smallShow());
    struct Case {
        std::string args;
        std::string key;
        nlohmann::json expected;
    } cases[] = {
        {"--item 1", "value", 1.5},
        {"--item 4 --time 1", "value", 1.0},  // no clip active: the demo time
        {"--item 4 --time 3", "value", 7.5},  // clip active: (3 - 2) / 2 + 7
        {"--item 5", "elements", {2.5, 2.5, 2.5}},
    };
    for (const Case& c : cases) {
        const Outcome r = run("eval " + file + " --json " + c.args);
        ASSERT_EQ(r.exitCode, 0) << c.args << ": " << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)[c.key], c.expected) << c.args;
    }
}

TEST_F(QuillfenCli, FailuresGoToStderrWithANonZeroExit) {
    auto truncated = smallShow();
    truncated.resize(truncated.size() - 3);
    const std::string good = write("small.qfs", smallShow());
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"inspect " + write("cut.qfs", truncated), "byte 0: the length field says"},
        {"eval " + good + " --item 99", "there is no item 99"},
        {"eval " + good, "--item is required"},
        {"inspect " + (dir_ / "missing.qfs").string(), "missing.qfs"},
        {"frobnicate", "subcommand"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}

TEST_F(QuillfenCli, EverySubcommandHasHelpAndTheToolAVersion) {
    for (const std::string args : {"--help", "inspect --help", "eval --help", "--version"}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.exitCode, 0) << args;
        EXPECT_FALSE(r.out.empty()) << args;
    }
}

}  // namespace
