// Network element of UDP links; each link opens its own datagram socket.
#pragma once

#include "INetElement.h"

namespace BP {

class CUDPElement : public INetElement {
public:
    CUDPElement();
    ~CUDPElement() override;

    int HandleCmd(CCmd* cmd) override;
    uint32_t Routing() override;
    bool IsClient() override { return true; }
    void RegisterHandle(CNetHandleSet& readSet, CNetHandleSet& writeSet, CNetHandleSet& expSet) override;
};

}  // namespace BP
