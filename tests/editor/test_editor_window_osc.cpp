// The editor under a remote control, driven over UDP as a controller drives it: a value set
// goes into the running show (drawn, and answered by /get) and not into the file; /time, /play
// and /pause move the editor's transport; the field's Keep writes the value as one line, which
// Ctrl-Z takes back; a save by another program that reloads the show is named anew, and the
// mappings stay; a port that cannot be had stops quillfen edit before its window opens.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "atomic_file.h"
#include "editor_session.h"
#include "source_editor.h"
#include "support/gl_test.h"
#include "support/osc_client.h"

namespace {

using namespace qf;
using namespace qf::testing;

constexpr double kTime = 20;  // torusPassB, seen through torusCameraB
const std::string kField = "torusCameraB.fieldOfView";

class EditorOscTest : public EditorWindowTest {
protected:
    editor::EditorOptions withOsc() const {
        editor::EditorOptions o = options(kTime, "torusCameraB");
        o.osc = remote::OscEndpoint{"127.0.0.1", 0};
        return o;
    }

    // The first step: a client for the port the editor listens on.
    EditorStep connect() {
        return [this](editor::EditorProbe& p, int64_t) {
            EXPECT_NE(p.oscPort(), 0);
            client_.emplace(p.oscPort());
            return true;
        };
    }
    // Asks for a value; the step after waits for the answer, which comes in the frame after.
    std::vector<EditorStep> get(const std::string& address, double expected) {
        auto waited = std::make_shared<int>(0);
        return {[=, this](editor::EditorProbe&, int64_t) {
                    client_->send("/get", {address});
                    return true;
                },
                [=, this](editor::EditorProbe&, int64_t) {
                    const auto reply = client_->receive(std::chrono::milliseconds(0));
                    if (!reply) {
                        EXPECT_LT(++*waited, 120) << "no answer to /get " << address;
                        return *waited >= 120;
                    }
                    EXPECT_EQ(reply->path, "/value");
                    EXPECT_EQ(reply->values.size(), 2u);
                    if (reply->values.size() == 2) {
                        EXPECT_NEAR(std::get<double>(reply->values[1]), expected, 1e-3) << address;
                    }
                    return true;
                }};
    }

    std::optional<OscClient> client_;
};

Picture showPicture(const editor::EditorProbe& p) {
    Picture picture;
    picture.rgba = p.showPixels(picture.width, picture.height);
    return picture;
}

TEST_F(EditorOscTest, AValueSetOverOscIsTheShowsAloneUntilKept) {
    const std::string before = readText(source_);
    Picture first;
    double paused = -1;
    std::vector<EditorStep> steps{waitFrames(3), connect(), [&](editor::EditorProbe& p, int64_t) {
                                      first = showPicture(p);
                                      EXPECT_FALSE(p.landmark("keep:" + kField));
                                      client_->send("/set", {kField, 30.0f});
                                      return true;
                                  }};
    append(steps, get(kField, 30));
    steps.push_back([&](editor::EditorProbe& p, int64_t) {
        EXPECT_NE(showPicture(p).rgba, first.rgba) << "a narrower view drawn";
        EXPECT_TRUE(p.landmark("keep:" + kField)) << "marked as set over OSC";
        EXPECT_EQ(readText(source_), before) << "the file is left alone";
        EXPECT_EQ(p.document().text(), before);
        client_->send("/time", {12.0f});
        client_->send("/play", {1});
        return true;
    });
    steps.push_back(waitFrames(30));
    steps.push_back([&](editor::EditorProbe& p, int64_t) {
        EXPECT_GT(p.position(), 12.1) << "playing from 12 s";
        EXPECT_LT(p.position(), 14);
        client_->send("/pause");
        return true;
    });
    steps.push_back(waitFrames(2));
    steps.push_back([&](editor::EditorProbe& p, int64_t) {
        paused = p.position();
        return true;
    });
    steps.push_back(waitFrames(10));
    steps.push_back([&](editor::EditorProbe& p, int64_t) {
        EXPECT_EQ(p.position(), paused) << "paused";
        EXPECT_EQ(readText(source_), before);
        return true;
    });
    append(steps, click("keep:" + kField));
    steps.push_back([&](editor::EditorProbe& p, int64_t) {
        const std::string kept = readText(source_);
        EXPECT_EQ(differingLines(before, kept), 1);
        authoring::SourceEditor expected(before, source_);
        EXPECT_EQ(kept, expected.textAfter(expected.set({{kField, "30"}})));
        EXPECT_FALSE(p.landmark("keep:" + kField)) << "the file holds it now";
        pushKey(SDLK_z, KMOD_LCTRL);
        return true;
    });
    steps.push_back(waitFrames(2));
    steps.push_back([&](editor::EditorProbe&, int64_t) {
        EXPECT_EQ(readText(source_), before) << "undo gives the file back byte for byte";
        return true;
    });
    append(steps, get(kField, 42));
    steps.push_back(quitNow());
    EXPECT_EQ(run(withOsc(), steps), 0);
    EXPECT_EQ(readText(source_), before);
}

// A node put first by another program's save moves every item: the show is loaded again, its
// nodes go by the new names, the fader mapped before still drives its field, and the editor
// writes nothing.
TEST_F(EditorOscTest, AReloadNamesTheNewShowAndKeepsTheMappings) {
    std::string saved = readText(source_);
    saved.insert(saved.find("\nnodes:\n") + 8,
                 "  - {class: FloatOperator, name: extra, value: 7}\n");
    auto waited = std::make_shared<int>(0);
    std::vector<EditorStep> steps{waitFrames(3), connect(), [&](editor::EditorProbe&, int64_t) {
                                      client_->send("/map", {kField, 0.0f, 80.0f});
                                      client_->send("/" + kField, {0.5f});
                                      return true;
                                  }};
    append(steps, get(kField, 40));
    steps.push_back([&](editor::EditorProbe&, int64_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        files::writeFileAtomically(source_,
                                   {reinterpret_cast<const uint8_t*>(saved.data()), saved.size()});
        return true;
    });
    steps.push_back([&](editor::EditorProbe& p, int64_t) {
        if (p.document().text() == saved) return true;
        EXPECT_LT(++*waited, 240) << "the save was not taken in";
        return *waited >= 240;
    });
    append(steps, get(kField, 42));  // the file's value again
    steps.push_back([&](editor::EditorProbe& p, int64_t) {
        EXPECT_NE(p.status().find("reloaded the show"), std::string::npos) << p.status();
        client_->send("/" + kField, {0.25f});
        return true;
    });
    append(steps, get(kField, 20));
    append(steps, get("extra.value", 7));
    steps.push_back(quitNow());
    EXPECT_EQ(run(withOsc(), steps), 0);
    EXPECT_EQ(readText(source_), saved);
}

// Refused as play refuses it: a port past 65535 while the command line is read (exit code 2), a
// port another program holds once it is asked for (exit code 1), the file left alone.
TEST_F(EditorOscTest, APortThatCannotBeHadIsRefused) {
    const std::string before = readText(source_);
    const HeldUdpPort holder;
    ASSERT_NE(holder.port(), 0);
    const std::string held = std::to_string(holder.port());
    struct Case {
        std::string port;
        int exitCode;
        std::string says;
    } cases[] = {
        {"70000", 2, "a port from 0 to 65535"},
        {held, 1, "cannot listen for OSC on 127.0.0.1:" + held},
    };
    const fs::path err = dir_ / "stderr";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        const std::string command = std::string(QF_QUILLFEN) + " edit " + source_.string() +
                                    " --no-audio --size 320x240 --osc " + c.port + " 2>" +
                                    err.string() + " </dev/null >/dev/null";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode) << readText(err);
        EXPECT_NE(readText(err).find(c.says), std::string::npos) << readText(err);
    }
    EXPECT_EQ(readText(source_), before);
}

}  // namespace
