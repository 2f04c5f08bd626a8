#include "MuNatMessage.h"

#include <cstring>

CMuNatMessage::CMuNatMessage()
    : m_pPeerSession(nullptr),
      m_pRecvHandle(nullptr),
      m_unMsgSeq(0),
      m_unLocalIp(0),
      m_usLocalPort(0),
      m_unNatIp(0),
      m_usNatPort(0),
      m_usNatType(RTSP_INVALID_NAT_TYPE) {
    memset(m_szSaftyInfo, 0, sizeof(m_szSaftyInfo));
}

CMuNatMessage::~CMuNatMessage() {
    m_unMsgSeq = 0;
    m_unLocalIp = 0;
    m_usLocalPort = 0;
    m_unNatIp = 0;
    m_usNatPort = 0;
    m_strSessionID.clear();
    // Security bytes do not outlive the message.
    volatile char* p = m_szSaftyInfo;
    for (size_t i = 0; i < sizeof(m_szSaftyInfo); ++i) {
        p[i] = 0;
    }
}

void CMuNatMessage::init(void* pRecvHandle, const CRtspPacket& rtspPack, const char* pSaftyInfo, uint32_t unLocalIp,
                         uint16_t usLocalPort, uint32_t unNatIp, uint16_t usNatPort, void* pPeerSession,
                         RTSP_NAT_TYPE usNatType) {
    m_pRecvHandle = pRecvHandle;
    m_pPeerSession = pPeerSession;
    m_unMsgSeq = rtspPack.getCseq();
    m_strSessionID = rtspPack.getSessionID();
    m_unLocalIp = unLocalIp;
    m_usLocalPort = usLocalPort;
    m_unNatIp = unNatIp;
    m_usNatPort = usNatPort;
    m_usNatType = usNatType;
    if (pSaftyInfo != nullptr) {
        memcpy(m_szSaftyInfo, pSaftyInfo, sizeof(m_szSaftyInfo));
    }
}

void CMuNatMessage::generateNatRsp(CRtspPacket& rtsp, uint32_t src_ip, uint16_t src_port) const {
    rtsp.setCseq(m_unMsgSeq);
    rtsp.setSessionID(m_strSessionID);
    RTSP_NAT_INFO info;
    memset(&info, 0, sizeof(info));
    info.NatType = m_usNatType;
    info.LocalIp = m_unLocalIp;
    info.LocalPort = m_usLocalPort;
    info.SrcIp = src_ip;
    info.SrcPort = src_port;
    rtsp.setNatInfo(info);
    rtsp.setRtspStatusCode(RtspStatus_200);
}
