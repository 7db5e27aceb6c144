// The editor's window on a virtual display, used as a person uses it: it opens on the embedded
// show's source with a node selected and draws the show as approved; a clip dragged on the
// timeline and a slider dragged in the fields change exactly their values in the file, and the
// show within two frames; undo and redo give the file back byte for byte; it ends on Escape and
// on the window's close with the file whole; a save by another program is taken in, a faulty
// one shown as a banner; and drawing only what changed gives the same window as drawing it all.

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>
#include <thread>

#include "atomic_file.h"
#include "editor_session.h"
#include "platform/gl_context.h"
#include "png_codec.h"
#include "source_editor.h"
#include "support/gl_test.h"

namespace {

using namespace qf;
using namespace qf::testing;

constexpr double kTime = 20;  // torusPassB, seen through torusCameraB
const char* const kCamera = "torusCameraB";

Picture pictureOf(const editor::EditorProbe& p, bool window) {
    Picture picture;
    picture.rgba = window ? p.windowPixels(picture.width, picture.height)
                          : p.showPixels(picture.width, picture.height);
    return picture;
}

TEST_F(EditorWindowTest, OpensOnTheShowcaseWithTheNodeSelectedAndDrawsTheShowAsApproved) {
    std::vector<EditorStep> steps{
        waitFrames(4),
        [&](editor::EditorProbe& p, int64_t) {
            EXPECT_EQ(p.selected(), p.document().itemNamed(kCamera));
            EXPECT_NEAR(p.position(), kTime, 1e-3);
            EXPECT_TRUE(p.landmark("field:" + std::string(kCamera) + ".fieldOfView"));
            EXPECT_TRUE(p.landmark("graph:" + std::string(kCamera)));
            EXPECT_TRUE(p.landmark("timeline.torusPassB[0]"));
            // Paused: the frame at the time, drawn once.
            EXPECT_EQ(p.showFrames(), 1);
            // Mesa's rasteriser rounds alike from run to run; a
            // driver of another version may round a step apart.
            expectMatchesGolden(pictureOf(p, false), "editor_show_panel", 3);
            // The README's picture, made on request.
            if (const char* out = std::getenv("QF_EDITOR_PICTURE")) {
                const Picture w = pictureOf(p, true);
                files::writeFileAtomically(out, files::encodePng({w.width, w.height, w.rgba}));
            }
            return true;
        },
        quitNow()};
    const std::string before = readText(source_);
    EXPECT_EQ(run(options(kTime, kCamera), steps), 0);
    EXPECT_EQ(readText(source_), before) << "nothing was edited, nothing written";
}

// The bar of torusPassB (16 to 24 s) dragged 40 pixels right: both ends move by what 40 pixels
// are on the ruler, snapped to 10 ms; one line of the file changes, as the set it stands for
// writes it.
TEST_F(EditorWindowTest, AClipDraggedOnTheTimelineMovesItsStartAndEndInTheFile) {
    const std::string before = readText(source_);
    double secondsPerPixel = 0;
    int32_t selected = 0;
    std::vector<EditorStep> steps{waitFrames(3), [&](editor::EditorProbe& p, int64_t) {
                                      const auto ruler = p.landmark("timeline");
                                      EXPECT_TRUE(ruler);
                                      // The timeline shows 0 to 40 s at first.
                                      if (ruler)
                                          secondsPerPixel = 40.0 / (ruler->max.x - ruler->min.x);
                                      return true;
                                  }};
    append(steps, drag("timeline.torusPassB[0]", 40, 0));
    steps.push_back([&](editor::EditorProbe& p, int64_t) {
        selected = p.selected();
        EXPECT_EQ(selected, p.document().itemNamed("torusPassB")) << "a click on a clip selects";
        return true;
    });
    steps.push_back(quitNow());
    EXPECT_EQ(run(options(kTime), steps), 0);
    const double moved = std::round(40 * secondsPerPixel / 0.01) * 0.01;
    authoring::SourceEditor expected(before, source_);
    const std::string start = authoring::editNumber(16 + moved);
    const std::string end = authoring::editNumber(24 + moved);
    const std::string text = expected.textAfter(expected.set(
        {{"timeline.torusPassB[0].start", start}, {"timeline.torusPassB[0].end", end}}));
    EXPECT_EQ(readText(source_), text);
    EXPECT_EQ(differingLines(before, readText(source_)), 1);
    EXPECT_NE(readText(source_).find("{node: torusPassB, start: " + start + ", end: " + end +
                                     ", offset: 16}"),
              std::string::npos);
}

// The camera's field of view (a slider, 0 to 89 degrees) dragged left: the show changes in the
// first or second frame after the first move, before anything is written; letting go writes
// the one value; Ctrl-Z gives the file back byte for byte and Ctrl-Y the edit again.
TEST_F(EditorWindowTest, ASliderDragShowsAtOnceWritesItsValueAndUndoesByteForByte) {
    const std::string before = readText(source_);
    const std::string field = "field:" + std::string(kCamera) + ".fieldOfView";
    Picture first;
    int64_t movedAt = -1, changedAt = -1;
    std::string edited;
    std::vector<EditorStep> steps{waitFrames(3), [&](editor::EditorProbe& p, int64_t) {
                                      first = pictureOf(p, false);
                                      return true;
                                  }};
    std::vector<EditorStep> dragging = drag(field, -60, 0, 6);
    // Each frame of the drag looks at the show; the first move comes in the third step.
    for (size_t i = 0; i < dragging.size(); ++i) {
        EditorStep step = dragging[i];
        steps.push_back([&, step, i](editor::EditorProbe& p, int64_t frame) {
            if (changedAt < 0 && movedAt >= 0 && pictureOf(p, false).rgba != first.rgba)
                changedAt = frame;
            if (i == 2) {
                movedAt = frame;
                EXPECT_EQ(readText(source_), before) << "written while dragging";
            }
            return step(p, frame);
        });
    }
    steps.push_back([&](editor::EditorProbe&, int64_t) {
        edited = readText(source_);
        pushKey(SDLK_z, KMOD_LCTRL);
        return true;
    });
    steps.push_back(waitFrames(2));
    steps.push_back([&](editor::EditorProbe&, int64_t) {
        EXPECT_EQ(readText(source_), before) << "undo gives the file back byte for byte";
        pushKey(SDLK_y, KMOD_LCTRL);
        return true;
    });
    steps.push_back(waitFrames(2));
    steps.push_back([&](editor::EditorProbe& p, int64_t) {
        EXPECT_EQ(readText(source_), edited) << "redo writes the edit again";
        EXPECT_EQ(readText(source_), p.document().text());
        return true;
    });
    steps.push_back(quitNow());
    EXPECT_EQ(run(options(kTime, kCamera), steps), 0);

    ASSERT_GE(movedAt, 0);
    ASSERT_GE(changedAt, 0) << "the show never changed";
    // The move is read at the start of the frame after it was pushed, and drawn in that frame.
    EXPECT_LE(changedAt - movedAt, 2) << "frames from the first move to the picture";
    ASSERT_NE(edited, before);
    EXPECT_EQ(differingLines(before, edited), 1);
    const std::regex fov(std::string("name: ") + kCamera + "[^]*?fieldOfView: ([0-9.]+)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(edited, m, fov));
    EXPECT_LT(std::stod(m[1]), 42) << "dragged left: a narrower view";
    authoring::SourceEditor expected(before, source_);
    EXPECT_EQ(edited, expected.textAfter(
                          expected.set({{std::string(kCamera) + ".fieldOfView", m[1].str()}})));
}

// The first key of the camera's eye x (4.5 at 16 s) dragged straight up: its value changes in
// the file, its time is written back as it was, as the one set of that value.
TEST_F(EditorWindowTest, AKeyDraggedOnTheCurveChangesItsValueInTheFile) {
    const std::string before = readText(source_);
    std::vector<EditorStep> steps{waitFrames(3)};
    append(steps, drag("key:0", 0, -30, 5));
    steps.push_back(quitNow());
    EXPECT_EQ(run(options(kTime, kCamera), steps), 0);
    const std::string after = readText(source_);
    EXPECT_EQ(differingLines(before, after), 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(after, m, std::regex(R"(eye: \[\{keys: \[\[16, ([0-9.]+)\])")));
    EXPECT_GT(std::stod(m[1]), 4.5) << "dragged up";
    authoring::SourceEditor expected(before, source_);
    EXPECT_EQ(after, expected.textAfter(expected.set(
                         {{std::string(kCamera) + ".eye[0].keys[0].value", m[1].str()}})));
}

// Shift-dragging over the ruler marks a loop; playing then goes round in it.
TEST_F(EditorWindowTest, PlayingGoesRoundTheLoopMarkedOnTheRuler) {
    // From 10 s (a quarter along the ruler's 0 to 40 s), 0.6 s worth of pixels.
    auto from = std::make_shared<ImVec2>();
    auto to = std::make_shared<ImVec2>();
    std::vector<EditorStep> steps{
        waitFrames(3), [=](editor::EditorProbe& p, int64_t) {
            const auto ruler = p.landmark("ruler");
            const float width = ruler->max.x - ruler->min.x;
            *from = ImVec2(ruler->min.x + width * 0.25f, ruler->centre().y);
            *to = ImVec2(from->x + static_cast<float>(0.6 / 40) * width, from->y);
            // Shift held: the state SDL keeps, read on a key's event.
            SDL_SetModState(KMOD_LSHIFT);
            pushKey(SDLK_LSHIFT, KMOD_LSHIFT);
            pushMouseMove(from->x, from->y);
            return true;
        }};
    steps.push_back([=](editor::EditorProbe&, int64_t) {
        pushMouseButton(from->x, from->y, true);
        return true;
    });
    steps.push_back([=](editor::EditorProbe&, int64_t) {
        pushMouseMove(to->x, to->y);
        return true;
    });
    steps.push_back([=](editor::EditorProbe&, int64_t) {
        pushMouseButton(to->x, to->y, false);
        SDL_SetModState(KMOD_NONE);
        pushKey(SDLK_LSHIFT);
        pushKey(SDLK_SPACE);
        return true;
    });
    // A second and a half of playing: round the loop twice or more. Without the loop the
    // playhead would be past 11 s; its ends land on the ruler's pixels and snaps, a few
    // hundredths either side of 10 and 10.6 s.
    steps.push_back(waitFrames(90));
    steps.push_back([](editor::EditorProbe& p, int64_t) {
        EXPECT_GE(p.position(), 9.9);
        EXPECT_LE(p.position(), 10.62);
        return true;
    });
    steps.push_back(quitNow());
    EXPECT_EQ(run(options(kTime), steps), 0);
}

// A box of the graph and a line of the warnings each select the node they show.
TEST_F(EditorWindowTest, TheGraphAndTheWarningsSelectTheirNodes) {
    // The showcase has no warning: a node that nothing reads gives it one.
    std::string text = readText(source_);
    text.insert(text.find("\ncrossLinks:\n") + 1,
                "  - {class: FloatOperator, name: unread, value: 1}\n");
    files::writeFileAtomically(source_,
                               {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    std::vector<EditorStep> steps{waitFrames(3)};
    append(steps, click("graph:torusShotB"));
    steps.push_back([](editor::EditorProbe& p, int64_t) {
        EXPECT_EQ(p.selected(), p.document().itemNamed("torusShotB"));
        return true;
    });
    append(steps, click("warning:0"));
    steps.push_back([](editor::EditorProbe& p, int64_t) {
        EXPECT_EQ(p.selected(), p.document().itemNamed("unread"));
        return true;
    });
    steps.push_back(quitNow());
    EXPECT_EQ(run(options(kTime, kCamera), steps), 0);
}

// Dragging one component of a colour or a vector writes that one number (a colour written as
// "#rrggbbaa" stays so), leaving the rest of the line as it was.
TEST_F(EditorWindowTest, AComponentDraggedWritesThatComponentAlone) {
    struct Case {
        const char* node;
        const char* field;
        float fromX;       // where along the control its component's box is
        const char* line;  // the field as it is written after the drag (a regular expression)
    } cases[] = {
        {"torusBase", "color", 0.08f, R"(color: "#[0-9a-f]{2}ffffff", srcRgbFactor)"},
        {"torusCameraB", "target", 0.5f, R"(target: \[0, -?[0-9.]+, 0\]\n)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        fs::copy_file(fs::path(QF_SOURCE_DIR) / "src/content/showcase.yaml", source_,
                      fs::copy_options::overwrite_existing);
        const std::string before = readText(source_);
        std::vector<EditorStep> steps{waitFrames(3)};
        append(steps, drag("field:" + std::string(c.node) + "." + c.field, -40, 0, 5, c.fromX));
        steps.push_back(quitNow());
        EXPECT_EQ(run(options(kTime, c.node), steps), 0);
        const std::string after = readText(source_);
        EXPECT_EQ(differingLines(before, after), 1);
        EXPECT_TRUE(std::regex_search(after, std::regex(c.line))) << c.line;
    }
}

// Each way of ending leaves the file as the last edit left it, whole; an edit made just before
// is in it.
TEST_F(EditorWindowTest, EscapeAndClosingTheWindowEndItWithTheFileWhole) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "closing the window");
        fs::copy_file(fs::path(QF_SOURCE_DIR) / "src/content/showcase.yaml", source_,
                      fs::copy_options::overwrite_existing);
        const std::string before = readText(source_);
        std::string written;
        std::vector<EditorStep> steps{waitFrames(3)};
        append(steps, drag("timeline.torusPassB[0]", 25, 0));
        steps.push_back([&](editor::EditorProbe& p, int64_t) {
            written = p.document().text();
            escape ? pushKey(SDLK_ESCAPE) : pushWindowClose();
            return true;
        });
        // The editor ends within the frame that reads the event; a step more would fail.
        EXPECT_EQ(run(options(kTime), steps), 0);
        EXPECT_NE(written, before);
        EXPECT_EQ(readText(source_), written);
        // Only the source, and no temporary file beside it.
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
        EXPECT_EQ(files, 2);
    }
}

// SIGTERM to quillfen edit ends it as Escape does, between frames, with exit code 0 and the
// file as it was (a run of its own: the request to quit stays for the rest of a process).
TEST_F(EditorWindowTest, SigtermEndsQuillfenEditWithTheFileWhole) {
    const std::string before = readText(source_);
    const fs::path err = dir_ / "stderr";
    const std::string command = "exec " + std::string(QF_QUILLFEN) + " edit " + source_.string() +
                                " --no-audio --size 320x240 --music " + QF_SAMPLE_MUSIC + " 2>" +
                                err.string() + " </dev/null >/dev/null";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    // Up and drawing once it says what it edits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (readText(err).find("editing") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(readText(err).find("editing"), std::string::npos) << readText(err);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 0) << readText(err);
    EXPECT_EQ(readText(source_), before);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 3) << "the source, its PNG and stderr: no temporary file left";
}

TEST_F(EditorWindowTest, ASaveByAnotherProgramIsTakenInAndAFaultyOneShowsAsABanner) {
    const std::string before = readText(source_);
    // A value and a size: the size is read when the show loads, so the show is loaded again.
    std::string good = before;
    good.replace(good.find("fieldOfView: 42"), 15, "fieldOfView: 30");
    good.replace(good.find("{class: Canvas, width: 256, height: 256}"), 40,
                 "{class: Canvas, width: 128, height: 256}");
    std::string faulty = before;
    faulty.replace(faulty.find("fieldOfView: 42"), 15, "fieldOfView: [");
    auto save = [&](const std::string& text) {
        // Another editor's save: a new file renamed over the old, a second later in stamp.
        files::writeFileAtomically(source_,
                                   {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    };
    auto waitFor = [](std::function<bool(editor::EditorProbe&)> done) {
        auto waited = std::make_shared<int>(0);
        return [=](editor::EditorProbe& p, int64_t) {
            if (done(p)) return true;
            EXPECT_LT(++*waited, 240) << "nothing taken in";
            return *waited >= 240;
        };
    };
    std::vector<EditorStep> steps{waitFrames(3)};
    steps.push_back([&](editor::EditorProbe&, int64_t) {
        save(faulty);
        return true;
    });
    steps.push_back(waitFor([](editor::EditorProbe& p) { return !p.banner().empty(); }));
    steps.push_back([&](editor::EditorProbe& p, int64_t) {
        EXPECT_NE(p.banner().find("showcase.yaml:"), std::string::npos) << p.banner();
        EXPECT_EQ(p.document().text(), before) << "the last good source stays";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        save(good);
        return true;
    });
    steps.push_back(waitFor([&](editor::EditorProbe& p) { return p.document().text() == good; }));
    steps.push_back([&](editor::EditorProbe& p, int64_t) {
        EXPECT_EQ(p.banner(), "");
        EXPECT_NE(p.status().find("reloaded the show: Canvas #"), std::string::npos) << p.status();
        EXPECT_NE(p.status().find("width is read when the show loads"), std::string::npos);
        return true;
    });
    steps.push_back(quitNow());
    EXPECT_EQ(run(options(kTime, kCamera), steps), 0);
    EXPECT_EQ(readText(source_), good) << "the editor wrote nothing over the other program's save";
}

// What is drawn only where it changed (a drag over the graph, a seek, tooltips come and gone)
// is the window drawn whole.
TEST_F(EditorWindowTest, DrawingOnlyWhatChangedGivesTheWindowDrawnWhole) {
    Picture partly;
    std::vector<EditorStep> steps{waitFrames(3)};
    append(steps, drag("graph", -120, 45, 4));
    append(steps, click("ruler", 0.3f));  // a seek to 12 s: the show drawn anew
    steps.push_back([&](editor::EditorProbe& p, int64_t) {
        EXPECT_NEAR(p.position(), 12, 0.5);
        EXPECT_EQ(p.showFrames(), 2);
        partly = pictureOf(p, true);
        p.redrawWhole();
        return true;
    });
    steps.push_back([&](editor::EditorProbe& p, int64_t) {
        const Picture whole = pictureOf(p, true);
        EXPECT_EQ(whole.rgba.size(), partly.rgba.size());
        if (whole.rgba.size() != partly.rgba.size()) return true;
        int64_t differing = 0;
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        for (size_t i = 0; i < whole.rgba.size(); ++i) {
            if (whole.rgba[i] == partly.rgba[i]) continue;
            ++differing;
            const int x = static_cast<int>(i / 4 % static_cast<size_t>(whole.width));
            const int y = static_cast<int>(i / 4 / static_cast<size_t>(whole.width));
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        EXPECT_EQ(differing, 0) << "between " << x0 << "," << y0 << " and " << x1 << "," << y1;
        return true;
    });
    steps.push_back(quitNow());
    EXPECT_EQ(run(options(kTime, kCamera), steps), 0);
}

}  // namespace
