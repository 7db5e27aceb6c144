/*
 * Carries out the OSC messages waiting on a UDP socket between two frames and says on a
 * rate-limited log what was refused. betweenFrames drives it: it attaches the show in play,
 * collects the control's pending faults, then reads packets within a count and a time limit.
 * handlePacket decodes each one, passes its commands to the control and sends any reply back to
 * the sender. The counts gathered on the way are summed up when the remote is destroyed.
 */
#include "osc_remote.h"

#include <charconv>

namespace qf::remote {

// [SECTION] Endpoint

OscEndpoint parseEndpoint(const std::string& text) {
    OscEndpoint where;
    std::string port = text;
    // The last colon divides host from port, so the colons inside a bracketed IPv6 address stay
    // with the host. Text without a colon is all port and keeps the default host.
    if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
        where.host = text.substr(0, colon);
        port = text.substr(colon + 1);
        // [::1]:9000
        if (where.host.size() > 2 && where.host.front() == '[' && where.host.back() == ']')
            where.host = where.host.substr(1, where.host.size() - 2);
        if (where.host.empty()) throw RemoteError("'" + text + "': give a host before ':'");
    }
    // from_chars takes no sign or leading space for an unsigned, and end shows whether anything
    // was left over, as in "90x". The range is checked before the cast, which would turn 70000
    // into 4464.
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value > 65535)
        throw RemoteError("'" + text + "': give [HOST:]PORT, a port from 0 to 65535");
    where.port = static_cast<uint16_t>(value);
    return where;
}

// [SECTION] RateLimitedLog

RateLimitedLog::RateLimitedLog(std::function<void(const std::string&)> print)
    : print_(std::move(print)) {}

// flush comes first so that a window already over is closed and summed up before this line counts.
// The first line opens a window: of five lines within it three are printed, and the other two are
// reported once the second has passed.
void RateLimitedLog::note(const std::string& line, Clock::time_point now) {
    flush(now);
    ++noted_;
    if (inWindow_ == 0) windowStart_ = now;
    if (inWindow_ < kLinesPerSecond) {
        ++inWindow_;
        print_(line);
        return;
    }
    ++leftOutInWindow_;
    ++leftOut_;
}

// inWindow_ at 0 means no window is open, so there is nothing to sum up. leftOut_ is not reset,
// being the total since the start.
void RateLimitedLog::flush(Clock::time_point now) {
    if (inWindow_ == 0 || now - windowStart_ < std::chrono::seconds(1)) return;
    if (leftOutInWindow_ > 0)
        print_("osc: " + std::to_string(leftOutInWindow_) + " more ignored in that second (" +
               std::to_string(noted_) + " ignored since the start)");
    inWindow_ = 0;
    leftOutInWindow_ = 0;
}

// [SECTION] OscRemote

OscRemote::OscRemote(const OscEndpoint& where, RemoteControl::Naming naming,
                     std::function<void(const std::string&)> print)
    : socket_(where.host, where.port),
      control_(std::move(naming)),
      print_(std::move(print)),
      log_(print_) {}

// An hour ahead puts any open window in the past, so its count is still said. The dropped packets
// are brought up to date before the totals, which print counts_.dropped.
OscRemote::~OscRemote() {
    log_.flush(RateLimitedLog::Clock::now() + std::chrono::hours(1));
    reportDropped(true);
    if (counts_.packets > 0)
        print_("osc: " + std::to_string(counts_.packets) + " packets read, " +
               std::to_string(counts_.messages) + " messages carried out, " +
               std::to_string(counts_.ignored) + " ignored, " + std::to_string(counts_.dropped) +
               " dropped unread");
}

// Once a second at most, beside the log's lines.
void OscRemote::reportDropped(bool now) {
    // The socket gives a running total, and counts_.dropped is the part already said: 5 said and
    // 12 now reports 7. It moves only when a line is printed, so drops held back by the one-second
    // limit go into the next report.
    const uint32_t dropped = socket_.dropped();
    const auto at = std::chrono::steady_clock::now();
    if (dropped == counts_.dropped || (!now && at - droppedSaid_ < std::chrono::seconds(1))) return;
    print_("osc: " + std::to_string(dropped - counts_.dropped) +
           " packets dropped unread, the socket's buffer full (" + std::to_string(dropped) +
           " since the start)");
    counts_.dropped = dropped;
    droppedSaid_ = at;
}

uint16_t OscRemote::port() const {
    return socket_.port();
}

void OscRemote::betweenFrames(const RemoteShow& show, RemoteTransport& transport) {
    // A failure here does not end the call: packets are still read, so the socket's buffer does
    // not fill up meanwhile.
    try {
        control_.attach(show.graph, show.stream, show.version);
    } catch (const std::exception& e) {
        // The messages are then refused as coming with no show in play.
        log_.note(std::string("osc: the show in play cannot be named: ") + e.what());
    }
    for (const std::string& fault : control_.collect()) {
        ++counts_.ignored;
        log_.note("osc: ignored " + fault);
    }
    // Started after attach and collect, so their time is not charged to the packets.
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> bytes;
    UdpPeer from;
    // The clock is first asked at n = 15, after 15 packets, then after every 16 more, so the
    // budget can be overrun by up to that many.
    for (size_t n = 0; n < kMaxPacketsPerFrame; ++n) {
        // The clock is asked every few packets: most take a few microseconds.
        if (n % 16 == 15 && std::chrono::steady_clock::now() - start > kFrameBudget) break;
        if (!socket_.receive(bytes, from)) break;
        ++counts_.packets;
        handlePacket(bytes, from, transport);
    }
    reportDropped(false);
    // Needed each frame: if no further line is noted, nothing else would report those left out.
    log_.flush();
}

void OscRemote::handlePacket(std::span<const uint8_t> bytes, const UdpPeer& sender,
                             RemoteTransport& transport) {
    // Parts are handled one by one, so a refused one does not stop those after it. A bundle of
    // three messages with one refused counts as 1 packet, 2 messages and 1 ignored.
    for (const PacketPart& part : decodePacket(bytes)) {
        std::string fault = part.fault;
        if (fault.empty()) {
            const auto command = decodeCommand(part.message);
            if (const auto* why = std::get_if<std::string>(&command)) {
                fault = *why;
            } else {
                // Caught for each message, so a refusal reaches neither the frame loop nor the
                // packet's other messages. The message count is raised last, so a message that
                // throws counts only as ignored.
                try {
                    const auto reply = control_.handle(std::get<RemoteCommand>(command), transport);
                    if (reply) socket_.send(encodeMessage(reply->path, reply->values), sender);
                    ++counts_.messages;
                } catch (const std::exception& e) {
                    fault = describe(part.message) + ": " + e.what();
                }
            }
        }
        if (fault.empty()) continue;
        ++counts_.ignored;
        log_.note("osc: ignored from " + sender.text() + ": " + fault);
    }
}

}  // namespace qf::remote
