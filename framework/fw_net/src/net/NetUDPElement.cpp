#include "NetUDPElement.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace BP {

CUDPElement::CUDPElement() {}

CUDPElement::~CUDPElement() {}

int CUDPElement::HandleCmd(CCmd* cmd) {
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "handle msg command", "%s", "cmd pointer is null");
        return 1;
    }
    return INetElement::HandleCmd(cmd);
}

uint32_t CUDPElement::Routing() { return DoLinksRouting(); }

void CUDPElement::RegisterHandle(CNetHandleSet& readSet, CNetHandleSet& writeSet, CNetHandleSet& expSet) {
    INetElement::RegisterHandle(readSet, writeSet, expSet);
}

}  // namespace BP
