// play's live inputs, run as a performer runs them: OSC from liblo's oscsend and from raw UDP
// (values set and answered, the transport, faders, and a table of hostile packets and a flood
// that must leave the frame pace and stderr as they were), and sound from a capture device
// (SDL's disk driver) in the place of the music.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <thread>

#include "osc_packet.h"
#include "support/cli_fixture.h"
#include "support/osc_client.h"
#include "support/small_shows.h"

namespace {

using namespace qf::testing;
using namespace qf::remote;
using namespace std::chrono_literals;

// The clearing show with values to play with.
std::string liveShow() {
    std::string show = clearingShow("#204060ff");
    show.insert(show.find("timeline:"),
                "  - {class: FloatOperator, name: gain, value: 2}\n"
                "  - {class: FloatOperator, name: ramp, value: {keys: [[0, 0], [100, 100]]}}\n");
    return show;
}

class QuillfenLive : public QuillfenInBackground {
protected:
    // Starts a headless play of the show with OSC on a port the system picks, and returns it.
    uint16_t startWithOsc(const std::string& show, const std::string& more) {
        const fs::path source = dir_ / "show.yaml";
        std::ofstream(source) << show;
        start("play " + source.string() + " --headless --no-audio --size 64x48 --osc 0 " + more +
              " --music " + QF_SAMPLE_MUSIC);
        const std::regex listening("listening for OSC on 127\\.0\\.0\\.1:([0-9]+)");
        const auto end = std::chrono::steady_clock::now() + 60s;
        std::smatch m;
        std::string text;
        while (std::chrono::steady_clock::now() < end && !exited()) {
            text = err();
            if (std::regex_search(text, m, listening))
                return static_cast<uint16_t>(std::stoi(m[1]));
            std::this_thread::sleep_for(20ms);
        }
        ADD_FAILURE() << "the player never said where it listens:\n" << text;
        return 0;
    }

    // The exit code once the player ended by itself (-1 if it had to be killed).
    int waitForExit() {
        const auto end = std::chrono::steady_clock::now() + 90s;
        while (!exited() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        if (!status_) return -1;
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
    }
    // Waits until the player is past its first frames: it answers the time.
    void waitUntilPlaying(OscClient& client) {
        for (int i = 0; i < 300 && !exited(); ++i)
            if (!client.ask("/time").empty()) return;
        ADD_FAILURE() << "the player does not answer\n" << err();
    }
};

double number(const std::vector<OscValue>& values, size_t i = 0) {
    return i < values.size() && std::holds_alternative<double>(values[i])
               ? std::get<double>(values[i])
               : NAN;
}

int countLines(const std::string& text, const std::string& part) {
    int n = 0;
    size_t at = 0;
    while ((at = text.find(part, at)) != std::string::npos) {
        ++n;
        at += part.size();
    }
    return n;
}

// [SECTION] OSC

TEST_F(QuillfenLive, OscSetsAndAnswersValuesMovesTheTransportAndMapsFaders) {
    const std::string show = liveShow();
    const uint16_t port = startWithOsc(show, "--until 30");
    ASSERT_NE(port, 0);
    OscClient client(port);
    waitUntilPlaying(client);

    // liblo's own client; its output goes elsewhere than the player's.
    const auto oscsend = [port](const std::string& message) {
        return std::system(
            ("oscsend 127.0.0.1 " + std::to_string(port) + " " + message + " >/dev/null 2>&1")
                .c_str());
    };
    ASSERT_EQ(oscsend("/set sf gain.value 3"), 0);
    ASSERT_EQ(oscsend("/set ss screen.clearColor '#ff8000ff'"), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(client.ask("/get", {std::string("gain.value")}), std::vector<OscValue>{3.0});
    EXPECT_EQ(client.ask("/get", {std::string("screen.clearColor")}),
              (std::vector<OscValue>{255.0, 128.0, 0.0, 255.0}));

    client.send("/time", {40.0f});  // past the end: refused
    client.send("/time", {12.5f});
    client.send("/pause");
    const double paused = number(client.ask("/time"));
    EXPECT_NEAR(paused, 12.5, 0.05);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(number(client.ask("/time")), paused) << "held while paused";
    EXPECT_NEAR(number(client.ask("/get", {std::string("ramp.value")})), paused, 0.02);
    client.send("/play");
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(number(client.ask("/time")), paused + 0.2);

    client.send("/map", {std::string("gain.value"), 0.0f, 10.0f});
    ASSERT_EQ(oscsend("/gain.value f 0.75"), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(client.ask("/get", {std::string("gain.value")}), std::vector<OscValue>{7.5});

    EXPECT_EQ(slurp(dir_ / "show.yaml"), show) << "the source is never written";
    EXPECT_NE(err().find("/time 40: give a time from 0 to 30"), std::string::npos) << err();
    client.send("/time", {29.9f});
    EXPECT_EQ(waitForExit(), 0) << err();
}

// Every hostile packet is refused with a line, a flood of them is read a frame's budget at a
// time and said in a few lines a second, and the player keeps its pace and goes on answering.
TEST_F(QuillfenLive, HostilePacketsAndAFloodLeaveThePaceAndTheLogAlone) {
    const uint16_t port = startWithOsc(liveShow(), "--until 8 --stats");
    ASSERT_NE(port, 0);
    OscClient client(port);
    waitUntilPlaying(client);
    const auto bytes = [](const std::string& s) {
        return std::vector<uint8_t>(s.begin(), s.end());
    };
    std::vector<uint8_t> nan = encodeMessage("/set", {std::string("gain.value"), 1.0f});
    std::memset(nan.data() + nan.size() - 4, 0xff, 4);
    const std::vector<uint8_t> good = encodeMessage("/set", {std::string("gain.value"), 4.0f});
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"cut at a word", std::vector<uint8_t>(good.begin(), good.end() - 4)},
        {"bad type tags", bytes(std::string("/set\0\0\0\0,sq\0a.b\0\0\0\0\0\0\0", 20))},
        {"no address", bytes(std::string("\0\0\0\0,f\0\0\0\0\0\0", 12))},
        {"wrong address", encodeMessage("/sett", {std::string("gain.value"), 1.0f})},
        {"unknown node", encodeMessage("/set", {std::string("gian.value"), 1.0f})},
        {"a curve's place", encodeMessage("/set", {std::string("ramp.value"), 1.0f})},
        {"NaN", nan},
        {"out of range", encodeMessage("/set", {std::string("gain.value"), 1e6f})},
        {"a huge string",
         encodeMessage("/set", {std::string("ramp.value"), std::string(60000, '[')})},
        {"a bundle that lies", bytes(std::string("#bundle\0\0\0\0\0\0\0\0\1\0\0\1\0", 20))},
    };
    for (const Case& c : cases) client.sendBytes(c.packet);
    std::this_thread::sleep_for(1200ms);
    const std::string afterTable = err();
    EXPECT_GE(countLines(afterTable, "osc: ignored"), 3) << afterTable;
    EXPECT_EQ(client.ask("/get", {std::string("gain.value")}), std::vector<OscValue>{2.0})
        << "nothing hostile reached the show";

    // 100,000 packets as fast as the loopback takes them, every kind mixed.
    const auto floodStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 100000; ++i) {
        const Case& c = cases[static_cast<size_t>(i) % std::size(cases)];
        client.sendBytes(i % 10 == 0 ? good : c.packet);
    }
    const double floodSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - floodStart).count();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(client.ask("/get", {std::string("gain.value")}), std::vector<OscValue>{4.0})
        << "the good ones among them are carried out, and the player still answers";
    ASSERT_EQ(waitForExit(), 0) << err();

    // At most five lines a second (three, the count of the rest, what the system dropped) over
    // about 9 s of running, and the totals at the end.
    const std::string log = err();
    EXPECT_LE(countLines(log, "osc: "), 5 * 9 + 1) << log;
    EXPECT_NE(log.find("more ignored in that second"), std::string::npos) << log;
    EXPECT_NE(log.find("messages carried out"), std::string::npos) << log;
    std::smatch m;
    const std::string stats = out();
    ASSERT_TRUE(std::regex_search(stats, m, std::regex("played ([0-9]+) frames"))) << stats;
    const int frames = std::stoi(m[1]);
    ASSERT_TRUE(std::regex_search(
        stats, m, std::regex("median ([0-9.]+) ms, 95th percentile ([0-9.]+) ms, max ([0-9.]+)")))
        << stats;
    const double median = std::stod(m[1]);
    std::cout << "flood of 100000 packets sent in " << floodSeconds << " s; " << frames
              << " frames in 8 s, frame time median " << m[1] << " ms, 95th " << m[2] << " ms, max "
              << m[3] << " ms\n";
    EXPECT_GE(frames, 8 * 60 * 9 / 10) << stats;
    EXPECT_LT(median, 17.5) << stats;
}

// A reload puts another show in play: the remote control takes it, with the file's values.
TEST_F(QuillfenLive, OscFollowsAReloadedShow) {
    const uint16_t port = startWithOsc(liveShow(), "--until 30 --watch");
    ASSERT_NE(port, 0);
    OscClient client(port);
    waitUntilPlaying(client);
    client.send("/set", {std::string("gain.value"), 3.0f});
    EXPECT_EQ(client.ask("/get", {std::string("gain.value")}), std::vector<OscValue>{3.0});
    std::string saved = liveShow();
    saved.replace(saved.find("name: gain, value: 2"), 20, "name: gain, value: 5");
    std::ofstream(dir_ / "show.yaml") << saved;
    for (int i = 0; i < 600 && err().find("reloaded") == std::string::npos; ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_NE(err().find("reloaded"), std::string::npos) << err();
    EXPECT_EQ(client.ask("/get", {std::string("gain.value")}), std::vector<OscValue>{5.0});
    client.send("/set", {std::string("gain.value"), 4.0f});
    EXPECT_EQ(client.ask("/get", {std::string("gain.value")}), std::vector<OscValue>{4.0});
    client.send("/time", {29.9f});
    EXPECT_EQ(waitForExit(), 0) << err();
}

TEST_F(QuillfenLive, OscOptionsThatCannotWorkAreRefused) {
    Outcome r = run("play --headless --no-audio --osc 70000");
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("a port from 0 to 65535"), std::string::npos) << r.err;
    // A port another program holds.
    const HeldUdpPort holder;
    ASSERT_NE(holder.port(), 0);
    const std::string port = std::to_string(holder.port());
    r = run("play --headless --no-audio --size 64x48 --osc " + port);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("cannot listen for OSC on 127.0.0.1:" + port), std::string::npos) << r.err;
}

// [SECTION] Live sound

TEST_F(QuillfenLive, AudioInFeedsTheShowFromACaptureDeviceAndSaysItsLatency) {
    const fs::path source = dir_ / "show.yaml", raw = dir_ / "in.raw";
    std::ofstream(source) << liveShow();
    {
        std::ofstream file(raw, std::ios::binary);
        for (int i = 0; i < 44100 * 3; ++i) {
            const float frame[2] = {std::sin(static_cast<float>(i) * 0.05f), 0.25f};
            file.write(reinterpret_cast<const char*>(frame), sizeof frame);
        }
    }
    const std::string env = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN=" + raw.string() +
                            " SDL_DISKAUDIOFILE=/dev/null ";
    Outcome r = runCommand(env + QF_QUILLFEN + " play " + source.string() +
                           " --headless --size 64x48 --until 2 --stats --audio-in");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m,
                                  std::regex("audio in 'default': ([0-9]+) blocks shown; from "
                                             "capture to picture median ([0-9.]+) ms")))
        << r.out;
    EXPECT_GE(std::stoi(m[1]), 60) << "about 50 blocks a second over 2 s";
    EXPECT_LT(std::stod(m[2]), 50.0) << r.out;

    r = run("play " + source.string() + " --headless --audio-in --music " + QF_SAMPLE_MUSIC);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("--audio-in plays no music"), std::string::npos) << r.err;
    r = runCommand(env + QF_QUILLFEN + " play " + source.string() +
                   " --headless --size 64x48 --audio-in=/no/such/device");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("cannot open the capture device '/no/such/device'"), std::string::npos)
        << r.err;
}

}  // namespace
