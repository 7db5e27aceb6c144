#pragma once

// Runs the quillfen tool as a user runs it, in a scratch folder of its own per test: exit code,
// stdout and stderr.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qf::testing {

namespace fs = std::filesystem;

// Whether the tool was built with the sanitizers, which reserve more address space than a test
// may limit the tool to.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

inline std::string slurp(const fs::path& path) {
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
        return runCommand(std::string(QF_QUILLFEN) + " " + args);
    }

    // Any command line, through the shell, with its output captured.
    Outcome runCommand(const std::string& commandLine) {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        const std::string command =
            commandLine + " >" + out.string() + " 2>" + err.string() + " </dev/null";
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

    // Starts a program in a process group of its own, with TMPDIR set to the test's tmp folder
    // and stderr into the test's stderr file.
    pid_t startInGroup(std::vector<std::string> words) {
        fs::create_directories(dir_ / "tmp");
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"TMPDIR=" + (dir_ / "tmp").string()};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir_ / "stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        return pid;
    }
    // The exit status, or -1 after killing a process group that did not end within the time.
    static int waitFor(pid_t pid, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status;
    }
    // Whether any process still names path on its command line (an orphaned encoder or piece).
    static bool processMentions(const std::string& path) {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::ifstream in(entry.path() / "cmdline", std::ios::binary);
            const std::string line{std::istreambuf_iterator<char>(in), {}};
            if (line.find(path) != std::string::npos) return true;
        }
        return false;
    }

    fs::path dir_;
};

// The tool run in the background (a play that keeps going while the test talks to it or
// changes its files), its stdout and stderr into the test's files; killed at the end of the
// test if it is still running.
class QuillfenInBackground : public QuillfenCli {
protected:
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        QuillfenCli::TearDown();
    }

    void start(const std::string& args) {
        const std::string command = "exec " + std::string(QF_QUILLFEN) + " " + args + " >" +
                                    (dir_ / "stdout").string() + " 2>" +
                                    (dir_ / "stderr").string() + " </dev/null";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    std::string err() const { return slurp(dir_ / "stderr"); }
    std::string out() const { return slurp(dir_ / "stdout"); }

    bool exited() {
        if (status_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        status_ = status;
        pid_ = -1;
        return true;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;  // the wait status once it ended
};

}  // namespace qf::testing
