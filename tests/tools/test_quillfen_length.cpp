// A show's length, as the commands use it: where inspect says it ends, how far render and bench
// go by default and where play stops, for shows of every kind of length; and the times past it
// that each option refuses, naming the length, before the show is opened.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/cli_fixture.h"

namespace {

using namespace qf::testing;
using Clock = std::chrono::steady_clock;

// Runs the quillfen commands on small generated shows and checks that they agree on where a show
// ends. Each test writes a YAML show into the fixture's folder, pairs it with the sample music, a
// cut of it or generated silence, and compares exit codes, messages, JSON and frame counts with
// worked-out values. The rule under test: a stated length wins over the clips' ends, without one
// the last clip's end counts, and music that runs out sooner stops the show earlier still. The
// helpers reuse fixed file names, so a later call with the same name replaces the earlier file.
class QuillfenLength : public QuillfenCli {
protected:
    // A show that clears the window, with clips ending at clipEnds (none: no timeline) and
    // `extra` at its top level.
    std::string show(const std::string& name, const std::vector<double>& clipEnds,
                     const std::string& extra = "") {
        std::string text =
            "nodes:\n  - {class: RenderTarget, name: screen, mode: 0, clearFlags: 1}\n" + extra;
        // With no clips the key is left out altogether, which gives a show of length 0.
        if (!clipEnds.empty()) text += "timeline:\n";
        // Each clip goes into an inner list of its own. std::to_string writes six decimals, so 1.5
        // becomes 1.500000 and the ends used here keep their exact value.
        for (double end : clipEnds)
            text += "  - - {node: screen, start: 0, end: " + std::to_string(end) + "}\n";
        const fs::path path = dir_ / (name + ".yaml");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a command reads it.
        std::ofstream(path) << text;
        return path.string();
    }
    // The sample music cut to its first `seconds` (whole MP3 frames, a little longer).
    std::string shortMusic(double seconds) {
        const std::string path = (dir_ / "short.mp3").string();
        const Outcome cut = runCommand("ffmpeg -v error -y -i " + std::string(QF_SAMPLE_MUSIC) +
                                       " -t " + std::to_string(seconds) + " -c copy " + path);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(cut.exitCode, 0) << cut.err;
        return path;
    }
    static int64_t framesPlayed(const std::string& statistics) {
        // %lld needs a long long, which int64_t is not on every platform. The value stays -1 when
        // no count is found.
        long long frames = -1;
        const size_t at = statistics.find("played ");
        if (at != std::string::npos) std::sscanf(statistics.c_str() + at, "played %lld", &frames);
        return frames;
    }
};

TEST_F(QuillfenLength, EachShowEndsAtItsLengthOrItsMusicsEnd) {
    const std::string sample = QF_SAMPLE_MUSIC, cut = shortMusic(1.0);
    struct Case {
        const char* name;
        std::vector<double> clipEnds;
        std::string extra;
        std::string music;
        double length;  // what inspect says
        bool stated;
        int frames;  // a render at 10 fps, and bench; -1: nothing to render
        // The earlier of the show's length and the music's end. In the last case inspect, which is
        // given no music, says 5, while the 1 s track ends play at 1 and leaves 1 x 10 = 10 frames
        // to render.
        double end;  // where play stops
    } cases[] = {
        {"clips only", {0.5, 1.5}, "", sample, 1.5, false, 15, 1.5},
        {"a stated length shorter than its clips", {3}, "length: 1\n", sample, 1, true, 10, 1},
        {"a stated length longer than its clips", {0.5}, "length: 2\n", sample, 2, true, 20, 2},
        {"no clips", {}, "", sample, 0, false, -1, 0},
        {"music shorter than the show", {5}, "", cut, 5, false, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = show("show", c.clipEnds, c.extra);
        const Outcome inspect = run("inspect --json " + source);
        ASSERT_EQ(inspect.exitCode, 0) << inspect.err;
        const auto description = nlohmann::json::parse(inspect.out);
        // Exact comparison works because 0, 1, 1.5, 2 and 5 all have exact binary forms.
        EXPECT_EQ(description["lengthSeconds"].get<double>(), c.length);
        EXPECT_EQ(description["lengthStated"].get<bool>(), c.stated);

        const std::string common = source + " --size 16x16 --fps 10 -q --music " + c.music;
        // Made afresh for each case and removed once counted, so that one case's pictures are not
        // counted in the next.
        fs::create_directories(dir_ / "frames");
        const Outcome render =
            run("render " + common + " --out " + (dir_ / "frames/%d.png").string());
        const auto rendered = std::distance(fs::directory_iterator(dir_ / "frames"), {});
        fs::remove_all(dir_ / "frames");
        const Outcome bench = run("bench --json " + common);
        if (c.frames < 0) {
            EXPECT_NE(render.err.find("nothing to render"), std::string::npos) << render.err;
            EXPECT_NE(bench.err.find("nothing to measure"), std::string::npos) << bench.err;
        } else {
            EXPECT_EQ(render.exitCode, 0) << render.err;
            EXPECT_EQ(rendered, c.frames);
            // Fatal, because the next line parses the output as JSON, which throws on anything
            // else.
            ASSERT_EQ(bench.exitCode, 0) << bench.err;
            EXPECT_EQ(nlohmann::json::parse(bench.out)["frames"].get<int>(), c.frames);
        }

        // The time taken includes the program's start-up, hence the loose upper limit below.
        const auto start = Clock::now();
        const Outcome play = run("play " + source +
                                 " --headless --no-audio --stats --size 16x16 --music " + c.music);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (c.frames < 0) {
            EXPECT_NE(play.err.find("nothing to play"), std::string::npos) << play.err;
            continue;
        }
        EXPECT_EQ(play.exitCode, 0) << play.err;
        // At 60 frames a second, with two to spare: a show ending at 1 s may play at most 62. This
        // catches a play that runs on to the clips' end at 3 s (about 180 frames), which the 10 s
        // allowance below would let through.
        EXPECT_LE(framesPlayed(play.out), static_cast<int64_t>(c.end * 60) + 2) << play.out;
        // Play must keep to real time even without a window or sound, not run through the frames
        // as fast as it can.
        EXPECT_GT(seconds, c.end) << "the start-up and then the show";
        EXPECT_LT(seconds, c.end + 10);
    }
}

TEST_F(QuillfenLength, TimesPastTheShowsEndAreRefusedNamingIt) {
    // The clip runs to 30 but the stated 24.5 wins, so 30 is refused although a clip still covers
    // it.
    const std::string source = show("show", {30}, "length: 24.5\n");
    // Refused before the music is opened: it is missing here.
    const std::string music = " --music " + (dir_ / "missing.mp3").string();
    const std::string png = " --out " + (dir_ / "x.png").string();
    const std::string video = " --out " + (dir_ / "x.mp4").string();
    // The cut may run slightly past 2 s, so the message expected below stops at "2." and leaves
    // the further digits open.
    const std::string cut = " --music " + shortMusic(2.0);
    struct Case {
        std::string args, message;
        // 2 for a time outside the show's range, 1 where the time itself is within range but
        // nothing is left to play or the music ends first. --from 24.5 is such a case: the range
        // includes the end.
        int exitCode;
    } cases[] = {
        {"render " + source + " --to 30" + video + music,
         "--to 30: give a time from 0 to 24.5, the show's length", 2},
        {"render " + source + " --from 25" + video + music, "--from 25: give a time from 0 to 24.5",
         2},
        {"render " + source + " --frame 24.6" + png + music,
         "--frame 24.6: give a time from 0 to 24.5", 2},
        {"render " + source + " --sheet 2x1 --at 1,30" + png + " --music " + QF_SAMPLE_MUSIC,
         "--at 30: give a time from 0 to 24.5", 2},
        {"bench " + source + " --to 30" + music, "--to 30: give a time from 0 to 24.5", 2},
        {"play " + source + " --headless --until 30" + music,
         "--until 30: give a time from 0 to 24.5", 2},
        {"play " + source + " --headless --from 30" + music,
         "--from 30: give a time from 0 to 24.5", 2},
        {"play " + source + " --headless --from 24.5" + music,
         "nothing to play between --from 24.5 and the show's end at 24.5 s", 1},
        {"eval " + source + " --item 1 --time 30", "--time 30: give a time from 0 to 24.5", 2},
        // Music that ends first ends the show.
        {"render " + source + " --to 3" + video + cut, "--to 3: the show ends at 2.", 1},
        {"play " + source + " --headless --until 3" + cut, "where " + dir_.string(), 1},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        // Exactly one line: the refusal must not be followed by a second complaint, such as one
        // about the missing music.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.mp4"));
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

// Time options reach past 161.4 s when the show does: a 180 s show with a 200 s track renders
// its last seconds.
TEST_F(QuillfenLength, ALongShowTakesTimesUpToItsEnd) {
    // The stated 180 is shorter than both the clip and the track, so it alone sets the end.
    const std::string source = show("long", {200}, "length: 180\n");
    const std::string music = (dir_ / "long.mp3").string();
    // The silent source has no end of its own, so -t sets the length. At 32 kbit/s the 200 s take
    // about 800 kB.
    const Outcome made = runCommand(
        "ffmpeg -v error -f lavfi -i anullsrc=r=44100:cl=stereo -t 200 "
        "-b:a 32k " +
        music);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    fs::create_directories(dir_ / "frames");
    const Outcome render =
        run("render " + source + " --size 16x16 --fps 10 -q --from 179 --music " + music +
            " --out " + (dir_ / "frames/%d.png").string());
    ASSERT_EQ(render.exitCode, 0) << render.err;
    // From 179 to the default end at 180 is one second, ten frames at 10 fps.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "frames"), {}), 10);
    // The end itself is a valid time for a single frame.
    const Outcome shot = run("render " + source + " --size 16x16 --frame 180 --music " + music +
                             " --out " + (dir_ / "shot.png").string());
    EXPECT_EQ(shot.exitCode, 0) << shot.err;
}

}  // namespace
