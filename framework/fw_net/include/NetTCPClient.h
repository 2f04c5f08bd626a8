// Network element of outgoing TCP links: each link connects to its peer.
#pragma once

#include "INetElement.h"

namespace BP {

class CTCPClient : public INetElement {
public:
    CTCPClient();
    ~CTCPClient() override;

    int HandleCmd(CCmd* cmd) override;
    uint32_t Routing() override;
    bool IsClient() override { return true; }
    void RegisterHandle(CNetHandleSet& readSet, CNetHandleSet& writeSet, CNetHandleSet& expSet) override;
};

}  // namespace BP
