#include "VuzListenHandle.h"

#include <ace/Reactor.h>
#include <ace/SOCK_Stream.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <new>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "SocketInfo.h"
#include "VuzLensDevice.h"
#include "VuzRecvRtcpHandle.h"

namespace BP {

CListenHandle::CListenHandle() : m_pListenInfo(nullptr), m_ListenHandle(ACE_INVALID_HANDLE) {}

CListenHandle::~CListenHandle() {
    FreeListenInfo();
    if (reactor() != nullptr) {
        reactor()->purge_pending_notifications(this, ACE_Event_Handler::ALL_EVENTS_MASK);
    }
}

void CListenHandle::SetListenInfo(LISTEN_INFO* info) {
    FreeListenInfo();
    m_pListenInfo = info;
}

void CListenHandle::FreeListenInfo() {
    delete m_pListenInfo;
    m_pListenInfo = nullptr;
}

int CListenHandle::handle_input(ACE_HANDLE /*handle*/) {
    if (m_pListenInfo == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point m_pListenInfo is null.", "%s", "Make sure there is something wrong");
        return 1;
    }
    SOCKET_INFO* info = m_pListenInfo->pSocketInfo;
    CLensDevice* lens = m_pListenInfo->pObj;
    if (info == nullptr || lens == nullptr) {
        FreeListenInfo();
        KEP_LOGLINE_ERROR(1, "Listen handle input.", "%s",
                          "Listen info is null or socket info is null or obj is null.");
        return -1;
    }
    if (info->protocol != RTP_OVER_TCP || info->acceptor.get_handle() == ACE_INVALID_HANDLE ||
        info->enStreamType > STREAM_AUDIO_BROADCAST) {
        FreeListenInfo();
        KEP_LOGLINE_ERROR(1, "Listen handle input.", "%s", "Protocol is not RTP OVER TCP or  stream type is invalid.");
        return -1;
    }
    const std::string serviceId = m_pListenInfo->chServiceID;
    ACE_SOCK_Stream accepted;
    ACE_Time_Value wait(ACCEPT_WAIT_SECONDS);
    ACE_INET_Addr peer;
    if (info->acceptor.accept(accepted, &peer, &wait, 1) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_TCP_SOCKET_ACCEPT_ERROR, "Listen handle input.",
                          "Lens[%s] video TCP socket[dst.IP:%s  dst.Port:%d] for direct with %d(s) , errno: %d.",
                          lens->GetLensID().c_str(), info->videoDstAddr.get_host_addr(),
                          info->videoDstAddr.get_port_number(), ACCEPT_WAIT_SECONDS, errno);
        if (info->acceptor.close() != 0) {
            KEP_LOGLINE_ERROR(KEP_VUZ_TCP_SOCKET_ACCEPTOR_CLOSE_ERROR, "Listen handle input.", "%s",
                              "close acceptor failed");
        }
        FreeListenInfo();
        return -1;
    }
    int ttl = 128;
    (void)setsockopt(accepted.get_handle(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof(ttl));
    const ACE_HANDLE handle = accepted.get_handle();
    if (lens->AttachAcceptedStream(serviceId, handle) != 0) {
        accepted.close();
        info->acceptor.close();
        FreeListenInfo();
        return -1;
    }
    CRecvRtcpHandle* rtcp = new (std::nothrow) CRecvRtcpHandle();
    if (rtcp == nullptr) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Listen handle input.", "%s", "new CRecvRtcpHandle failed.");
    } else {
        rtcp->SetSocketHandle(handle);
        if (lens->bindHandleMap(serviceId, rtcp) != 0) {
            KEP_LOGLINE_WARN("Listen handle input.", "%s", "Bind RecvRtcpHandle Failed.");
            delete rtcp;
        } else if (reactor() == nullptr || reactor()->register_handler(rtcp, ACE_Event_Handler::READ_MASK) != 0) {
            lens->unbindHandleMap(serviceId);
            delete rtcp;
            KEP_LOGLINE_WARN("Listen handle input.", "RegistHandle(recvRtcp) failed, LensID[%s]",
                             lens->GetLensID().c_str());
        }
    }
    KEP_LOGLINE_INFO("Listen handle input.", "RealPlay directly,  CU connect success. listen port[%d], client port[%d]",
                     info->videoSrcAddr.get_port_number(), peer.get_port_number());
    info->acceptor.close();
    FreeListenInfo();
    return -1;
}

int CListenHandle::handle_close(ACE_HANDLE /*handle*/, ACE_Reactor_Mask /*mask*/) {
    if (reactor() != nullptr) {
        reactor()->remove_handler(this, ACE_Event_Handler::ACCEPT_MASK | ACE_Event_Handler::DONT_CALL);
    }
    return 0;
}

}  // namespace BP
