// The check of a whole music file, which runs before its decoding: damage anywhere in it is
// found in milliseconds, whatever the decoding has reached, with a message saying what the file
// is; and music held only as far as a show reaches keeps the samples of a whole decode.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "array/array_constant.h"
#include "playback/audio_feed.h"
#include "playback/music_stream.h"
#include "playback/test_music_files.h"

namespace qf {
namespace {

using namespace qf::testing;
using namespace std::chrono_literals;

std::string junk(size_t bytes) {
    std::mt19937 random(5);
    std::string noise(bytes, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    return noise;
}

// The tone's MP3 with its second half replaced by what `after` makes of it.
fs::path changedHalfway(const std::string& name,
                        const std::function<std::string(const std::string&)>& after) {
    const std::string mp3 = readFile(stereoToneMp3());
    const fs::path file = MusicFolder::path() / name;
    writeFile(file, mp3.substr(0, mp3.size() / 2) + after(mp3.substr(mp3.size() / 2)));
    return file;
}

// MPEG audio inside a WAV header (format 0x55), which libmpg123 finds past the header.
fs::path mp3InWav() {
    const std::string mp3 = readFile(stereoToneMp3());
    std::string fmt;
    auto put = [](std::string& to, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) to.push_back(static_cast<char>(v >> (8 * i)));
    };
    put(fmt, 0x55, 2);
    put(fmt, 2, 2);
    put(fmt, kToneRate, 4);
    put(fmt, 24000, 4);
    put(fmt, 1, 2);
    put(fmt, 0, 2);
    std::string riff = "WAVEfmt ";
    put(riff, static_cast<uint32_t>(fmt.size()), 4);
    riff += fmt + "data";
    put(riff, static_cast<uint32_t>(mp3.size()), 4);
    riff += mp3;
    std::string file = "RIFF";
    put(file, static_cast<uint32_t>(riff.size()), 4);
    const fs::path path = MusicFolder::path() / "mp3_in_wav.mp3";
    writeFile(path, file + riff);
    return path;
}

TEST(MusicCheck, FaultsAnywhereAreFoundBeforeDecodingReachesThem) {
    const fs::path wavRenamed = MusicFolder::path() / "wav_renamed.mp3";
    writeToneWav(wavRenamed);
    const fs::path twoRates = MusicFolder::path() / "two_rates.mp3";
    writeFile(twoRates, readFile(stereoToneMp3()) +
                            readFile(encodedTone({"-b", "192", "--resample", "48"}, "tone48.mp3")));
    const std::string damaged = "is not an MP3 that can be decoded: ";
    const struct {
        const char* what;
        fs::path file;
        std::string message;  // empty: accepted
        bool atOnce;          // refused as the file is opened
    } cases[] = {
        {"64 KB of junk midway",
         changedHalfway("junk_midway.mp3",
                        [](const std::string& rest) { return junk(65536) + rest; }),
         damaged, false},
        {"turning to zeros",
         changedHalfway("zeros.mp3",
                        [](const std::string& rest) { return std::string(rest.size(), '\0'); }),
         damaged, false},
        {"two sample rates joined", twoRates,
         damaged + "the sample rate changes from 44100 to 48000 Hz (after 2.0", false},
        {"a WAV renamed", wavRenamed, damaged + "it is a WAV file, not MPEG audio", true},
        {"free-format frames", encodedTone({"--freeformat", "-b", "320"}, "free.mp3"),
         "is a free-format MP3 (its frame headers give no bit rate), which ffmpeg cannot read",
         true},
        {"MPEG audio in a WAV", mp3InWav(), "", false},
        {"a plain MP3", stereoToneMp3(), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<MusicStream> music;
        try {
            // Decoding held at its first tenth of a second: the check does not wait for it.
            music.emplace(MusicStream::decodeInBackground(c.file, {}, 0.1));
            EXPECT_FALSE(c.atOnce) << "accepted at first";
            const auto start = std::chrono::steady_clock::now();
            music->checkWhole();
            EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
            EXPECT_TRUE(c.message.empty()) << "accepted";
        } catch (const MusicError& e) {
            const std::string message = e.what();
            EXPECT_FALSE(c.message.empty()) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_NE(message.find("music file \"" + c.file.string() + "\""), std::string::npos)
                << message;
            EXPECT_EQ(c.atOnce, !music) << message;
            if (music) {
                EXPECT_FALSE(music->decodingEnded()) << "the decoding was held";
                EXPECT_THROW(MusicStream::decode(c.file), MusicError) << "a whole decode agrees";
            }
        }
    }
}

// A show reaches the music up to its end and the frames the feed reads past a position. What is
// held is what a whole decode gives, and damage after the part held is still refused.
TEST(MusicCheck, MusicHeldOnlyAsFarAsAShowReachesKeepsItsSamples) {
    const fs::path file = stereoToneMp3();
    const MusicStream whole = MusicStream::decode(file);
    const MusicSpan span{0.5, 4096};
    const int64_t kept = kToneRate / 2 + span.framesAfter;
    // A show's reach is known once its stream is read: until then nothing is decoded.
    MusicStream later = MusicStream::decodeInBackground(file, {}, 10.0, std::nullopt);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(later.decodedFrames(), 0);
    later.keepOnly(span);
    later.keepOnly({2, 0});  // once only
    EXPECT_EQ(later.frameCount(), kept);
    EXPECT_EQ(later.samples().size(), static_cast<size_t>(kept) * 2);

    const MusicStream held = MusicStream::decodeInBackground(file, {}, 10.0, span);
    EXPECT_EQ(kept, held.frameCount());
    ASSERT_EQ(static_cast<size_t>(kept) * 2, held.samples().size());
    EXPECT_TRUE(std::equal(held.samples().begin(), held.samples().end(), whole.samples().begin()));

    ArrayConstant fromWhole, fromHeld;
    for (ArrayConstant* target : {&fromWhole, &fromHeld}) {
        target->count().setValue(4096);
        target->value().setValue(0.0f);
        target->process();
    }
    AudioFeed(whole, &fromWhole).deliverAt(0.5);
    AudioFeed(held, &fromHeld).deliverAt(0.5);
    for (int32_t i = 0; i < 4096; ++i)
        ASSERT_EQ(fromWhole.getArray()[i], fromHeld.getArray()[i]) << "element " << i;

    const fs::path damagedAtTheEnd = MusicFolder::path() / "damaged_at_the_end.mp3";
    writeFile(damagedAtTheEnd, readFile(file) + junk(5000));
    const MusicStream cut = MusicStream::decodeInBackground(damagedAtTheEnd, {}, 10.0, span);
    EXPECT_THROW(cut.checkWhole(), MusicError);
}

}  // namespace
}  // namespace qf
