#pragma once

// Remote control over OSC (play --osc, and the editor): a UDP port read between frames on the
// main thread, so the graph is only ever touched where the frame loop allows. Each frame reads
// at most kMaxPacketsPerFrame packets and spends at most kFrameBudget on them; the rest waits in
// the socket's buffer for the next frame, and what overflows that buffer the system drops
// (counted). Whatever is refused is said on stderr in one line, at most a few a second, and
// the rest counted. remote_control.h has the address space.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "remote_control.h"
#include "udp_socket.h"

namespace qf::remote {

// Where to listen: [HOST:]PORT, loopback unless a host is named ("0.0.0.0": every interface).
struct OscEndpoint {
    std::string host = "127.0.0.1";
    uint16_t port = 0;  // 0: one the system picks
};
// Throws RemoteError saying what is wrong with the text.
OscEndpoint parseEndpoint(const std::string& text);

// Lines past kLinesPerSecond in one second are counted, and said in one line when it is over.
class RateLimitedLog {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kLinesPerSecond = 3;

    explicit RateLimitedLog(std::function<void(const std::string&)> print);
    void note(const std::string& line, Clock::time_point now = Clock::now());
    // The count of the lines left out, once their second is over (or at once, with `now` far
    // enough ahead).
    void flush(Clock::time_point now = Clock::now());
    int64_t noted() const { return noted_; }
    int64_t leftOut() const { return leftOut_; }

private:
    std::function<void(const std::string&)> print_;
    Clock::time_point windowStart_;
    int inWindow_ = 0;
    int64_t leftOutInWindow_ = 0;
    int64_t noted_ = 0, leftOut_ = 0;
};

// The show and transport a remote control acts on between frames.
struct RemoteShow {
    Graph& graph;
    std::span<const uint8_t> stream;  // what graph was loaded from
    int64_t version = 0;              // another value: another show (a reload)
};

class OscRemote {
public:
    static constexpr size_t kMaxPacketsPerFrame = 1024;
    static constexpr std::chrono::microseconds kFrameBudget{2000};

    struct Counts {
        int64_t packets = 0;   // read
        int64_t messages = 0;  // carried out
        int64_t ignored = 0;   // refused, each with a line noted
        int64_t dropped = 0;   // by the system, unread, its buffer full (as last said)
    };

    // Listens at `where`; throws RemoteError naming it when the port cannot be had. print
    // takes each line for stderr (the program marks them as its own).
    OscRemote(const OscEndpoint& where, RemoteControl::Naming naming,
              std::function<void(const std::string&)> print);
    ~OscRemote();
    OscRemote(const OscRemote&) = delete;
    OscRemote& operator=(const OscRemote&) = delete;

    // Between frames: what came since the last frame is carried out, answers sent.
    void betweenFrames(const RemoteShow& show, RemoteTransport& transport);

    uint16_t port() const;  // the one bound
    const Counts& counts() const { return counts_; }
    RemoteControl& control() { return control_; }

private:
    void reportDropped(bool now);
    void handlePacket(std::span<const uint8_t> bytes, const UdpPeer& sender,
                      RemoteTransport& transport);

    UdpSocket socket_;
    RemoteControl control_;
    std::function<void(const std::string&)> print_;
    RateLimitedLog log_;
    Counts counts_;
    std::chrono::steady_clock::time_point droppedSaid_;
};

}  // namespace qf::remote
