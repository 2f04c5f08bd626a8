// Link factory of the zorv protocol plug-in.
#pragma once

#include "ILinkCreater.h"

namespace BP {

class CZORVLinkCreater : public ILinkCreater {
public:
    CZORVLinkCreater() = default;
    ~CZORVLinkCreater() override = default;

    IMsgHandle* BuildMsgHandle() override;
    // A protocol object carrying this factory's heartbeat, time-out, buffer size and auth settings.
    IProtocol* BuildProtocol() override;
};

}  // namespace BP

extern "C" {
// The plug-in's entry: a new link factory, or null when no memory is left.
BP::ILinkCreater* CreateLinkCreater();
}
