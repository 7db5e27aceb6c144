// Music decoding: rates, lengths and channels of real MP3s, and clear errors for files that
// are not music.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "playback/music_stream.h"
#include "playback/test_music_files.h"

namespace qf {
namespace {

using namespace qf::testing;

// Sign changes of one channel over frames [from, to).
int zeroCrossings(const MusicStream& m, int channel, int64_t from, int64_t to) {
    // Samples are interleaved, left then right, so frame f of a channel sits at 2 * f + channel.
    // The loop starts at from + 1 because it compares a frame with the one before it.
    const auto s = m.samples();
    int count = 0;
    for (int64_t f = from + 1; f < to; ++f) {
        const float a = s[static_cast<size_t>(2 * (f - 1) + channel)];
        const float b = s[static_cast<size_t>(2 * f + channel)];
        // Zero counts as positive, so a wave passing through -, 0, + adds one change and not two.
        count += (a < 0) != (b < 0);
    }
    return count;
}

TEST(MusicStream, DecodesStereoToneWithItsRateLengthAndChannels) {
    const MusicStream m = MusicStream::decode(stereoToneMp3());
    EXPECT_EQ(kToneRate, m.sampleRate());
    // The encoder's delay and padding are trimmed (gapless), so the length is exact.
    EXPECT_EQ(kToneFrames, m.frameCount());
    EXPECT_DOUBLE_EQ(2.0, m.lengthSeconds());
    EXPECT_EQ(static_cast<size_t>(2 * m.frameCount()), m.samples().size());

    // One second in the middle: two sign changes per period on each side.
    const int64_t from = kToneRate / 2, to = from + kToneRate;
    // The left should give 880 changes and the right 1320. Swapped channels would miss both by
    // 440, far beyond the tolerance of 4.
    EXPECT_NEAR(2 * kLeftHz, zeroCrossings(m, 0, from, to), 4);
    EXPECT_NEAR(2 * kRightHz, zeroCrossings(m, 1, from, to), 4);
}

TEST(MusicStream, MonoIsDuplicatedAndTheFilesRateKept) {
    const MusicStream m =
        MusicStream::decode(encodedTone({"-a", "--resample", "22.05"}, "mono.mp3"));
    EXPECT_EQ(22050, m.sampleRate());
    EXPECT_NEAR(2.0, m.lengthSeconds(), 0.1);  // resampling pads a little
    const auto s = m.samples();
    float loudest = 0;
    for (size_t i = 0; i < s.size(); i += 2) {
        // ASSERT ends the test at the first unequal pair, where EXPECT could report some 44,100 of
        // them.
        ASSERT_EQ(s[i], s[i + 1]) << "frame " << i / 2;
        loudest = std::max(loudest, std::abs(s[i]));
    }
    // The sides peak at 0.5 and 0.25, so their average can reach at most 0.375; 0.1 leaves room
    // for what encoding changes.
    EXPECT_GT(loudest, 0.1f);  // the downmixed tone, not silence
}

TEST(MusicStream, TruncatedFileDecodesAsFarAsItGoes) {
    const std::string whole = readFile(stereoToneMp3());
    const fs::path half = MusicFolder::path() / "half.mp3";
    // At a constant 192 kbit/s half the bytes hold about half of the two seconds, hence the bounds
    // around 1 s below. The cut may fall inside a frame.
    writeFile(half, whole.substr(0, whole.size() / 2));
    const MusicStream m = MusicStream::decode(half);
    EXPECT_EQ(kToneRate, m.sampleRate());
    EXPECT_GT(m.lengthSeconds(), 0.5);
    EXPECT_LT(m.lengthSeconds(), 1.5);
}

TEST(MusicStream, FilesThatAreNotMusicGiveErrorsNamingFileAndReason) {
    const fs::path dir = MusicFolder::path();
    const std::string mp3 = readFile(stereoToneMp3());
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const fs::path fifo = dir / "fifo.mp3";
    // Opening a pipe for reading normally waits for a writer, and this one has none. The decoder
    // has to reject it without waiting, or the test hangs.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));

    // A 192 kbit/s frame at 44.1 kHz takes about 627 bytes (144 * 192000 / 44100), so the 300
    // bytes of truncated.mp3 do not hold one whole frame. The damaged file is complete music
    // followed by noise and must fail, unlike the cleanly cut file of the test above.
    struct Case {
        std::string name;
        std::string bytes;  // written unless the name is special below
        std::string expected;
    } cases[] = {
        {"missing.mp3", "",
         "cannot open music file \"" + (dir / "missing.mp3").string() +
             "\": No such file or directory"},
        {"empty.mp3", "", "\" is empty"},
        {"junk.mp3", "\x01\x02\xff\xfb\x90", "is not an MP3 that can be decoded: no audio frames"},
        {"text.mp3", "This is a text file,\nnot music.\n", "is not an MP3 that can be decoded"},
        {"noise.mp3", noise, "is not an MP3 that can be decoded"},
        {"truncated.mp3", mp3.substr(0, 300), "is not an MP3 that can be decoded"},
        {"damaged.mp3", mp3 + noise.substr(0, 5000), "s of audio)"},
        {"", "", "\" is a directory"},
        {"fifo.mp3", "", "is not a regular file"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / c.name;
        // The missing file must stay missing, and opening the pipe to write would wait for a
        // reader. An empty name makes the path the folder itself.
        if (c.name != "missing.mp3" && c.name != "fifo.mp3" && !c.name.empty())
            writeFile(file, c.bytes);
        try {
            MusicStream::decode(file);
            ADD_FAILURE() << c.name << " decoded";
        } catch (const MusicError& e) {
            const std::string message = e.what();
            EXPECT_NE(std::string::npos, message.find(c.expected)) << message;
            EXPECT_NE(std::string::npos, message.find("music file \"" + file.string() + "\""))
                << message;
        }
    }
}

TEST(MusicStream, FromSamplesChecksRateAndPairs) {
    const MusicStream m = MusicStream::fromSamples(8000, {0.25f, -0.5f, 1, 0});
    EXPECT_EQ(2, m.frameCount());
    EXPECT_DOUBLE_EQ(2.0 / 8000, m.lengthSeconds());
    EXPECT_EQ(-0.5f, m.samples()[1]);

    // A rate of 0 and an odd number of values, which leaves half a frame, are refused; no samples
    // at all is a valid music of length 0.
    EXPECT_THROW(MusicStream::fromSamples(0, {0, 0}), MusicError);
    EXPECT_THROW(MusicStream::fromSamples(8000, {0, 0, 0}), MusicError);
    EXPECT_EQ(0, MusicStream::fromSamples(8000, {}).frameCount());
}

}  // namespace
}  // namespace qf
