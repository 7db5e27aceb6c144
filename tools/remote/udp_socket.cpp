/*
 * Receives and sends datagrams on one UDP socket that does not block. The constructor binds the
 * first address that works for the host and port, or throws; receive then fills in the bytes and
 * the sender, and that same UdpPeer is what send needs for an answer. Along the way receive picks
 * up the system's count of dropped datagrams.
 */
#include "udp_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "live_values.h"
#include "osc_packet.h"

namespace qf::remote {

std::string UdpPeer::text() const {
    // The question marks remain if getnameinfo fails; the numeric flags keep it from a name lookup
    // that could stall the caller.
    char host[NI_MAXHOST] = "?", port[NI_MAXSERV] = "?";
    getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, port,
                sizeof port, NI_NUMERICHOST | NI_NUMERICSERV);
    return std::string(host) + ":" + port;
}

UdpSocket::UdpSocket(const std::string& host, uint16_t port) {
    const std::string where = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int e = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found))
        throw RemoteError("cannot listen for OSC on " + where + ": " + gai_strerror(e));
    std::string why = "no address";
    for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
        fd_ = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd_ >= 0 && bind(fd_, a->ai_addr, a->ai_addrlen) != 0) {
            // Taken before close, which may change errno.
            why = std::strerror(errno);
            close(fd_);
            fd_ = -1;
        }
    }
    freeaddrinfo(found);
    if (fd_ < 0) throw RemoteError("cannot listen for OSC on " + where + ": " + why);
    // The system counts what it drops for want of room, in each datagram's ancillary data.
    const int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
    // Read back from the socket because port 0 lets the system choose one; the port arrives in
    // network byte order.
    port_ =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                          : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
}

UdpSocket::~UdpSocket() {
    close(fd_);
}

bool UdpSocket::receive(std::vector<uint8_t>& bytes, UdpPeer& from) {
    // One byte more than a datagram may hold, so a longer one shows as too long.
    bytes.resize(kMaxPacketBytes + 1);
    iovec part{bytes.data(), bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint32_t))];
    msghdr message{};
    message.msg_name = &from.address;
    message.msg_namelen = sizeof from.address;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // False means nothing is waiting or the call failed, so a caller can loop until it comes. An
    // empty datagram still returns true, with no bytes.
    const ssize_t got = recvmsg(fd_, &message, MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0) return false;
    from.length = message.msg_namelen;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        // The count is a running total for the socket, so it replaces dropped_ and is not added to
        // it.
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL)
            std::memcpy(&dropped_, CMSG_DATA(c), sizeof dropped_);
    }
    // MSG_TRUNC gives the datagram's full length: one too long for the buffer keeps its size,
    // and is refused for it.
    bytes.resize(static_cast<size_t>(got));
    return true;
}

void UdpSocket::send(std::span<const uint8_t> bytes, const UdpPeer& to) {
    // Tried once, with the outcome ignored: an answer that would have to wait for room is dropped,
    // not allowed to hold up the caller.
    sendto(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT,
           reinterpret_cast<const sockaddr*>(&to.address), to.length);
}

}  // namespace qf::remote
