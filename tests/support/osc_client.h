#pragma once

// A UDP client on loopback that sends packets to a remote control (play's, the editor's) and
// reads its answers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "osc_packet.h"

namespace qf::testing {

// A loopback UDP port held by the test, as another program would hold it, while this lives.
class HeldUdpPort {
public:
    HeldUdpPort() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length) == 0)
            port_ = ntohs(at.sin_port);
    }
    ~HeldUdpPort() { ::close(fd_); }
    HeldUdpPort(const HeldUdpPort&) = delete;
    HeldUdpPort& operator=(const HeldUdpPort&) = delete;

    // 0 when no port could be had.
    uint16_t port() const { return port_; }

private:
    int fd_;
    uint16_t port_ = 0;
};

class OscClient {
public:
    explicit OscClient(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        to_.sin_family = AF_INET;
        to_.sin_port = htons(port);
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~OscClient() { ::close(fd_); }

    void sendBytes(const std::vector<uint8_t>& bytes) {
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to_),
                 sizeof to_);
    }
    void send(const std::string& path, const std::vector<remote::OscOut>& values = {}) {
        sendBytes(remote::encodeMessage(path, values));
    }
    // The next message that comes back within the time, if one does.
    std::optional<remote::OscMessage> receive(
        std::chrono::milliseconds within = std::chrono::milliseconds(2000)) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(within.count())) <= 0) return std::nullopt;
        std::vector<uint8_t> bytes(remote::kMaxPacketBytes);
        const ssize_t got = ::recv(fd_, bytes.data(), bytes.size(), 0);
        bytes.resize(static_cast<size_t>(std::max<ssize_t>(got, 0)));
        const auto parts = remote::decodePacket(bytes);
        if (parts.size() != 1 || !parts[0].fault.empty()) return std::nullopt;
        return parts[0].message;
    }
    // A question and its answer's values after the address (for /get) or all of them.
    std::vector<remote::OscValue> ask(const std::string& path,
                                      const std::vector<remote::OscOut>& values = {}) {
        send(path, values);
        std::optional<remote::OscMessage> reply = receive();
        if (!reply) return {};
        if (path == "/get") reply->values.erase(reply->values.begin());
        return reply->values;
    }

private:
    int fd_;
    sockaddr_in to_{};
};

}  // namespace qf::testing
