// Small helpers shared by the links and elements (private).
#pragma once

#include <ace/INET_Addr.h>

#include <signal.h>

#include <cstdint>
#include <string>

namespace BP {
namespace netutil {

// "a.b.c.d:port" of an IPv4 address.
std::string AddrText(const ACE_INET_Addr& addr);
// Dotted IPv4 text of an address ("" when it has none).
std::string HostText(const ACE_INET_Addr& addr);

// Sets an address from a dotted IPv4 text (no name resolution) and a port;
// an empty text gives the any-address. False for any other text.
bool SetIPv4(ACE_INET_Addr& addr, const char* ip, uint16_t port);

// Whether errno is a transient condition (would block, timed out, interrupted).
bool IsTransient(int err);

// Sets the receive and send time-outs of a socket (milliseconds).
void SetSocketTimeouts(int fd, int ms);
// Switches a socket between blocking and non-blocking.
void SetNonBlocking(int fd, bool on);

// A new random link id of NET_LINK_ID_LEN characters; logs a failed random
// source and goes on with what the buffer holds.
std::string MakeLinkId();

// Holds SIGPIPE pending (blocked) in the calling thread while TLS writes run,
// so that a peer that went away makes the write fail instead of ending the
// process; a SIGPIPE raised meanwhile is consumed.
class SigPipeGuard {
public:
    SigPipeGuard();
    ~SigPipeGuard();
    SigPipeGuard(const SigPipeGuard&) = delete;
    SigPipeGuard& operator=(const SigPipeGuard&) = delete;

private:
    bool m_bWasPending;
    bool m_bBlocked;
    sigset_t m_oldMask;
};

}  // namespace netutil
}  // namespace BP
