// RTSP DESCRIBE answer.
#include "VuzRtspMethodDescribe.h"

#include <cerrno>
#include <cstring>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzCommonSession.h"
#include "VuzSdp.h"
#include "VuzSocketStream.h"

namespace {
const char* const kTitle = "Rtsp method describe.";
}

CCommonRtspMethodDescribe::CCommonRtspMethodDescribe(const char* szMethodName)
    : CCommonRtspMethodBase(szMethodName), m_pSessionList(nullptr), m_pSocketStream(nullptr) {}

CCommonRtspMethodDescribe::~CCommonRtspMethodDescribe() {
    ClearSessionList();
    if (m_pSessionList != nullptr) BP_Delete(m_pSessionList, BP_MEM_ID_MAX);
    if (m_pSdp != nullptr) BP_Delete(m_pSdp, BP_MEM_ID_MAX);
}

int CCommonRtspMethodDescribe::Init() {
    (void)CCommonRtspMethodBase::Init();
    if (m_pSdp == nullptr) {
        m_pSdp = BP_New<CCommonSdp>(BP_MEM_ID_MAX);
        if (m_pSdp == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "New sdp error.");
            return KEP_FAIL;
        }
        if (m_pSdp->Init() != 0) return KEP_FAIL;
    }
    if (m_pSessionList == nullptr) {
        m_pSessionList = BP_New<std::list<CCommonSession*>>(BP_MEM_ID_MAX);
        if (m_pSessionList == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "New list<CCommonSession*> error.");
            return KEP_FAIL;
        }
    }
    return 0;
}

void CCommonRtspMethodDescribe::ClearSessionList() {
    if (m_pSessionList == nullptr) return;
    for (CCommonSession* s : *m_pSessionList) BP_Delete(s, BP_MEM_ID_MAX);
    m_pSessionList->clear();
}

int CCommonRtspMethodDescribe::ParseRecvPack() {
    KEP_LOGLINE_INFO(kTitle, "Rtsp method describe try to parse recv pack start....");
    const int ret = CCommonRtspMethodBase::ParseRecvPack();
    if (ret != 0 && ret != RTSP_UNAUTHORIZED) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Failed to parse packet. iRet: %d.", ret);
        return KEP_FAIL;
    }
    if (ret == RTSP_UNAUTHORIZED) {
        m_vecMethodName.clear();
        char value[512];
        if (GetRecvParam("WWW-Authenticate", value, sizeof(value) - 1) == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Cant find name: %s.", "WWW-Authenticate");
            return KEP_FAIL;
        }
        if (DivideRealmAndNonce(value, m_strRealm, m_strNonce, m_strAlgo) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Failed to divide realm and nonce.");
            return KEP_FAIL;
        }
        return RTSP_UNAUTHORIZED;
    }
    if (m_pCurrLine == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Sdp line is NULL.");
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO(kTitle, "Get recv param start");
    int contentLength = 0;
    if (GetRecvParam("Content-length", contentLength) != 0 && GetRecvParam("Content-Length", contentLength) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Failed to get the param of Content-Length.");
        return KEP_FAIL;
    }
    if (contentLength < 0 || contentLength > RECV_PACK_SIZE - 1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Content-Length %d out of range.", contentLength);
        return KEP_FAIL;
    }
    const unsigned int bodyOffset = static_cast<unsigned int>(m_pCurrLine - m_szRecvPack);
    const unsigned int total = bodyOffset + static_cast<unsigned int>(contentLength);
    KEP_LOGLINE_INFO(kTitle, "Pack total len: %u. Now recv len: %u.", total, m_nRecvPackLen);
    if (m_pSocketStream == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "SocketStream is NULL.");
        return KEP_FAIL;
    }
    while (m_nRecvPackLen < total) {
        if (m_nRecvPackLen >= RECV_PACK_SIZE - 1) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Recv from server error: %d.", 0);
            return KEP_FAIL;
        }
        const int n = m_pSocketStream->Recv(m_szRecvPack + m_nRecvPackLen, RECV_PACK_SIZE - 1 - m_nRecvPackLen, 0);
        if (n <= 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Recv from server error: %d.", errno);
            return KEP_FAIL;
        }
        KEP_LOGLINE_INFO(kTitle, "Coninue recv len %d: %.64s.", n, m_szRecvPack + m_nRecvPackLen);
        m_nRecvPackLen += static_cast<unsigned int>(n);
    }
    m_szRecvPack[total < RECV_PACK_SIZE ? total : RECV_PACK_SIZE - 1] = '\0';  // nothing past the body
    char* body = m_pCurrLine;
    while (CheckChar(*body)) ++body;
    KEP_LOGLINE_INFO(kTitle, "Begin set sdp content, len %d:%.256s.", contentLength, body);
    if (m_pSdp == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Sdp handle is null.");
        return KEP_FAIL;
    }
    if (m_pSdp->InitSdpPack(body, contentLength) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Failed to init sdp packet.");
        return KEP_FAIL;
    }
    if (m_pSdp->ParseSdp() != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Failed to parse sdp packet.");
        return KEP_FAIL;
    }
    ClearSessionList();
    return SetSession();
}

int CCommonRtspMethodDescribe::SetSession() {
    if (m_pSdp == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Sdp handle is NULL!");
        return KEP_FAIL;
    }
    const std::list<std::string>* names = m_pSdp->GetMediaNameList();
    if (names == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "GetMediaNameList is NULL! Is m_pSdp init?");
        return KEP_FAIL;
    }
    for (const std::string& name : *names) {
        CCommonSession* session = BP_New<CCommonSession>(BP_MEM_ID_MAX);
        if (session == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "New CCommonSession error!");
            ClearSessionList();
            return KEP_FAIL;
        }
        session->Clear();
        if (name.size() >= sizeof(session->m_szSessionName)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "strncpy_s pSession->m_szSessionName failed!");
            BP_Delete(session, BP_MEM_ID_MAX);
            return KEP_FAIL;
        }
        std::memcpy(session->m_szSessionName, name.c_str(), name.size() + 1);
        char mline[128];
        if (!m_pSdp->GetMediaElement(name.c_str(), 'm', sizeof(mline), mline) || session->SetMediaType(mline) != 0 ||
            m_pSdp->GetMediaElementA(name.c_str(), "control", session->m_szCtrlPath, sizeof(session->m_szCtrlPath)) !=
                0) {
            BP_Delete(session, BP_MEM_ID_MAX);
            return KEP_FAIL;
        }
        if (m_pSessionList == nullptr) {
            BP_Delete(session, BP_MEM_ID_MAX);
            continue;
        }
        m_pSessionList->push_back(session);
    }
    return 0;
}

int CCommonRtspMethodDescribe::GetRangeInfo(char* szRange, unsigned int ulength) {
    if (m_pSdp == nullptr || szRange == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "Sdp handle is NULL!");
        return KEP_FAIL;
    }
    return m_pSdp->GetSessionElementA("range", szRange, ulength) == 0 ? 0 : KEP_FAIL;
}
