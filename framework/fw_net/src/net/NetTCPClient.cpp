#include "NetTCPClient.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace BP {

CTCPClient::CTCPClient() {}

CTCPClient::~CTCPClient() {}

int CTCPClient::HandleCmd(CCmd* cmd) {
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "handle msg command", "%s", "$cmd_pointer=null");
        return 1;
    }
    return INetElement::HandleCmd(cmd);
}

uint32_t CTCPClient::Routing() { return DoLinksRouting(); }

void CTCPClient::RegisterHandle(CNetHandleSet& readSet, CNetHandleSet& writeSet, CNetHandleSet& expSet) {
    INetElement::RegisterHandle(readSet, writeSet, expSet);
}

}  // namespace BP
