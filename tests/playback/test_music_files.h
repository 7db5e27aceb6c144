#pragma once

// Music files for the music tests, made at test time: a stereo tone written as a WAV and
// encoded to MP3 by the lame encoder, in a temporary folder removed at exit.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

extern char** environ;

namespace qf::testing {

namespace fs = std::filesystem;

// Tone frequencies of the test music: different on each side, so a swapped, mixed or dropped
// channel shows.
inline constexpr double kLeftHz = 440, kRightHz = 660;
inline constexpr int32_t kToneRate = 44100;
inline constexpr int64_t kToneFrames = 2 * kToneRate;

class MusicFolder {
public:
    static const fs::path& path() {
        static MusicFolder folder;
        return folder.path_;
    }

private:
    MusicFolder() {
        path_ = fs::temp_directory_path() / ("qf_music_tests_" + std::to_string(::getpid()));
        fs::create_directories(path_);
    }
    ~MusicFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path path_;
};

inline void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// 16-bit PCM stereo: kLeftHz at half scale on the left, kRightHz at quarter scale on the right.
inline void writeToneWav(const fs::path& file) {
    std::string data;
    auto put = [&data](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) data.push_back(static_cast<char>(v >> (8 * i)));
    };
    for (int64_t i = 0; i < kToneFrames; ++i) {
        const double t = static_cast<double>(i) / kToneRate;
        const auto left =
            static_cast<int16_t>(16384 * std::sin(2 * std::numbers::pi * kLeftHz * t));
        const auto right =
            static_cast<int16_t>(8192 * std::sin(2 * std::numbers::pi * kRightHz * t));
        put(static_cast<uint16_t>(left), 2);
        put(static_cast<uint16_t>(right), 2);
    }
    std::string header = "RIFF";
    auto put32 = [&header](uint32_t v) {
        for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>(v >> (8 * i)));
    };
    put32(static_cast<uint32_t>(36 + data.size()));
    header += "WAVEfmt ";
    put32(16);
    put32(1 | (2u << 16));  // PCM, 2 channels
    put32(kToneRate);
    put32(kToneRate * 4);    // bytes per second
    put32(4 | (16u << 16));  // block align 4, 16 bits
    header += "data";
    put32(static_cast<uint32_t>(data.size()));
    writeFile(file, header + data);
}

// Runs lame with the given options on the tone; the MP3 is made once per option set.
inline fs::path encodedTone(const std::vector<std::string>& options, const std::string& name) {
    const fs::path wav = MusicFolder::path() / "tone.wav";
    if (!fs::exists(wav)) writeToneWav(wav);
    const fs::path mp3 = MusicFolder::path() / name;
    if (fs::exists(mp3)) return mp3;

    std::vector<std::string> args = {QF_LAME, "--quiet"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(wav.string());
    args.push_back(mp3.string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        ADD_FAILURE() << "cannot run the MP3 encoder \"" << QF_LAME << "\" (install the lame "
                      << "package): " << std::strerror(error);
        return mp3;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "lame failed on " << wav << " (status " << status << ")";
    return mp3;
}

inline fs::path stereoToneMp3() {
    return encodedTone({"-b", "192"}, "tone.mp3");
}

}  // namespace qf::testing
