// The keys of a playing show: what each does to the clock, and a headless play driven by a
// scripted sequence of keys, whose frames must land where the keys sent the clock, with the
// music's samples in the graph following every jump.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "array/array_operator.h"
#include "core/demo_context.h"
#include "platform/gl_api.h"
#include "playback/audio_feed.h"
#include "playback/audio_output.h"
#include "playback/frame_loop.h"
#include "playback/music_stream.h"
#include "playback/player_overlay.h"
#include "playback/player_transport.h"
#include "support/gl_test.h"
#include "support/small_shows.h"

namespace qf {
namespace {

KeyPress key(int32_t code, bool shift = false, bool repeat = false) {
    return {code, shift, repeat};
}

// A steady clock paused at 20 s of a 30 s music, so every position is exact.
struct PausedTransport {
    MonotonicClock clock{30.0};
    Transport transport{clock, 25.0};
    PausedTransport() {
        clock.startAt(20.0);
        clock.setPaused(true);
    }
};

TEST(Transport, KeysMoveThePausedClock) {
    struct Case {
        const char* what;
        std::vector<KeyPress> keys;
        double position;
    };
    const double step = Transport::kFrameStepSeconds;
    const Case cases[] = {
        {"right", {key(SDLK_RIGHT)}, 25.0},  // the show's end, not the music's
        {"left", {key(SDLK_LEFT)}, 15.0},
        {"shift right", {key(SDLK_RIGHT, true)}, 21.0},
        {"shift left, repeated", {key(SDLK_LEFT, true), key(SDLK_LEFT, true, true)}, 18.0},
        {"left past the start", {key(SDLK_HOME), key(SDLK_LEFT)}, 0.0},
        {"period", {key(SDLK_PERIOD)}, 20.0 + step},
        {"comma", {key(SDLK_COMMA)}, 20.0 - step},
        {"three periods, a comma",
         {key(SDLK_PERIOD), key(SDLK_PERIOD), key(SDLK_PERIOD), key(SDLK_COMMA)},
         20.0 + 2 * step},
        {"home", {key(SDLK_RIGHT, true), key(SDLK_HOME)}, 0.0},
        {"overlay and other keys", {key(SDLK_h), key(SDLK_a), key(SDLK_RETURN)}, 20.0},
    };
    for (const Case& c : cases) {
        PausedTransport t;
        for (const KeyPress& k : c.keys) t.transport.press(k);
        EXPECT_NEAR(t.clock.positionSeconds(), c.position, 1e-6) << c.what;
        EXPECT_TRUE(t.transport.paused()) << c.what;
    }
    // Sixty steps are exactly a second, in whole milliseconds of demo time.
    PausedTransport t;
    for (int i = 0; i < 60; ++i) t.transport.press(key(SDLK_PERIOD));
    EXPECT_EQ(truncateToMs(t.clock.positionSeconds()), 21000);
}

TEST(Transport, SpaceAndHToggleOncePerPressAndStepsWaitForAPause) {
    MonotonicClock clock(30.0);
    Transport transport(clock, 30.0);
    clock.startAt(3.0);
    EXPECT_FALSE(transport.press(key(SDLK_PERIOD))) << "stepping while playing";
    EXPECT_FALSE(transport.press(key(SDLK_COMMA)));
    EXPECT_LT(clock.positionSeconds() - 3.0, 0.5);
    EXPECT_GE(clock.positionSeconds(), 3.0);

    EXPECT_TRUE(transport.press(key(SDLK_SPACE)));
    EXPECT_TRUE(transport.paused());
    EXPECT_FALSE(transport.press(key(SDLK_SPACE, false, true))) << "a held Space";
    EXPECT_TRUE(transport.paused());
    EXPECT_TRUE(clock.isPlaying()) << "paused is still playing";
    EXPECT_TRUE(transport.press(key(SDLK_SPACE)));
    EXPECT_FALSE(transport.paused());

    EXPECT_FALSE(transport.overlayShown());
    transport.press(key(SDLK_h));
    transport.press(key(SDLK_h, false, true));
    EXPECT_TRUE(transport.overlayShown());
    transport.press(key(SDLK_h));
    EXPECT_FALSE(transport.overlayShown());
}

TEST(PlayerOverlay, FigureLinesSayTimePauseClipsAndRates) {
    EXPECT_EQ(
        PlayerOverlay::figureLines(12.3456, true, "RenderMerge #3", 59.94, 4.25),
        (std::vector<std::string>{"12.346 s  paused", "RenderMerge #3", "59.9 fps  frame 4.2 ms"}));
    EXPECT_EQ(PlayerOverlay::figureLines(0, false, "no clip", 0, 0)[0], "0.000 s");
}

using TransportPlayTest = testing::GlTest;

// Colour distance of a pixel from an RGB colour.
int distance(const Picture& picture, int x, int y, int r, int g, int b) {
    const auto& p = picture.at(x, y);
    return std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b);
}

const std::string kFedShow = testing::clearingShow();

// The figures sit in the top-left corner, the banner along the bottom, each over the frame and
// nothing else; the show's own state is left as it was.
TEST_F(TransportPlayTest, OverlayDrawsFiguresAndBannerOverTheFrame) {
    auto show = testing::loadShowSource(kFedShow);
    const int n = testing::kTestScreen;
    PlayerOverlay overlay;
    prepareFrameState();
    struct Case {
        bool figures;
        std::string banner;
    } cases[] = {{false, ""},
                 {true, ""},
                 {false, "show.yaml:2:5: no class NoSuchClass"},
                 {true, "show.yaml:2:5: no class NoSuchClass"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.figures << " '" << c.banner << "'");
        overlay.setBanner(c.banner);
        overlay.frameStarted();
        drawShowFrame(*show.graph, 1.0f);
        overlay.draw(testing::testWindow(), *show.graph, 1.0f, c.figures, false);
        const Picture picture = testing::readPixels(n, n);
        // The panel darkens the clear colour (#204060) and carries light text.
        int light = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < n; ++x) light += picture.at(x, y)[0] > 160;
        EXPECT_EQ(distance(picture, 5, 6, 0x20, 0x40, 0x60) > 40, c.figures);
        EXPECT_EQ(light > 20, c.figures) << light << " light pixels";
        EXPECT_EQ(distance(picture, n / 2, n - 8, 0x20, 0x40, 0x60) > 40, !c.banner.empty());
        EXPECT_EQ(distance(picture, n / 2, n / 2, 0x20, 0x40, 0x60), 0) << "the middle";
        GLboolean depth = GL_FALSE, blend = GL_TRUE;
        gl.GetBooleanv(GL_DEPTH_TEST, &depth);
        gl.GetBooleanv(GL_BLEND, &blend);
        EXPECT_TRUE(depth);
        EXPECT_FALSE(blend);
    }
}

TEST_F(TransportPlayTest, ScriptedKeysPlayHeadlessToTheTimesTheySendTheClockTo) {
    auto show = testing::loadShowSource(kFedShow);
    // Thirty seconds of music at 1 kHz whose left + right is the frame number: the audio
    // target's first value says which block the feed delivered.
    std::vector<float> samples;
    for (int i = 0; i < 30000; ++i) samples.insert(samples.end(), {float(i), 0.0f});
    const MusicStream music = MusicStream::fromSamples(1000, std::move(samples));
    AudioFeed feed(music, show.graph->audioTarget);
    MonotonicClock clock(music);
    Transport transport(clock, 30.0);
    PlayerOverlay overlay;

    // Keys pressed before the frame of that number.
    const std::map<int, KeyPress> script = {
        {2, key(SDLK_RIGHT)},       {4, key(SDLK_SPACE)},  {6, key(SDLK_PERIOD)},
        {7, key(SDLK_PERIOD)},      {8, key(SDLK_COMMA)},  {9, key(SDLK_RIGHT, true)},
        {10, key(SDLK_LEFT, true)}, {11, key(SDLK_h)},     {12, key(SDLK_HOME)},
        {14, key(SDLK_SPACE)},      {18, key(SDLK_RIGHT)}, {19, key(SDLK_RIGHT)},
        {20, key(SDLK_RIGHT)},      {21, key(SDLK_RIGHT)},
    };
    int frame = 0;
    std::vector<float> times;
    std::vector<float> fed;  // the target's first value at each frame
    FrameLoopHooks hooks;
    hooks.beforeFrame = [&](ShowInPlay&) {
        overlay.frameStarted();
        if (auto k = script.find(frame); k != script.end()) transport.press(k->second);
        ++frame;
    };
    hooks.overDraw = [&](const ShowInPlay& s, float t) {
        overlay.draw(testing::testWindow(), *s.graph, t, transport.overlayShown(),
                     transport.paused());
    };
    hooks.afterFrame = [&](float t) {
        times.push_back(t);
        fed.push_back(asArray(show.graph->audioTarget)->getArray()[0]);
        EXPECT_EQ(show.graph->context.getTime(), t);
    };
    ShowInPlay playing{show.graph.get(), &feed, 16000};
    const FrameLoopResult result = runFrameLoop(playing, testing::testWindow(), clock, 0.0, hooks);
    ASSERT_EQ(result.end, FrameLoopResult::End::DemoTime) << "four seeks of 5 s from near 0";
    ASSERT_EQ(times.size(), 21u);

    // Frames 0-1 near 0; Right: near 5; Space pauses at some moment p held from frame 4.
    EXPECT_LT(times[1], 1.0f);
    EXPECT_GE(times[2], 5.0f);
    EXPECT_LT(times[2], 6.0f);
    const float p = times[4];
    EXPECT_EQ(times[5], p);
    const auto at = [&](double seconds) { return demoTimeOfMs(truncateToMs(seconds)); };
    // p is whole milliseconds, held in a float that may sit just below them.
    const double base = std::round(double(p) * 1000.0) / 1000.0;
    EXPECT_NEAR(times[6], at(base + 1.0 / 60), 0.0011);
    EXPECT_NEAR(times[7], at(base + 2.0 / 60), 0.0011);
    EXPECT_NEAR(times[8], at(base + 1.0 / 60), 0.0011);
    EXPECT_NEAR(times[9], at(base + 1.0 / 60 + 1.0), 0.0011);
    EXPECT_NEAR(times[10], at(base + 1.0 / 60), 0.0011);
    EXPECT_EQ(times[11], times[10]) << "H changes no time";
    EXPECT_EQ(times[12], 0.0f);
    EXPECT_EQ(times[13], 0.0f) << "still paused";
    // Resumed from 0, then four seeks of 5 s end the show past 16 s.
    EXPECT_LT(times[14], 1.0f);
    for (size_t i = 15; i < 18; ++i) EXPECT_GE(times[i], times[i - 1]);
    EXPECT_GE(times[18], 5.0f);
    EXPECT_GE(times[20], 15.0f);

    // The feed follows every jump: each frame's target holds the newest 20 ms block at or
    // before its time (none before the first block, as after Home).
    for (size_t i = 0; i < times.size(); ++i) {
        const int64_t ms = std::lround(double(times[i]) * 1000.0);
        if (ms < 20) continue;
        EXPECT_EQ(fed[i], float(ms / 20 * 20)) << "frame " << i << " at " << times[i];
    }
}

}  // namespace
}  // namespace qf
