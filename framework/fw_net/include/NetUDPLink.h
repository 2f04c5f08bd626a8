// UDP link: one datagram socket bound to the link's local address; every
// message goes as one datagram to the peer, which becomes the sender of the
// last datagram received. No connect, no TLS; a closed link reopens on the
// next pass.
#pragma once

#include "ILink.h"

namespace BP {

class CUDPLink : public ILink {
public:
    CUDPLink();
    ~CUDPLink() override;

    bool Open() override;
    void Close() override;
    int Recv(char* buf, uint32_t len) override;
    ACE_HANDLE GetHandle() const override;
    std::string GetLocalIP() override;
    void OnOpen() override;
    void OnClose() override;
    int ExcuteSend(const char* buf, uint32_t len) override;
};

}  // namespace BP
