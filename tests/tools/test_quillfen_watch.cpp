// play --watch, run as a user runs it: a show source rewritten under a running headless player
// is swapped in, a broken save is reported with its place in the file while the last good show
// plays on, and the next good save is taken again.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "support/cli_fixture.h"
#include "support/small_shows.h"

namespace {

using namespace qf::testing;
using namespace std::chrono_literals;

int count(const std::string& text, const std::string& part) {
    int found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

class QuillfenWatch : public QuillfenInBackground {
protected:
    // Waits until stderr holds `text` `times` times; false when the player ended first or
    // time ran out.
    bool waitForErr(const std::string& text, int times = 1) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end) {
            if (count(err(), text) >= times) return true;
            if (exited()) return false;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Writes the file anew, as an editor saves it.
    void save(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
};

TEST_F(QuillfenWatch, SwapsGoodSavesInAndPlaysOnThroughABrokenOne) {
    const fs::path show = dir_ / "show.yaml";
    save(show, qf::testing::clearingShow("#204060ff"));
    start("play " + show.string() + " --watch --headless --no-audio --size 64x48 --until 30 " +
          "--music " + QF_SAMPLE_MUSIC);
    ASSERT_TRUE(waitForErr("watching " + show.string())) << err();

    save(show, qf::testing::clearingShow("#ff8000ff") + "# a longer file\n");
    ASSERT_TRUE(waitForErr("reloaded " + show.string())) << err();

    // A class that does not exist, on line 2 of the source.
    save(show, "nodes:\n  - {class: NoSuchClass, name: x}\n");
    ASSERT_TRUE(waitForErr("show.yaml:2:")) << err();
    std::this_thread::sleep_for(600ms);
    EXPECT_FALSE(exited()) << "a broken save keeps the show playing\n" << err();
    EXPECT_EQ(err().find("reloaded", err().find("show.yaml:2:")), std::string::npos)
        << "nothing was reloaded from the broken save\n"
        << err();

    save(show, qf::testing::clearingShow("#00ff00ff"));
    ASSERT_TRUE(waitForErr("reloaded " + show.string(), 2)) << err();
    EXPECT_FALSE(exited()) << err();
    // Only changes are read again: no further reload while the file stays as it is.
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(count(err(), "reloaded"), 2) << err();
    EXPECT_FALSE(exited()) << err();
}

// The PNGs a source names are watched too; a stream file is read again the same way.
TEST_F(QuillfenWatch, ReloadsForAChangedPngAndForAStreamFile) {
    const fs::path show = dir_ / "show.yaml", png = dir_ / "badge.png";
    const fs::path goodPng = fs::path(QF_FIXTURE_SHOW).parent_path() / "fixture_show.badge.png";
    fs::copy_file(goodPng, png);
    // The bitmap as a node of its own, off the timeline: only read, and so watched.
    std::string text = qf::testing::clearingShow("#204060ff");
    text.insert(text.find("timeline:"),
                "  - {class: ExternalBitmapRAW, name: badge, pixels: {png: badge.png}}\n");
    save(show, text);
    start("play " + show.string() + " --watch --headless --no-audio --size 64x48 --until 30 " +
          "--music " + QF_SAMPLE_MUSIC);
    ASSERT_TRUE(waitForErr("watching " + show.string())) << err();
    save(png, "not a png at all");
    ASSERT_TRUE(waitForErr("show.yaml:5:59: not a readable PNG")) << err();
    EXPECT_EQ(count(err(), "reloaded"), 0) << err();
    fs::copy_file(goodPng, png, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(waitForErr("reloaded " + show.string())) << err();
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;

    const fs::path stream = dir_ / "show.qfs", next = dir_ / "next.qfs";
    save(show, qf::testing::clearingShow("#204060ff"));
    ASSERT_EQ(run("compile " + show.string() + " -o " + stream.string()).exitCode, 0);
    save(show, qf::testing::clearingShow("#ff0000ff"));
    ASSERT_EQ(run("compile " + show.string() + " -o " + next.string()).exitCode, 0);
    start("play " + stream.string() + " --watch --headless --no-audio --size 64x48 --until 30 " +
          "--music " + QF_SAMPLE_MUSIC);
    ASSERT_TRUE(waitForErr("watching " + stream.string())) << err();
    save(stream, "not a stream");
    ASSERT_TRUE(waitForErr("length field")) << err();
    EXPECT_FALSE(exited()) << err();
    fs::copy_file(next, stream, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(waitForErr("reloaded " + stream.string())) << err();
}

// A save that compiles but that the loader refuses (past the memory budget here) is reported
// like a compile error, and the show that was playing stays on screen to the end.
TEST_F(QuillfenWatch, AShowTheLoaderRefusesLeavesTheLastGoodOneOnScreen) {
    const fs::path show = dir_ / "show.yaml";
    const std::string good = qf::testing::clearingShow("#204060ff");
    save(show, good);
    start("--memory-budget 1M play " + show.string() +
          " --watch --headless --no-audio --size 64x48 --until 4 --stats --music " +
          QF_SAMPLE_MUSIC);
    ASSERT_TRUE(waitForErr("watching " + show.string())) << err();
    std::string big = good;
    big.insert(big.find("timeline:"), "  - {class: ArrayConstant, name: big, count: 1000000}\n");
    save(show, big);
    ASSERT_TRUE(waitForErr("cannot load " + show.string() + ": ")) << err();
    EXPECT_NE(err().find("past the memory budget"), std::string::npos) << err();
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!exited() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(exited());
    EXPECT_TRUE(WIFEXITED(*status_) && WEXITSTATUS(*status_) == 0) << *status_ << "\n" << err();
    // The slowest moments name the clips on screen at the end: the first show's.
    const std::string out = slurp(dir_ / "stdout");
    EXPECT_NE(out.find("RenderTarget #3"), std::string::npos) << out;
    EXPECT_EQ(out.find("no clip"), std::string::npos) << out;
    EXPECT_EQ(count(err(), "reloaded"), 0) << err();
}

// After a reload, what `check` says of the new show, as it says it; a clean save says nothing.
TEST_F(QuillfenWatch, NamesTheCheckersWarningsAfterAReload) {
    const fs::path show = dir_ / "show.yaml";
    save(show, qf::testing::clearingShow("#204060ff"));
    start("play " + show.string() + " --watch --headless --no-audio --size 64x48 --until 30 " +
          "--music " + QF_SAMPLE_MUSIC);
    ASSERT_TRUE(waitForErr("watching " + show.string())) << err();

    // A node nothing reaches on line 5, and a clip after the music's end on the last line.
    std::string text = qf::testing::clearingShow("#ff8000ff");
    text.insert(text.find("timeline:"), "  - {class: FloatOperator, name: spare}\n");
    text.insert(text.find("bindings:"), "    - {node: screen, start: 1000, end: 1001}\n");
    save(show, text);
    ASSERT_TRUE(waitForErr(show.string() + ":5:5: warning: FloatOperator 'spare': nothing "
                                           "reaches it"))
        << err();
    ASSERT_TRUE(waitForErr("when the music has ended")) << err();
    const std::string said = err();
    EXPECT_LT(said.find("reloaded " + show.string()), said.find("warning:")) << said;

    save(show, qf::testing::clearingShow("#00ff00ff"));
    ASSERT_TRUE(waitForErr("reloaded " + show.string(), 2)) << err();
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(count(err(), "warning:"), 2) << err();
}

// The show it starts with is checked too, before any save.
TEST_F(QuillfenWatch, NamesTheCheckersWarningsAsItStarts) {
    const fs::path show = dir_ / "show.yaml";
    std::string text = qf::testing::clearingShow("#204060ff");
    text.insert(text.find("timeline:"), "  - {class: FloatOperator, name: spare}\n");
    save(show, text);
    start("play " + show.string() + " --watch --headless --no-audio --size 64x48 --until 30 " +
          "--music " + QF_SAMPLE_MUSIC);
    ASSERT_TRUE(waitForErr(show.string() + ":5:5: warning: FloatOperator 'spare': nothing "
                                           "reaches it"))
        << err();
}

TEST_F(QuillfenWatch, NeedsAFileToWatch) {
    const Outcome r = run("play --watch --headless --no-audio");
    EXPECT_EQ(r.exitCode, 2);  // the command line cannot work
    EXPECT_NE(r.err.find("--watch needs a STREAM"), std::string::npos) << r.err;
}

}  // namespace
