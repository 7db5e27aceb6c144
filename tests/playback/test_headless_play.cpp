// Whole plays through the player, headless, as `quillfen play --headless` runs them: frames come
// at the display's pace whatever the show costs, the end and an interrupt come at once (nothing
// queued in the driver holds them up), and music damaged anywhere is refused before the show
// starts.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "array/array_limits.h"
#include "platform/gl_context.h"
#include "playback/player_startup.h"
#include "playback/test_music_files.h"
#include "show_source.h"
#include "support/small_shows.h"

namespace qf {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A cube in a scene, which keeps the driver busier than clearing does.
const std::string kSceneShow =
    "nodes:\n"
    "  - {class: FloatOperator, name: settings}\n"
    "  - {class: ArrayConstant, name: audio, count: 4}\n"
    "  - class: RenderMerge\n"
    "    name: screen\n"
    "    children:\n"
    "      - {class: RenderTarget, mode: 0, clearFlags: 3, clearColor: \"#102030ff\"}\n"
    "      - class: SceneToRender\n"
    "        children:\n"
    "          - class: Camera\n"
    "            eye: [0, 0, 3]\n"
    "            fieldOfView: 45\n"
    "            aspect: 1.333\n"
    "            nearPlane: 0.1\n"
    "            farPlane: 100\n"
    "            zoom: [1, 1]\n"
    "            children:\n"
    "              - class: MeshToScene\n"
    "                children:\n"
    "                  - {class: Cube, segments: [16, 16, 16], size: [1, 1, 1]}\n"
    "timeline:\n"
    "  - - {node: screen, start: 0, end: 1000}\n" +
    testing::kBindingsToSettingsAndAudio;

struct Play {
    int code = -1;
    std::string out;                           // the statistics
    std::string notes;                         // what the player reported
    std::optional<Clock::time_point> started;  // the first frame
    Clock::time_point ended;
};

PlayerOptions headless(const std::vector<uint8_t>& stream,
                       const std::optional<std::filesystem::path>& music) {
    PlayerOptions options;
    options.session.stream = stream;
    options.session.streamLabel = "test show";
    options.session.settings.width = 320;
    options.session.settings.height = 240;
    options.session.surface = SessionOptions::Surface::Headless;
    options.session.music = music;
    options.audio = false;
    options.stats = true;
    return options;
}

// Plays until `until` seconds of music (none: the show's end); a frame's start is seen through
// the reload poll, which the player asks first at the first frame.
Play play(const std::string& yaml, const std::optional<std::filesystem::path>& music,
          std::optional<double> until) {
    const std::vector<uint8_t> stream = authoring::compileShow(yaml, "test.yaml");
    PlayerOptions options = headless(stream, music);
    options.untilSeconds = until;
    Play result;
    options.report = [&](const std::string& note) { result.notes += note + "\n"; };
    options.pollShow = [&]() -> std::optional<ShowUpdate> {
        if (!result.started) result.started = Clock::now();
        return std::nullopt;
    };
    ::testing::internal::CaptureStdout();
    result.code = runPlayer(options);
    result.ended = Clock::now();
    result.out = ::testing::internal::GetCapturedStdout();
    return result;
}

int64_t framesPlayed(const std::string& statistics) {
    long long frames = -1;
    const size_t at = statistics.find("played ");
    if (at != std::string::npos) std::sscanf(statistics.c_str() + at, "played %lld", &frames);
    return frames;
}

TEST(HeadlessPlay, FramesComeAtTheDisplaysPaceAndTheEndComesOnTime) {
    const struct {
        const char* what;
        std::string yaml;
    } shows[] = {{"a show that only clears", testing::clearingShow()}, {"a scene", kSceneShow}};
    for (const auto& show : shows) {
        SCOPED_TRACE(show.what);
        const Play p = play(show.yaml, QF_SAMPLE_MUSIC, 1.0);
        ASSERT_EQ(p.code, 0) << p.notes;
        ASSERT_TRUE(p.started);
        // A second of show at a display's 60 Hz.
        const int64_t frames = framesPlayed(p.out);
        EXPECT_GE(frames, 45) << p.out;
        EXPECT_LE(frames, 61) << p.out;
        const double seconds = std::chrono::duration<double>(p.ended - *p.started).count();
        EXPECT_LT(seconds, 1.6) << "from the first frame to the end";
    }
}

// A show ends at its own length, long before its music does, with exit code 0; without music a
// steady clock runs it to its end.
TEST(HeadlessPlay, AShowEndsAtItsLengthWithOrWithoutMusic) {
    const struct {
        const char* what;
        std::optional<std::filesystem::path> music;
        double length;
    } cases[] = {{"a 2 s show with a 163 s track", QF_SAMPLE_MUSIC, 2}, {"no music", {}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Play p = play(testing::clearingShow() + "length: " + std::to_string(c.length) + "\n",
                            c.music, std::nullopt);
        ASSERT_EQ(p.code, 0) << p.notes;
        ASSERT_TRUE(p.started);
        const double seconds = std::chrono::duration<double>(p.ended - *p.started).count();
        EXPECT_GT(seconds, c.length - 0.3);
        EXPECT_LT(seconds, c.length + 0.6);
        EXPECT_LE(framesPlayed(p.out), static_cast<int64_t>(c.length * 60) + 2) << p.out;
    }
}

// The music is held as far as the show reaches: its length and the frames the feed reads past
// a position; all of it when a reload may bring a longer show.
TEST(HeadlessPlay, TheMusicIsHeldAsFarAsTheShowReaches) {
    const MusicStream whole = MusicStream::decode(QF_SAMPLE_MUSIC);
    for (const double length : {2.0, 20.0, 0.0}) {
        SCOPED_TRACE(length);
        const bool reloads = length == 0;
        const std::vector<uint8_t> stream = authoring::compileShow(
            testing::clearingShow() + (reloads ? "" : "length: " + std::to_string(length) + "\n"),
            "test.yaml");
        SessionOptions options = headless(stream, QF_SAMPLE_MUSIC).session;
        options.keepWholeMusic = reloads;
        ShowSession session(options);
        session.open();
        const int64_t reach =
            static_cast<int64_t>(std::ceil(length * whole.sampleRate())) + kMaxArrayCount;
        EXPECT_EQ(session.music()->frameCount(), reloads ? whole.frameCount() : reach);
        EXPECT_EQ(session.endSeconds(), reloads ? whole.lengthSeconds() : length);
    }
}

// An interrupt asks the run to end as Escape does (the tool's signal thread calls requestQuit):
// the process ends with exit code 0 within a frame or so, the figures printed first.
TEST(HeadlessPlay, AnInterruptEndsItAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<uint8_t> stream = authoring::compileShow(kSceneShow, "test.yaml");
    auto playUntilInterrupted = [&] {
        PlayerOptions options = headless(stream, QF_SAMPLE_MUSIC);
        bool started = false;
        options.pollShow = [&]() -> std::optional<ShowUpdate> {
            if (started) return std::nullopt;
            started = true;
            std::thread([] {
                std::this_thread::sleep_for(500ms);
                requestQuit();
                std::this_thread::sleep_for(300ms);
                std::fprintf(stderr, "still playing 300 ms after the interrupt\n");
                std::_Exit(3);
            }).detach();
            return std::nullopt;
        };
        runPlayer(options);
        std::fprintf(stderr, "the show ended by itself\n");
        std::_Exit(4);
    };
    EXPECT_EXIT(playUntilInterrupted(), ::testing::ExitedWithCode(0), "");
}

TEST(HeadlessPlay, MusicDamagedFarInIsRefusedBeforeTheShowStarts) {
    // 64 KB of junk a megabyte in: a minute of good music first.
    const std::string music = testing::readFile(QF_SAMPLE_MUSIC);
    const std::filesystem::path damaged = testing::MusicFolder::path() / "damaged_far_in.mp3";
    testing::writeFile(
        damaged, music.substr(0, 1 << 20) + std::string(65536, '\x55') + music.substr(1 << 20));
    const Play p = play(testing::clearingShow(), damaged, std::nullopt);
    EXPECT_EQ(p.code, 1);
    EXPECT_FALSE(p.started) << "no frame was drawn";
    EXPECT_NE(p.notes.find("damaged_far_in.mp3\" is not an MP3 that can be decoded"),
              std::string::npos)
        << p.notes;
    EXPECT_NE(p.notes.find("s of audio)"), std::string::npos) << p.notes;
}

}  // namespace
}  // namespace qf
