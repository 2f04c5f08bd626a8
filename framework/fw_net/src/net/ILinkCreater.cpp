#include "ILinkCreater.h"

#include "Cmd.h"
#include "IMsgHandle.h"
#include "IProtocol.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "NetTCPLink.h"
#include "NetUDPLink.h"

#include <new>

namespace BP {

ILinkCreater::ILinkCreater()
    : m_iLinkProperty(LTYPE_TCP),
      m_uiTimeout(0),
      m_uiHeartBeat(0),
      m_uiBufferSize(0),
      m_bSecuritySocket(false),
      m_enAuthType(AUTH_NONE),
      m_uiMaxBodySize(16777216),
      m_uiReconnectInterval(3),
      m_uiMultiThread(0) {}

ILinkCreater::ILinkCreater(const ILinkCreater& other) = default;
ILinkCreater& ILinkCreater::operator=(const ILinkCreater& other) = default;
ILinkCreater::~ILinkCreater() = default;

ILink* ILinkCreater::CreateLink() {
    KEP_LOGLINE_DEBUG("Link Creater Create Link start");
    IMsgHandle* handle = BuildMsgHandle();
    if (handle == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "create link build msg handle fail", "%s", "$msg_handle=null");
        return nullptr;
    }
    IProtocol* protocol = BuildProtocol();
    if (protocol == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "create link build msg handle fail", "%s", "$protocol=null");
        delete handle;
        CountFrameworkObject(-1);
        return nullptr;
    }
    ILink* link = BuildLink();
    if (link == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "create link build msg handle fail", "%s", "$link=null");
        delete handle;
        CountFrameworkObject(-1);
        delete protocol;
        CountFrameworkObject(-1);
        return nullptr;
    }
    protocol->SetMsgHandle(handle);
    protocol->SetLink(link);
    link->m_pProtocol = protocol;
    KEP_LOGLINE_DEBUG("Link Creater Create Link end");
    return link;
}

ILink* ILinkCreater::BuildLink() {
    KEP_LOGLINE_DEBUG("Link Creater Build Link start");
    ILink* link = nullptr;
    if (m_iLinkProperty == LTYPE_TCP) {
        link = new (std::nothrow) CTCPLink();
        if (link == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "build tcp link obj", "%s", "$link=null");
            return nullptr;
        }
    } else if (m_iLinkProperty == LTYPE_UDP) {
        link = new (std::nothrow) CUDPLink();
        if (link == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "build udp link obj", "%s", "$link=null");
            return nullptr;
        }
    } else {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Link Creater build link fail", "$link_type=%d", m_iLinkProperty);
        return nullptr;
    }
    CountFrameworkObject(1);
    KEP_LOGLINE_DEBUG("Link Creater Build Link end");
    return link;
}

}  // namespace BP
