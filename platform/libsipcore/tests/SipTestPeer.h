// A UDP peer on a loopback address for tests that play a SIP device.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace kep {
namespace test {

class SipTestPeer {
public:
    explicit SipTestPeer(const char* ip = "127.0.0.1") : m_ip(ip) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, ip, &a.sin_addr);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~SipTestPeer() { ::close(m_fd); }
    SipTestPeer(const SipTestPeer&) = delete;
    SipTestPeer& operator=(const SipTestPeer&) = delete;

    uint16_t port() const { return m_port; }
    const std::string& ip() const { return m_ip; }
    // Sends to 127.0.0.1:to.
    void Send(const std::string& text, uint16_t to) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(to);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(m_fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    // The next datagram within ms; empty on time-out.
    std::string Recv(int ms = 2000) const {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return std::string();
        char buf[65536];
        ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }
    // The next datagram that is not a request we do not wait for (skips
    // requests such as the adapter's own queries).
    std::string RecvAnswer(int ms = 2000) const {
        for (int i = 0; i < 20; ++i) {
            std::string got = Recv(ms);
            if (got.empty() || got.compare(0, 8, "SIP/2.0 ") == 0) return got;
        }
        return std::string();
    }

private:
    std::string m_ip;
    int m_fd = -1;
    uint16_t m_port = 0;
};

}  // namespace test
}  // namespace kep
