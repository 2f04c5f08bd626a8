#include "KepByteOrder.h"
#include "ZORVP.h"

#include <arpa/inet.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>

#include <ace/Guard_T.h>
#include <ace/INET_Addr.h>
#include <ace/Message_Block.h>
#include <ace/Recursive_Thread_Mutex.h>

#include "BPKeyConfig.h"
#include "BPOSTime.h"
#include "Base64.h"
#include "Cmd.h"
#include "Dispatcher.h"
#include "ILink.h"
#include "INetElement.h"
#include "KepBaseUtil.h"
#include "KepCompression.h"
#include "KepErrorCode.h"
#include "KepSecurity.h"
#include "OMAdapter.h"
#include "TransactionMgr.h"
#include "ZorvMsgType.h"
#include "KepLogLine.h"
#include "zorv_memstat.h"
#include "zorv_register_msg.h"

namespace BP {

namespace {

const uint32_t kReserveOffset = 80;
const uint32_t kPacketLengthOffset = 112;
const uint32_t kTypeOffset = 2;
const uint32_t kTraceOffset = 8;
const uint32_t kRspCodeOffset = 76;
const uint32_t kDecryptedKeySize = 33;
const uint32_t kDigestHexSize = 65;
const size_t kLinkIdMax = 40;
const uint16_t kRspOffset = 0x9000;
const size_t kHugeMessage = 1048576;
// Missing body bytes from which a read goes straight into the message block.
const uint32_t kDirectReadMin = 65536;
// Types of the framework's internal notices: never valid from a link.
const uint16_t kInternalNoticeFirst = 0x8000;
const uint16_t kInternalNoticeLast = 0x8FFF;

// Layout of the link status record (packed, host order).
const size_t kLsStatus = 0;
const size_t kLsLinkId = 4;
const size_t kLsDevId = 44;
const size_t kLsPeerIp = 84;
const size_t kLsPeerPort = 100;
const size_t kLsLocalIp = 104;
const size_t kLsLocalPort = 120;
const size_t kLsDevNameLen = 124;
const size_t kLsVersion = 129;

// Text of a fixed-width field: up to the first zero byte or the width.
std::string FieldText(const char* p, size_t width) { return std::string(p, strnlen(p, width)); }

// Address text up to the first ":" (at most 16 characters) into a 16-byte field.
void PutAddrText(char* field, const ACE_INET_Addr& addr) {
    char szAddr[64] = {0};
    if (addr.addr_to_string(szAddr, sizeof(szAddr)) != 0) {
        return;
    }
    size_t n = strcspn(szAddr, ":");
    std::memcpy(field, szAddr, n < 16 ? n : 16);
}

std::string MaskedIp(uint32_t uiIp) {
    struct in_addr a;
    a.s_addr = htonl(uiIp);
    char szIp[INET_ADDRSTRLEN] = {0};
    if (inet_ntop(AF_INET, &a, szIp, sizeof(szIp)) == nullptr) {
        return std::string();
    }
    return KEP_DesensitizeIPAddress(std::string(szIp));
}

// Digest failures per client IPv4 address, shared by every zorv link of the process.
class CLoginFailureTable {
public:
    static CLoginFailureTable& Instance() {
        static CLoginFailureTable s_table;
        return s_table;
    }

    void Count(uint32_t uiIp, int64_t tNow) {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
        if (!guard.locked()) {
            return;
        }
        Entry& e = m_map[uiIp];
        e.iCount += 1;
        e.tLast = tNow;
    }

    bool IsLocked(uint32_t uiIp, int64_t tNow) {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
        if (!guard.locked()) {
            return false;
        }
        std::map<uint32_t, Entry>::iterator it = m_map.find(uiIp);
        if (it == m_map.end() || it->second.iCount < ZORV_LOCK_FAILURES) {
            return false;
        }
        if (tNow - it->second.tLast <= ZORV_LOCK_SECONDS) {
            KEP_LOGLINE_INFO("ZORV login , check client lock status", "Client IP[%s] is locked",
                             MaskedIp(uiIp).c_str());
            return true;
        }
        m_map.erase(it);
        KEP_LOGLINE_INFO("ZORV login , check client lock state",
                         "Client IP[%s] is unlocked by out lock time, remain Map size is[%lu]", MaskedIp(uiIp).c_str(),
                         static_cast<unsigned long>(m_map.size()));
        return false;
    }

    void Remove(uint32_t uiIp) {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
        if (!guard.locked()) {
            return;
        }
        m_map.erase(uiIp);
        KEP_LOGLINE_INFO("ZORV login , check client lock state", "Client IP[%s] is cleared, remain Map size is[%lu]",
                         MaskedIp(uiIp).c_str(), static_cast<unsigned long>(m_map.size()));
    }

    void Clear() {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
        m_map.clear();
    }

private:
    struct Entry {
        int iCount = 0;
        int64_t tLast = 0;
    };
    ACE_Recursive_Thread_Mutex m_mutex;
    std::map<uint32_t, Entry> m_map;
};

}  // namespace

CZORVP::CZORVP() = default;

CZORVP::~CZORVP() {
    FreeBuffer();
    ReleaseMsgBlock();
    OPENSSL_cleanse(&m_strNonce[0], m_strNonce.size());
}

// ---------------------------------------------------------------- settings

void CZORVP::SetHeartbeatInterval(uint32_t uiSeconds) {
    m_uiHeartbeatInterval = uiSeconds == 0 ? ZORV_HEARTBEAT_WHEN_ZERO : uiSeconds;
}

void CZORVP::SetTimeout(uint32_t uiSeconds) { m_uiTimeout = uiSeconds == 0 ? ZORV_TIMEOUT_WHEN_ZERO : uiSeconds; }

void CZORVP::SetBufferSize(uint32_t uiBytes) {
    // The buffer must hold at least one header (and keep the unread rest of one).
    m_uiBufferSize = uiBytes < 2 * ZORV_HEADER_LENGTH ? ZORV_DEFAULT_BUFFER_SIZE : uiBytes;
}

void CZORVP::SetMaxBodySize(uint32_t uiBytes) { m_uiMaxBodySize = uiBytes == 0 ? ZORV_DEFAULT_MAX_BODY_SIZE : uiBytes; }

void CZORVP::ClearFailureTable() { CLoginFailureTable::Instance().Clear(); }

// ---------------------------------------------------------------- outside services

int64_t CZORVP::Now() const { return OSTime::Instance()->Time(); }

int CZORVP::DispatchInbound(int iElemType, const std::string& strLinkId, uint16_t usiMsgType,
                            const std::string& strTransNo, ACE_Message_Block*& pBlock, uint32_t uiTraceId) {
    return CDispatcher::instance().dispatcherInWithoutTransaction(iElemType, strLinkId.c_str(), usiMsgType,
                                                                  strTransNo.c_str(), pBlock, uiTraceId);
}

int CZORVP::DispatchCmd(CCmd*& pCmd) { return CDispatcher::instance().dispatcherMsgIn(pCmd, false, 0, false); }

bool CZORVP::DecryptAuthKey(unsigned char* pszOut) {
    CQELT qelt;
    return qelt.getKey(reinterpret_cast<const unsigned char*>(m_strAuthKey.c_str()), pszOut);
}

bool CZORVP::DrawRandom(unsigned char* pOut, int iLen) { return GenerateRandom(pOut, iLen) == 0; }

// ---------------------------------------------------------------- helpers

bool CZORVP::IsClientLink() const {
    return m_pILink != nullptr && m_pILink->m_pElement != nullptr && m_pILink->m_pElement->IsClient();
}

int CZORVP::GetElementType() const {
    return (m_pILink != nullptr && m_pILink->m_pElement != nullptr) ? m_pILink->m_pElement->GetType() : 0;
}

std::string CZORVP::GetLinkIdText() const { return m_pILink != nullptr ? m_pILink->GetLinkID() : std::string(); }

uint32_t CZORVP::GetPeerIPv4() const { return m_pILink != nullptr ? m_pILink->GetPeerAddr().get_ip_address() : 0; }

void CZORVP::ReleaseMsgBlock() {
    if (m_pMsgBlock != nullptr) {
        DeleteMsgBlock(m_pMsgBlock);
    }
    m_uiMissingBytes = 0;
    m_uiSkipBytes = 0;
}

void CZORVP::FreeBuffer() {
    if (m_pBuffer != nullptr) {
        delete[] m_pBuffer;
        m_pBuffer = nullptr;
        zorvmem::SubGeneral();
    }
    m_uiDataLength = 0;
    m_uiDataStart = 0;
}

void CZORVP::CloseLink() {
    if (m_pILink != nullptr) {
        m_pILink->Close();
    }
}

void CZORVP::Reset() {
    CloseLink();
    m_uiDataStart = 0;
    m_uiDataLength = 0;
    ReleaseMsgBlock();
    m_bLinkOpen = false;
    m_tLastHeartbeat = 0;
    m_tLastRecv = 0;
}

// ---------------------------------------------------------------- link notices

int CZORVP::NotifyOpen() {
    KEP_LOGLINE_DEBUG("ZORVP Notify Open start, auth flag[%d], auth type[%d].", m_bAuthFlag ? 1 : 0,
                      static_cast<int>(m_enAuthType));
    int64_t tNow = Now();
    m_bLinkOpen = true;
    m_iLoginState = LOGIN_NONE;
    m_tLastHeartbeat = tNow;
    m_tLastRecv = tNow;
    m_strNonce.clear();
    m_uiDataLength = 0;
    m_uiDataStart = 0;
    ReleaseMsgBlock();
    if (m_pBuffer == nullptr) {
        m_pBuffer = new (std::nothrow) char[m_uiBufferSize];
        if (m_pBuffer != nullptr) {
            zorvmem::AddGeneral();
        }
    }
    if (IsClientLink()) {
        KEP_LOGLINE_INFO("zorv client opened", "zorv=client, linkid=%s", GetLinkIdText().c_str());
    } else {
        if (m_enAuthType == AUTH_PASSWD) {
            m_bAuthFlag = false;
            m_tOpenTime = tNow;
        }
        KEP_LOGLINE_INFO("zorv server opened", "zorv=server, linkid=%s", GetLinkIdText().c_str());
    }
    KEP_LOGLINE_INFO("ZORVP Notify Open Print m_bufferSize", "m_bufferSize==%u", m_uiBufferSize);
    if (m_pBuffer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point m_pBuffer is null.", "Make sure there is something wrong");
    }
    // The client logs on once the link is ready to receive the answer.
    if (IsClientLink()) {
        (void)Login();
    }
    return 0;
}

int CZORVP::NotifyClose() {
    KEP_LOGLINE_DEBUG("zorv client closed, link id is (%s),device name is %s,device id is %s.", GetLinkIdText().c_str(),
                      m_strDeviceName.c_str(), m_strDeviceId.c_str());
    EndLink(LSTATE_COMPLETE);
    return 0;
}

int CZORVP::NotifyTimeout() {
    KEP_LOGLINE_DEBUG("zorv client time out, link id is (%s),device name is %s,device id is %s.",
                      GetLinkIdText().c_str(), m_strDeviceName.c_str(), m_strDeviceId.c_str());
    EndLink(LSTATE_TIMEOUT);
    return 0;
}

void CZORVP::EndLink(int iStatus) {
    std::string strTransNo = CMKTransID::Instance().GenerateTransID();
    (void)LinkStatusReport(iStatus, strTransNo.c_str());
    m_bLinkOpen = false;
    m_iLoginState = LOGIN_NONE;
    m_strNonce.clear();
    FreeBuffer();
    ReleaseMsgBlock();
}

int CZORVP::LinkStatusReport(int iStatus, const char* pszTransNo) {
    if (m_pILink == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point m_pILink is null.", "Make sure there is something wrong");
        return 1;
    }
    ACE_Message_Block* pBlock = NewMsgBlock(ZORV_LINK_STATUS_REPORT_SIZE + m_strDeviceName.size());
    if (pBlock == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "link status report error", "new ace message block failed");
        return 1;
    }
    char* p = pBlock->wr_ptr();
    std::memset(p, 0, pBlock->space());
    int32_t iStatusValue = iStatus;
    std::memcpy(p + kLsStatus, &iStatusValue, sizeof(iStatusValue));
    const std::string& strLinkId = m_pILink->GetLinkID();
    std::memcpy(p + kLsLinkId, strLinkId.data(), std::min(strLinkId.size(), kLinkIdMax));
    std::memcpy(p + kLsDevId, m_strDeviceId.data(), std::min(m_strDeviceId.size(), kLinkIdMax - 1));
    ACE_INET_Addr peer = m_pILink->GetPeerAddr();
    ACE_INET_Addr local = m_pILink->GetLocalAddr();
    PutAddrText(p + kLsPeerIp, peer);
    PutAddrText(p + kLsLocalIp, local);
    uint32_t uiPeerPort = peer.get_port_number();
    uint32_t uiLocalPort = local.get_port_number();
    uint32_t uiNameLen = static_cast<uint32_t>(m_strDeviceName.size());
    int32_t iVersion = static_cast<int32_t>(m_pILink->m_uiLinkVersion);
    std::memcpy(p + kLsPeerPort, &uiPeerPort, sizeof(uiPeerPort));
    std::memcpy(p + kLsLocalPort, &uiLocalPort, sizeof(uiLocalPort));
    std::memcpy(p + kLsDevNameLen, &uiNameLen, sizeof(uiNameLen));
    std::memcpy(p + kLsVersion, &iVersion, sizeof(iVersion));
    pBlock->wr_ptr(ZORV_LINK_STATUS_REPORT_SIZE + m_strDeviceName.size());

    CCmd* pCmd = CCmd::NewInstance();
    if (pCmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "link status report error", "new cmd failed");
        DeleteMsgBlock(pBlock);
        return 1;
    }
    pCmd->SetCmdType(CMD_RECEIVE);
    pCmd->SetReqID(ZORV_LINK_STATUS_NOTICE);
    pCmd->SetNetElemType(GetElementType());
    pCmd->SetNetLinkID(strLinkId);
    pCmd->SetTransID(pszTransNo != nullptr ? pszTransNo : "");
    pCmd->SetMsgBlock(pBlock);
    pCmd->SetNetLinkVersion(m_pILink->m_uiLinkVersion);
    pCmd->SetTimestamp(static_cast<time_t>(Now()));
    if (DispatchCmd(pCmd) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatcher cmd ", "failed");
        if (pCmd != nullptr) {
            delete pCmd;
        }
        return 1;
    }
    return 0;
}

bool CZORVP::NotifyCreateLinkSync(bool bKeepLinkId) {
    KEP_LOGLINE_INFO("send create link sync resp cmd start", "%s", "");
    bool bOk = false;
    ACE_Message_Block* pBlock = m_pILink != nullptr ? NewMsgBlock(ZORV_LINK_CREATE_INFO_SIZE) : nullptr;
    CCmd* pCmd = pBlock != nullptr ? CCmd::NewInstance() : nullptr;
    if (pBlock == nullptr || pCmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "send create link sync resp cmd", "$block=null");
        if (pBlock != nullptr) {
            DeleteMsgBlock(pBlock);
        }
    } else {
        stLinkCreateInfo tInfo;
        tInfo.Reset();
        std::string strLocalIp = m_pILink->GetLocalIP();
        std::memcpy(tInfo.LocalIP, strLocalIp.data(), std::min<size_t>(strLocalIp.size(), 64));
        tInfo.PeerPort = 0;
        tInfo.LocalPort = 0;
        tInfo.NeedSwitchId = 1;
        tInfo.uiTimeout = 0;
        tInfo.bAnswerAtOnce = 1;
        tInfo.bVerifyPeerCert = 0;
        tInfo.reserved = 1;
        std::memcpy(pBlock->wr_ptr(), &tInfo, sizeof(tInfo));
        pBlock->wr_ptr(sizeof(tInfo));

        pCmd->SetCmdType(CMD_CREATE_LINK_SYNC);
        pCmd->SetTransID(m_pILink->GetTransId());
        pCmd->SetNetElemType(GetElementType());
        pCmd->SetMsgBlock(pBlock);
        pCmd->SetNetLinkID(bKeepLinkId ? m_pILink->GetLinkID() : std::string());
        pCmd->SetNetLinkVersion(m_pILink->m_uiLinkVersion);
        pCmd->SetTimestamp(static_cast<time_t>(Now()));
        KEP_LOGLINE_INFO("notify up level link sync resp created", "%s", "");
        if (DispatchCmd(pCmd) == 0) {
            m_pILink->m_bSyncAnswered = true;
            bOk = true;
        } else {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "notify creat link sync resp", "$dispatch_msg=fail");
            if (pCmd != nullptr) {
                delete pCmd;
            }
        }
    }
    KEP_LOGLINE_INFO("send create link sync resp cmd end", "%s", "");
    return bOk;
}

bool CZORVP::UpdateLinkId(const std::string& strNewId) {
    if (m_pILink == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point m_pILink is null.", "Make sure there is something wrong");
        return false;
    }
    if (!m_pILink->m_bNeedSwitchId) {
        KEP_LOGLINE_INFO("not need to switch link id", "link id not to switch");
        return true;
    }
    if (strNewId.empty()) {
        KEP_LOGLINE_INFO("link id is empty, not need to update link", "link empty");
        return true;
    }
    const std::string strOldId = m_pILink->GetLinkID();
    if (strOldId == strNewId) {
        KEP_LOGLINE_INFO("old linkid is same as new linkid", "$oldlinkid=%s,$newlinkid=%s", strOldId.c_str(),
                         strNewId.c_str());
        return true;
    }
    if (m_pILink->m_pElement == nullptr || m_pILink->m_pElement->UpdateLink(strOldId, strNewId) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "update link to id", "$linkname=%s,$idname=%s", strOldId.c_str(),
                          strNewId.c_str());
        return false;
    }
    m_pILink->SetLinkID(strNewId);
    return true;
}

// ---------------------------------------------------------------- receiving

int CZORVP::NotifyRecv() {
    if (!m_bLinkOpen) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Notify Recive fail", "link is closed");
        Reset();
        return 1;
    }
    if (m_pBuffer == nullptr || m_pILink == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Notify Recive fail", "buffer is null.");
        Reset();
        return 1;
    }
    // A large body still missing, with nothing buffered, is read straight into
    // its block: the one copy out of the socket.
    const bool bIntoBlock = m_pMsgBlock != nullptr && m_uiDataLength == 0 && m_uiMissingBytes >= kDirectReadMin;
    char* pInto = bIntoBlock ? m_pMsgBlock->wr_ptr() : m_pBuffer + m_uiDataStart + m_uiDataLength;
    uint32_t uiFree = bIntoBlock ? m_uiMissingBytes : m_uiBufferSize - m_uiDataStart - m_uiDataLength;
    if (!bIntoBlock && m_pMsgBlock == nullptr && uiFree > kDirectReadMin) {
        // Ahead of a header, a read stops short of a large body, which then comes straight in.
        uiFree = kDirectReadMin;
    }
    int iRead = m_pILink->Recv(pInto, uiFree);
    KEP_LOGLINE_DEBUG("Recved message end. Massage Length: %d", iRead);
    if (!m_bLinkOpen || m_pBuffer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "zorv recv data fail, link is closed", "linkid=%s", GetLinkIdText().c_str());
        return 1;
    }
    if (iRead <= 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "zorv recv data fail", "linkid=%s, length=%d", GetLinkIdText().c_str(), iRead);
        return 1;
    }
    if (bIntoBlock) {
        m_pMsgBlock->wr_ptr(static_cast<size_t>(iRead));
        m_uiMissingBytes -= static_cast<uint32_t>(iRead);
        return ProcessRecvData();
    }
    m_uiDataLength += static_cast<uint32_t>(iRead);
    return ProcessRecvData();
}

int CZORVP::BufPosTurnToBegin() {
    if (m_uiDataStart == 0) {
        return 0;
    }
    if (m_uiDataLength > 0) {
        std::memmove(m_pBuffer, m_pBuffer + m_uiDataStart, m_uiDataLength);
    }
    m_uiDataStart = 0;
    return 0;
}

int CZORVP::CheckIncomingHeader(const char* pszHeader, uint32_t uiPacketLength, bool& bStop, bool& bSkip) {
    bStop = false;
    bSkip = false;
    uint16_t usiType = 0;
    (void)CZorvMsgBase::DecodeMsgType(pszHeader, static_cast<int>(ZORV_HEADER_LENGTH), &usiType);
    if (m_iLoginState != LOGIN_OK) {
        // Before log-on only the register exchange (and keep-alives, dropped later) may come in,
        // each no larger than its own form.
        uint32_t uiMax = 0;
        if (usiType == ZORV_BP_REGISTER_REQ || usiType == ZORV_BP_REGISTER_RSP) {
            uiMax = ZORV_REGISTER_FRAME_MAX;
        } else if (usiType == ZORV_KEEPALIVE_REQ || usiType == ZORV_KEEPALIVE_RSP) {
            uiMax = ZORV_HEADER_LENGTH;
        } else {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "zorv Illegal message, close the connection", "fail to login");
            Reset();
            bStop = true;
            return 1;
        }
        if (uiPacketLength > uiMax) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "process recv ", "Decode Packet Length fail,Massage Packet Length:%d",
                              static_cast<int>(uiPacketLength));
            m_uiDataLength = 0;
            m_uiDataStart = 0;
            bStop = true;
            return 1;
        }
        return 0;
    }
    // A request that an unauthenticated link may not carry is refused before its body is collected.
    if (!m_bAuthFlag && usiType < kRspOffset && usiType != ZORV_BP_REGISTER_REQ && usiType != ZORV_KEEPALIVE_REQ &&
        !IsInAuthMsgList(usiType)) {
        char szHeader[ZORV_HEADER_LENGTH];
        std::memcpy(szHeader, pszHeader, ZORV_HEADER_LENGTH);
        SendErrorRsp(szHeader, KEP_LINK_NOT_AUTH);
        KEP_LOGLINE_ERROR(KEP_LINK_NOT_AUTH, "zorv Illegal message, close the connection", "link not auth.");
        Reset();
        bStop = true;
        return 1;
    }
    // Nothing is allocated for a body above the configured limit: its bytes are
    // skipped as they come, and the stream stays in step.
    if (uiPacketLength - ZORV_HEADER_LENGTH > m_uiMaxBodySize) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "process recv ",
                          "body of %u bytes above the limit of %u, message 0x%04x skipped, linkid=%s",
                          uiPacketLength - ZORV_HEADER_LENGTH, m_uiMaxBodySize, usiType, GetLinkIdText().c_str());
        bSkip = true;
    }
    return 0;
}

int CZORVP::ProcessRecvData() {
    if (!m_bLinkOpen) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "process recive fail", "link is closed");
        return 1;
    }
    if (m_pBuffer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "process recive fail", "buffer is null.");
        return 1;
    }
    for (;;) {
        if (m_uiSkipBytes > 0) {
            uint32_t uiTaken = std::min(m_uiSkipBytes, m_uiDataLength);
            m_uiSkipBytes -= uiTaken;
            m_uiDataLength -= uiTaken;
            m_uiDataStart = m_uiDataLength == 0 ? 0 : m_uiDataStart + uiTaken;
            if (m_uiSkipBytes > 0) {
                return 0;
            }
            continue;
        }
        if (m_pMsgBlock != nullptr) {
            if (m_uiDataLength < m_uiMissingBytes) {
                if (m_uiDataLength > 0) {
                    std::memcpy(m_pMsgBlock->wr_ptr(), m_pBuffer + m_uiDataStart, m_uiDataLength);
                    m_pMsgBlock->wr_ptr(m_uiDataLength);
                }
                m_uiMissingBytes -= m_uiDataLength;
                m_uiDataLength = 0;
                m_uiDataStart = 0;
                return 0;
            }
            if (m_uiMissingBytes > 0) {
                std::memcpy(m_pMsgBlock->wr_ptr(), m_pBuffer + m_uiDataStart, m_uiMissingBytes);
                m_pMsgBlock->wr_ptr(m_uiMissingBytes);
            }
            m_uiDataLength -= m_uiMissingBytes;
            m_uiDataStart += m_uiMissingBytes;
            m_uiMissingBytes = 0;
            ACE_Message_Block* pBlock = m_pMsgBlock;
            m_pMsgBlock = nullptr;
            if (UnZipMsgBlock(pBlock)) {
                (void)ProcessData(pBlock);
            }
            if (pBlock != nullptr) {
                DeleteMsgBlock(pBlock);
            }
            // Processing may have closed the link (and freed the buffer).
            if (!m_bLinkOpen || m_pBuffer == nullptr) {
                return 1;
            }
            continue;
        }
        if (m_uiDataLength < ZORV_HEADER_LENGTH) {
            return BufPosTurnToBegin();
        }
        const char* pszHeader = m_pBuffer + m_uiDataStart;
        uint32_t uiPacketLength = KEP_GetBE32(pszHeader + kPacketLengthOffset);
        if (uiPacketLength < ZORV_HEADER_LENGTH || uiPacketLength > ZORV_MAX_PACKET_LENGTH) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "process recv ", "Decode Packet Length fail,Massage Packet Length:%d",
                              static_cast<int>(uiPacketLength));
            m_uiDataLength = 0;
            m_uiDataStart = 0;
            return 1;
        }
        bool bStop = false;
        bool bSkip = false;
        int iRet = CheckIncomingHeader(pszHeader, uiPacketLength, bStop, bSkip);
        if (bStop) {
            return iRet;
        }
        if (bSkip) {
            m_uiDataStart += ZORV_HEADER_LENGTH;
            m_uiDataLength -= ZORV_HEADER_LENGTH;
            m_uiSkipBytes = uiPacketLength - ZORV_HEADER_LENGTH;
            continue;
        }
        m_pMsgBlock = NewMsgBlock(uiPacketLength);
        if (m_pMsgBlock == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "process recv data fail", "create msg block error");
            return 1;
        }
        std::memcpy(m_pMsgBlock->wr_ptr(), pszHeader, ZORV_HEADER_LENGTH);
        m_pMsgBlock->wr_ptr(ZORV_HEADER_LENGTH);
        m_uiDataStart += ZORV_HEADER_LENGTH;
        m_uiDataLength -= ZORV_HEADER_LENGTH;
        m_uiMissingBytes = uiPacketLength - ZORV_HEADER_LENGTH;
    }
}

bool CZORVP::UnZipMsgBlock(ACE_Message_Block*& pBlock) {
    char* pBase = pBlock->base();
    if ((static_cast<unsigned char>(pBase[kReserveOffset]) & ZORV_RESERVE_COMPRESSED_BIT) == 0) {
        return true;
    }
    KEP_LOGLINE_DEBUG("un zip msg block begin");
    uint32_t uiBodyLength = static_cast<uint32_t>(pBlock->length()) - ZORV_HEADER_LENGTH;
    // The inflated body is bounded like a plain one: by the configured body size
    // after log-on, by the register form before.
    uint32_t uiLimit = ZORV_REGISTER_FRAME_MAX - ZORV_HEADER_LENGTH + 1;
    if (m_iLoginState == LOGIN_OK) {
        uiLimit = m_uiMaxBodySize < ZORV_MAX_INFLATED_LENGTH ? m_uiMaxBodySize + 1 : ZORV_MAX_INFLATED_LENGTH;
    }
    uint32_t uiNeed = 0;
    bool bTry = VESK::CCompression::GetUnZipBufferLength(pBase + ZORV_HEADER_LENGTH, uiBodyLength, uiNeed);
    bool bBelow = uiNeed < uiLimit;
    KEP_LOGLINE_INFO("UnZip Msg Block", "bTryUnzipRet = %d, bUnzipBoom =%d uiNeedBufferSize = %u", bTry ? 1 : 0,
                     bBelow ? 1 : 0, uiNeed);
    if (!bTry || !bBelow) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "UnZip Msg Block", "Get UnZip Buffer Length from vesk fail");
        DeleteMsgBlock(pBlock);
        return false;
    }
    ACE_Message_Block* pNew = NewMsgBlock(static_cast<size_t>(uiNeed) + ZORV_HEADER_LENGTH);
    if (pNew == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "UnZip Msg Block", "create Message Block fail");
        DeleteMsgBlock(pBlock);
        return false;
    }
    char* pDst = pNew->wr_ptr();
    std::memcpy(pDst, pBase, ZORV_HEADER_LENGTH);
    pDst[kReserveOffset] = static_cast<char>(static_cast<unsigned char>(pDst[kReserveOffset]) &
                                             static_cast<unsigned char>(~ZORV_RESERVE_COMPRESSED_BIT));
    KEP_PutBE32(pDst + kPacketLengthOffset, uiNeed + ZORV_HEADER_LENGTH);
    pNew->wr_ptr(ZORV_HEADER_LENGTH);
    uint32_t uiWritten = uiNeed;
    if (!VESK::CCompression::UnZip(pBase + ZORV_HEADER_LENGTH, uiBodyLength, pNew->wr_ptr(), uiWritten)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "UnZip Msg Block", "UnZip from vesk fail");
        DeleteMsgBlock(pNew);
        DeleteMsgBlock(pBlock);
        return false;
    }
    pNew->wr_ptr(uiWritten);
    DeleteMsgBlock(pBlock);
    pBlock = pNew;
    KEP_LOGLINE_DEBUG("un zip msg block end. success");
    return true;
}

int CZORVP::ProcessData(ACE_Message_Block*& pBlock) {
    const char* pMsg = pBlock->base();
    uint32_t uiLen = static_cast<uint32_t>(pBlock->length());
    uint16_t usiType = 0;
    if (!CZorvMsgBase::DecodeMsgType(pMsg, static_cast<int>(uiLen), &usiType)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "process data failed", "decode messagetype failed ");
        Reset();
        return 1;
    }
    int iElemType = GetElementType();
    KEP_LOGLINE_DEBUG("recv MSG 0x%04x from net elem(%d),link id is (%s) ", usiType, iElemType,
                      GetLinkIdText().c_str());

    if (usiType == ZORV_BP_REGISTER_REQ) {
        if (ProcessLoginReq(pMsg, uiLen) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "process data failed", "process login req failed.");
            Reset();
            return 1;
        }
    } else if (usiType == ZORV_BP_REGISTER_RSP) {
        if (m_iLoginState != LOGIN_ING) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "register rsp message is Illegal message, the login flag is not LOGIN_ING",
                              "%s", "");
            return 1;
        }
        if (ProcessLoginRsp(pMsg, uiLen) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "process data failed", "process login rsp failed.");
            Reset();
            return 1;
        }
    } else if (usiType == ZORV_KEEPALIVE_REQ || usiType == ZORV_KEEPALIVE_RSP) {
        if (m_iLoginState != LOGIN_OK) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR,
                              "register KEEPALIVE message is Illegal message, the login flag is not LOGIN_OK", "%s",
                              "");
            return 1;
        }
        if (usiType == ZORV_KEEPALIVE_REQ) {
            (void)ProcessHeartbeatReq(pMsg, uiLen);
        } else {
            (void)ProcessHeartbeatRsp(pMsg, uiLen);
        }
    } else {
        if (m_iLoginState != LOGIN_OK) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "zorv Illegal message, close the connection", "fail to login");
            Reset();
            return 1;
        }
        uint32_t uiTraceId = KEP_GetBE32(pMsg + kTraceOffset);
        std::string strTransNo = FieldText(pMsg + 12, ZORV_TRANSNO_LENGTH);
        char szHeader[ZORV_HEADER_LENGTH];
        std::memcpy(szHeader, pMsg, ZORV_HEADER_LENGTH);
        bool bRequest = usiType < kRspOffset;
        if (usiType >= kInternalNoticeFirst && usiType <= kInternalNoticeLast) {
            SendErrorRsp(szHeader, KEP_NOT_SUPPORT_MSG);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "process data fail", "internal notice from a link refused,usiMsgType=%d",
                              usiType);
            return 1;
        }
        if (bRequest && !m_bAuthFlag && !IsInAuthMsgList(usiType)) {
            SendErrorRsp(szHeader, KEP_LINK_NOT_AUTH);
            KEP_LOGLINE_ERROR(KEP_LINK_NOT_AUTH, "zorv Illegal message, close the connection", "link not auth.");
            Reset();
            return KEP_LINK_NOT_AUTH;
        }
        int iRet = DispatchInbound(iElemType, GetLinkIdText(), usiType, strTransNo, pBlock, uiTraceId);
        if (iRet != 0) {
            if (bRequest && iRet == KEP_BP_THREAD_BUSY) {
                SendErrorRsp(szHeader, KEP_BP_THREAD_BUSY);
            } else if (bRequest && iRet == KEP_BP_NOT_SUPPORT) {
                SendErrorRsp(szHeader, KEP_NOT_SUPPORT_MSG);
            }
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "process data fail", "dispatcher msg to service fail,ret=%d,usiMsgType=%d",
                              iRet, usiType);
            return 1;
        }
    }
    m_tLastRecv = Now();
    return 0;
}

// ---------------------------------------------------------------- sending

int CZORVP::HandleCmd(CCmd* pCmd) {
    if (m_iLoginState != LOGIN_OK) {
        KEP_LOGLINE_INFO("zorv Connections are not logged in, discard the message ", "loginflag=fail");
        return 1;
    }
    if (pCmd == nullptr || pCmd->GetMsgBlock() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Empty_MSG,Maybe OutOf Memory!", "message=null");
        return 1;
    }
    ACE_Message_Block* pBlock = pCmd->GetMsgBlock();
    size_t uiLength = pBlock->length();
    if (uiLength > kHugeMessage) {
        KEP_LOGLINE_INFO("send huge MSG", "0x%04x to net elem(%d)length=%lu, link id is %s", pCmd->GetReqID(),
                         GetElementType(), static_cast<unsigned long>(uiLength), GetLinkIdText().c_str());
    } else {
        KEP_LOGLINE_DEBUG("send MSG 0x%04x to net elem(%d), length=%lu, link id is (%s).", pCmd->GetReqID(),
                          GetElementType(), static_cast<unsigned long>(uiLength), GetLinkIdText().c_str());
    }
    if (uiLength < ZORV_HEADER_LENGTH || uiLength > 0xFFFFFFFFU) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Send request fail", "error code:%d", 1);
        return 1;
    }
    KEP_PutBE32(pBlock->rd_ptr() + kTraceOffset, pCmd->GetTraceID());
    int iRet = SendRequest(pBlock->rd_ptr(), static_cast<uint32_t>(uiLength), pCmd->Compress(), false);
    if (iRet != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Send request fail", "error code:%d", iRet);
    }
    return iRet;
}

int CZORVP::SendRequest(const char* pMsg, uint32_t uiLen, bool bCompress, bool bUrgent) {
    if (pMsg == nullptr || uiLen < ZORV_HEADER_LENGTH || m_pILink == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Send request fail", "parameter invalid");
        return 1;
    }
    uint32_t uiBodyLength = uiLen - ZORV_HEADER_LENGTH;
    uint32_t uiZipLength = 0;
    if (bCompress) {
        if (!VESK::CCompression::GetZipBufferLength(pMsg + ZORV_HEADER_LENGTH, uiBodyLength, uiZipLength,
                                                    VESK::CCompression::DEFAULT_LEVEL) ||
            uiZipLength > 0xFFFFFFFFU - ZORV_HEADER_LENGTH) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get Zip Buffer Length fail", "%s", "");
            return 1;
        }
    }
    if (!bCompress) {
        // The body goes to the link as it is; only the header is copied (bit 0 cleared).
        char szHeader[ZORV_HEADER_LENGTH];
        std::memcpy(szHeader, pMsg, ZORV_HEADER_LENGTH);
        szHeader[kReserveOffset] = static_cast<char>(static_cast<unsigned char>(szHeader[kReserveOffset]) &
                                                     static_cast<unsigned char>(~ZORV_RESERVE_COMPRESSED_BIT));
        (void)m_pILink->SendParts(szHeader, ZORV_HEADER_LENGTH, pMsg + ZORV_HEADER_LENGTH, uiBodyLength, bUrgent);
        return 0;
    }
    uint32_t uiSendLength = ZORV_HEADER_LENGTH + uiZipLength;
    char* pSend = new (std::nothrow) char[uiSendLength];
    if (pSend == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "new buffer fail", "dst data buffer is null,packet length:%d",
                          static_cast<int>(uiSendLength));
        return 1;
    }
    zorvmem::AddGeneral();
    std::memcpy(pSend, pMsg, ZORV_HEADER_LENGTH);
    uint32_t uiWritten = uiZipLength;
    if (!VESK::CCompression::Zip(pMsg + ZORV_HEADER_LENGTH, uiBodyLength, pSend + ZORV_HEADER_LENGTH, uiWritten,
                                 VESK::CCompression::DEFAULT_LEVEL) ||
        uiWritten != uiZipLength) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "zip file fail", "%s", "");
        delete[] pSend;
        zorvmem::SubGeneral();
        return 1;
    }
    KEP_PutBE32(pSend + kPacketLengthOffset, uiSendLength);
    pSend[kReserveOffset] =
        static_cast<char>(static_cast<unsigned char>(pSend[kReserveOffset]) | ZORV_RESERVE_COMPRESSED_BIT);
    (void)m_pILink->Send(pSend, uiSendLength, bUrgent);
    delete[] pSend;
    zorvmem::SubGeneral();
    return 0;
}

void CZORVP::SendErrorRsp(const char* pszHeader, uint32_t uiCode) {
    if (pszHeader == nullptr) {
        return;
    }
    char szRsp[ZORV_HEADER_LENGTH];
    std::memcpy(szRsp, pszHeader, ZORV_HEADER_LENGTH);
    uint16_t usiType = 0;
    std::memcpy(&usiType, szRsp + kTypeOffset, sizeof(usiType));
    usiType = ntohs(usiType);
    KEP_LOGLINE_DEBUG("Send System Busy Msg,msgtype[0x%04x], errortype[%d]", usiType, static_cast<int>(uiCode));
    uint16_t usiRspType = htons(static_cast<uint16_t>(usiType + kRspOffset));
    std::memcpy(szRsp + kTypeOffset, &usiRspType, sizeof(usiRspType));
    KEP_PutBE32(szRsp + kPacketLengthOffset, ZORV_HEADER_LENGTH);
    KEP_PutBE32(szRsp + kRspCodeOffset, uiCode);
    if (SendRequest(szRsp, ZORV_HEADER_LENGTH, false, false) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_THREAD_BUSY, "Send System Busy Msg fail", "send request fail,msgtype[0x%04x]",
                          usiType);
    }
}

// ---------------------------------------------------------------- register exchange

int CZORVP::Login() {
    if (SendRegistReqMsg()) {
        m_iLoginState = LOGIN_ING;
        return 0;
    }
    KEP_LOGLINE_INFO("zorv send login end", "loginmsg=fail");
    return 1;
}

// Error lines of CZORVP::EncodeAndSend's steps.
struct ZorvSendFailTexts {
    const char* pszNoBlockTitle;  // detail "BP_NEW MsgBlock failed"
    const char* pszEncodeTitle;
    const char* pszEncodeDetail;
    const char* pszSendTitle;
    const char* pszSendDetail;
};

bool CZORVP::EncodeAndSend(CZorvMsgBase& tMsg, bool bUrgent, const ZorvSendFailTexts& tTexts, const char* pszFunc) {
    ACE_Message_Block* pBlock = NewMsgBlock(0);
    if (pBlock == nullptr) {
        KEP_LogRunLine(KEP_LOG_ERR, KEP_BP_ERROR, tTexts.pszNoBlockTitle, __FILE__, __LINE__, pszFunc, "%s",
                       "BP_NEW MsgBlock failed");
        return false;
    }
    bool bOk = false;
    if (tMsg.encode(pBlock) != ZORV_CODEC_SUCCESS) {
        KEP_LogRunLine(KEP_LOG_ERR, KEP_BP_ERROR, tTexts.pszEncodeTitle, __FILE__, __LINE__, pszFunc, "%s",
                       tTexts.pszEncodeDetail);
    } else if (SendRequest(pBlock->rd_ptr(), static_cast<uint32_t>(pBlock->length()), false, bUrgent) != 0) {
        KEP_LogRunLine(KEP_LOG_ERR, KEP_BP_ERROR, tTexts.pszSendTitle, __FILE__, __LINE__, pszFunc, "%s",
                       tTexts.pszSendDetail);
    } else {
        bOk = true;
    }
    DeleteMsgBlock(pBlock);
    return bOk;
}

namespace {
const ZorvSendFailTexts kHeartbeatTexts = {"Send Heartbeat failed", "Send Heartbeat failed",
                                           "encode heartbeatReq failed", "zorv send heartbeatReq end", ""};
}

bool CZORVP::SendRegistReqMsg() {
    if (m_pILink == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point m_pILink is null.", "Make sure there is something wrong");
        return false;
    }
    const std::string strOwnId = m_pILink->GetLoginLinkID();
    KEP_LOGLINE_INFO("zorv send login start", "login is start, linkid=%s", strOwnId.c_str());
    std::string strTransNo = CMKTransID::Instance().GenerateTransID();
    CZorvRegisterMsg tReq(ZORV_BP_REGISTER_REQ, 0, strTransNo.c_str(), 0, 0);
    tReq.GetHeader().usiProtocolVersion = ZORV_PROTOCOL_VERSION_NONCE;
    tReq.GetHeader().szReserve[ZORV_RESERVE_LINK_VERSION_BYTE] = 1;
    KEP_LOGLINE_INFO("SendRegistReqMsg", "tHeader.szReserve[1] =%d", tReq.GetHeader().szReserve[1]);
    tReq.SetDeviceCode(strOwnId.c_str());
    std::string strDigest;
    CalcRegisterDigest(strDigest, strOwnId, m_strNonce.empty() ? strTransNo : m_strNonce);
    if (!strDigest.empty()) {
        tReq.SetDigest(strDigest.c_str(), static_cast<uint32_t>(strDigest.size()));
    }
    static const ZorvSendFailTexts kTexts = {"Send Regist Req failed", "encode Zorv Register Msg failed",
                                             "register message error", "zorv send login end", "login is end"};
    return EncodeAndSend(tReq, false, kTexts, __FUNCTION__);
}

int CZORVP::ProcessLoginRsp(const char* pMsg, uint32_t uiLen) {
    if (m_pILink == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point m_pILink is null.", "Make sure there is something wrong");
        return 1;
    }
    CZorvRegisterMsg tRsp;
    if (tRsp.decodeStream(pMsg, static_cast<int>(uiLen)) != ZORV_CODEC_SUCCESS) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "process zorv login resp failed", "decode register resp failed.");
        return 1;
    }
    uint32_t uiCode = tRsp.GetHeader().uiRspCode;
    if (uiCode == KEP_LINK_NOT_AUTH) {
        m_strNonce = tRsp.GetDeviceCode();
        (void)SendRegistReqMsg();
        KEP_LOGLINE_WARN("process login response", "not auth, need to login again.");
        return 0;
    }
    if (uiCode != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "zorv login to server, FAIL", "$code=%d,DeviceName=%s",
                          static_cast<int>(uiCode), m_strDeviceName.c_str());
        return 1;
    }
    m_iLoginState = LOGIN_OK;
    m_tLastHeartbeat = Now();
    KEP_LOGLINE_INFO("in client ProcessLoginRsp", "linkid=%s, registerRsp.GetHeader().szReserve[1] = %d",
                     GetLinkIdText().c_str(), tRsp.GetHeader().szReserve[1]);
    m_pILink->m_uiLinkVersion =
        static_cast<uint32_t>(static_cast<int>(static_cast<signed char>(tRsp.GetHeader().szReserve[1])));
    const std::string strPeerId = tRsp.GetDeviceCode();
    if (!UpdateLinkId(strPeerId)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "in process login resp, update to link failed", "$id=%s", strPeerId.c_str());
        return 1;
    }
    m_pILink->SetSyncDeadline(0);
    if (m_pILink->m_bSyncAnswered) {
        std::string strTransNo = FieldText(tRsp.GetHeader().szTransactionNo, ZORV_TRANSNO_LENGTH);
        (void)LinkStatusReport(LSTATE_OPEN, strTransNo.c_str());
    } else {
        (void)NotifyCreateLinkSync(true);
    }
    KEP_LOGLINE_INFO("in client, ZORV login to server success", "peer linkID=%s", strPeerId.c_str());
    return 0;
}

int CZORVP::ProcessLoginReq(const char* pMsg, uint32_t uiLen) {
    m_iLoginState = LOGIN_CHECK;
    if (m_pILink == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point m_pILink is null.", "Make sure there is something wrong");
        return 1;
    }
    CZorvRegisterMsg tReq;
    if (tReq.decodeStream(pMsg, static_cast<int>(uiLen)) != ZORV_CODEC_SUCCESS) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "zorv client login failed", "decode register request failed.");
        return 1;
    }
    const ZorvMsgHeader& tHeader = tReq.GetHeader();
    std::string strTransNo = FieldText(tHeader.szTransactionNo, ZORV_TRANSNO_LENGTH);
    if (m_pMsgHandle != nullptr &&
        !m_pMsgHandle->OnLoginServer(strTransNo, GetElementType(), GetLinkIdText(), pMsg, uiLen)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "zorv client login failed", "not pass the OnLoginServer");
        return 1;
    }
    KEP_LOGLINE_INFO("in Server ProcessLoginReq", "linkid=%s, zorvHeader.szReserve[1] = %d", GetLinkIdText().c_str(),
                     tHeader.szReserve[1]);
    m_pILink->m_uiLinkVersion = static_cast<uint32_t>(static_cast<int>(static_cast<signed char>(tHeader.szReserve[1])));

    const std::string strDeviceCode = tReq.GetDeviceCode();
    if (m_enAuthType != AUTH_NONE && tReq.GetDigestLength() > 0 && !m_strAuthKey.empty()) {
        if (m_strNonce.empty()) {
            // Every request that must authenticate goes through the nonce step, whatever its
            // version: a digest keyed with a number the client chose could be replayed.
            unsigned char aRandom[ZORV_NONCE_RANDOM_BYTES] = {0};
            // No random bytes: the link is closed rather than answered with a predictable nonce.
            if (!DrawRandom(aRandom, static_cast<int>(sizeof(aRandom)))) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "generate random chars for linkid failed.", "error code is [%d].",
                                  errno);
                OPENSSL_cleanse(aRandom, sizeof(aRandom));
                return 1;
            }
            unsigned char aText[64] = {0};
            int iTextLen = static_cast<int>(sizeof(aText));
            if (!VESK::CBase64::EncodeBinary(aRandom, static_cast<int>(sizeof(aRandom)), aText, iTextLen)) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ProcessLoginReq", "nonceTmp == NULL.");
                OPENSSL_cleanse(aRandom, sizeof(aRandom));
                return 1;
            }
            OPENSSL_cleanse(aRandom, sizeof(aRandom));
            m_strNonce.assign(reinterpret_cast<const char*>(aText), static_cast<size_t>(iTextLen));
            (void)SendRegistRespMsg(tHeader, KEP_LINK_NOT_AUTH);
            // The client's second request has the whole register time-out from here.
            m_tLastHeartbeat = Now();
            KEP_LOGLINE_WARN("in client, ZORV login to server success", "not auth, linkID=%s", GetLinkIdText().c_str());
            return 0;
        }
        if (IsClinetLocked()) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "zorv client login", "Client IP or link id is locked.");
            return 1;
        }
        const std::string strDigest(tReq.GetDigest(), tReq.GetDigestLength());
        if (CheckRegDigest(strDigest, strDeviceCode, m_strNonce)) {
            m_bAuthFlag = true;
            KEP_LOGLINE_DEBUG("zorv client login, check digest success.");
        } else {
            KEP_LOGLINE_WARN("zorv client login", "check digest fail");
        }
    }
    if (!UpdateLinkId(strDeviceCode)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "in process login req, update to link failed", "$id=%s", strDeviceCode.c_str());
        return 1;
    }
    m_iLoginState = LOGIN_OK;
    (void)SendRegistRespMsg(tHeader, 0);
    KEP_LOGLINE_INFO("in server, process zorv client login", " peer LinkId = %s.", strDeviceCode.c_str());
    (void)LinkStatusReport(LSTATE_OPEN, strTransNo.c_str());
    m_tLastHeartbeat = Now();
    return 0;
}

bool CZORVP::SendRegistRespMsg(const ZorvMsgHeader& tReqHeader, uint32_t uiCode) {
    std::string strTransNo = FieldText(tReqHeader.szTransactionNo, ZORV_TRANSNO_LENGTH);
    CZorvRegisterMsg tRsp(ZORV_BP_REGISTER_RSP, tReqHeader.uiSeqID, strTransNo.c_str(), uiCode, tReqHeader.uiTraceID);
    tRsp.GetHeader().usiProtocolVersion = tReqHeader.usiProtocolVersion;
    tRsp.GetHeader().szReserve[ZORV_RESERVE_LINK_VERSION_BYTE] = 1;
    KEP_LOGLINE_INFO("SendRegistRespMsg", "tHeader.szReserve[1] =%d", tRsp.GetHeader().szReserve[1]);
    if (uiCode == KEP_LINK_NOT_AUTH) {
        tRsp.SetDeviceCode(m_strNonce.c_str());
    } else if (m_pILink != nullptr && m_pILink->m_pElement != nullptr) {
        tRsp.SetDeviceCode(m_pILink->m_pElement->GetLocalLinkId().c_str());
    }
    static const ZorvSendFailTexts kTexts = {"Send RegistResp failed", "encode CZorvRegisterMsg failed",
                                             "message error", "zorv send login rsp end", "rsp is end"};
    return EncodeAndSend(tRsp, false, kTexts, __FUNCTION__);
}

void CZORVP::CalcRegisterDigest(std::string& strDigest, const std::string& strLinkId, const std::string& strKeyText) {
    strDigest.clear();
    if (m_pILink == nullptr || m_strAuthKey.empty()) {
        return;
    }
    KEP_LOGLINE_DEBUG("calc register digest, linkId[%s], trasID[%s].", strLinkId.c_str(), strKeyText.c_str());
    unsigned char* pszKey = new (std::nothrow) unsigned char[kDecryptedKeySize];
    if (pszKey == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point pszDecryptedKey is null.", "Make sure there is something wrong");
        return;
    }
    std::memset(pszKey, 0, kDecryptedKeySize);
    if (!DecryptAuthKey(pszKey)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "CalcRegisterDigest", "KEP_QELT_DecryptKey fail");
        OPENSSL_cleanse(pszKey, kDecryptedKeySize);
        delete[] pszKey;
        return;
    }
    pszKey[kDecryptedKeySize - 1] = 0;
    std::string strText = strLinkId;
    strText += ":";
    strText.append(reinterpret_cast<const char*>(pszKey),
                   strnlen(reinterpret_cast<const char*>(pszKey), kDecryptedKeySize - 1));
    OPENSSL_cleanse(pszKey, kDecryptedKeySize);
    delete[] pszKey;

    char szHex[kDigestHexSize] = {0};
    int iRet = KEP_Security_HMAC_SHA256_Hex(strText.data(), static_cast<int>(strText.size()), strKeyText.data(),
                                            static_cast<int>(strKeyText.size()), szHex);
    OPENSSL_cleanse(&strText[0], strText.size());
    if (iRet == 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "calc register digest", "GetHMACSHA256Hex failed, hmace len is zero");
        return;
    }
    strDigest.assign(szHex, strnlen(szHex, kDigestHexSize - 1));
}

bool CZORVP::CheckRegDigest(const std::string& strDigest, const std::string& strLinkId, const std::string& strKeyText) {
    if (m_pILink == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point m_pILink is null.", "Make sure there is something wrong");
        return false;
    }
    std::string strExpected;
    CalcRegisterDigest(strExpected, strLinkId, strKeyText);
    bool bMatch = !strExpected.empty() && strExpected.size() == strDigest.size() &&
                  CRYPTO_memcmp(strExpected.data(), strDigest.data(), strDigest.size()) == 0;
    if (bMatch) {
        ClearMap();
        return true;
    }
    CheckAndLockLoginClient();
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ZORVP check register", "the digest is wrong, linkId[%s], transNo[%s]",
                      strLinkId.c_str(), strKeyText.c_str());
    return false;
}

void CZORVP::CheckAndLockLoginClient() {
    uint32_t uiIp = GetPeerIPv4();
    KEP_LOGLINE_DEBUG("CheckAndLockLoginClient client ip is [%s]", MaskedIp(uiIp).c_str());
    CLoginFailureTable::Instance().Count(uiIp, Now());
}

bool CZORVP::IsClinetLocked() {
    uint32_t uiIp = GetPeerIPv4();
    KEP_LOGLINE_DEBUG("ZORV login , check client lock state, IP is [%s]", MaskedIp(uiIp).c_str());
    return CLoginFailureTable::Instance().IsLocked(uiIp, Now());
}

void CZORVP::ClearMap() { CLoginFailureTable::Instance().Remove(GetPeerIPv4()); }

// ---------------------------------------------------------------- keep-alive and link checks

int CZORVP::SendHeartbeat() {
    CZorvMsgBase tReq(ZORV_KEEPALIVE_REQ, 0, "", 0, 0);
    if (!EncodeAndSend(tReq, true, kHeartbeatTexts, __FUNCTION__)) {
        return 1;
    }
    m_tLastHeartbeat = Now();
    KEP_LOGLINE_DEBUG("zorv send heartbeat! link is %s on", GetLinkIdText().c_str());
    return 0;
}

int CZORVP::ProcessHeartbeatReq(const char* /*pMsg*/, uint32_t /*uiLen*/) {
    m_tLastRecv = Now();
    CZorvMsgBase tRsp(ZORV_KEEPALIVE_RSP, 0, "", 0, 0);
    if (!EncodeAndSend(tRsp, true, kHeartbeatTexts, __FUNCTION__)) {
        return 1;
    }
    KEP_LOGLINE_DEBUG("send Heartbeat Rsp 0x9002, linkid=%s", GetLinkIdText().c_str());
    return 0;
}

int CZORVP::ProcessHeartbeatRsp(const char* /*pMsg*/, uint32_t /*uiLen*/) {
    KEP_LOGLINE_DEBUG("recv Heartbeat rsp 0x9002, linkid=%s", GetLinkIdText().c_str());
    m_tLastRecv = Now();
    return 0;
}

int CZORVP::Routing() {
    int64_t tNow = Now();
    bool bClient = IsClientLink();
    if (m_tLastHeartbeat > tNow || m_tLastRecv > tNow) {
        KEP_LOGLINE_WARN("zorv system time modified", "linkid=%s, last heartbeatStamp=%ld, last recv=%ld, now=%ld",
                         GetLinkIdText().c_str(), static_cast<long>(m_tLastHeartbeat), static_cast<long>(m_tLastRecv),
                         static_cast<long>(tNow));
        if (bClient && m_iLoginState == LOGIN_OK) {
            (void)SendHeartbeat();
        }
        m_tLastHeartbeat = tNow;
        m_tLastRecv = tNow;
        return 0;
    }
    bool bRegistering = m_iLoginState == LOGIN_ING ||
                        (m_bLinkOpen && !bClient && (m_iLoginState == LOGIN_NONE || m_iLoginState == LOGIN_CHECK));
    if (bRegistering) {
        if (tNow - m_tLastHeartbeat > static_cast<int64_t>(m_uiTimeout)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "zorv login recv Timeout close connnect", "$devicename=%s",
                              m_strDeviceName.c_str());
            CloseLink();
        }
        return 0;
    }
    if (m_iLoginState != LOGIN_OK) {
        return 0;
    }
    if (bClient && tNow - m_tLastHeartbeat >= static_cast<int64_t>(m_uiHeartbeatInterval)) {
        (void)SendHeartbeat();
        m_tLastHeartbeat = tNow;
    }
    if (tNow - m_tLastRecv > 4 * static_cast<int64_t>(m_uiHeartbeatInterval)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "zorv Hartbeat Timeout close connnect", "linkid=%s, last heartbeat time=%d",
                          GetLinkIdText().c_str(), static_cast<int>(m_tLastRecv));
        CloseLink();
        return 0;
    }
    if (!m_bAuthFlag && tNow - m_tOpenTime > ZORV_AUTH_TIME_LIMIT) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "zorv link auth timeout close connnect",
                          "linkid=%s, current time[%d], link open time[%d].", GetLinkIdText().c_str(),
                          static_cast<int>(tNow), static_cast<int>(m_tOpenTime));
        CloseLink();
    }
    return 0;
}

}  // namespace BP
