#pragma once

// A UDP socket bound to one address, read without ever blocking: what the OSC remote control
// listens on (liblo's own servers listen on every interface).

#include <sys/socket.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qf::remote {

struct UdpPeer {
    sockaddr_storage address{};
    socklen_t length = 0;
    std::string text() const;  // host:port
};

class UdpSocket {
public:
    // Throws RemoteError naming host and port when they cannot be had.
    UdpSocket(const std::string& host, uint16_t port);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // One datagram, if one waits: its bytes and who sent it.
    bool receive(std::vector<uint8_t>& bytes, UdpPeer& from);
    // At once or not at all: a full buffer loses the datagram.
    void send(std::span<const uint8_t> bytes, const UdpPeer& to);
    uint16_t port() const { return port_; }
    // Datagrams the system dropped unread since the socket opened, its buffer full.
    uint32_t dropped() const { return dropped_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    uint32_t dropped_ = 0;
};

}  // namespace qf::remote
