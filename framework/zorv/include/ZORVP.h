// zorv protocol object of a link: framing, compression, sending, refusal answers,
// the register exchange, keep-alive and the link checks.
#pragma once

#include <cstdint>
#include <string>

#include "IProtocol.h"
#include "zorv_msg_header.h"

class ACE_Message_Block;

namespace BP {

class CCmd;
struct ZorvSendFailTexts;

// Log-on state of a zorv link.
enum enZorvLoginState {
    LOGIN_INIT = 0,   // made, never opened
    LOGIN_NONE = 1,   // open and waiting, or closed
    LOGIN_ING = 2,    // client: register request sent
    LOGIN_CHECK = 3,  // server: register request under examination, or answered with a nonce
    LOGIN_OK = 4      // logged on
};

// Limits of the protocol.
const uint32_t ZORV_MAX_PACKET_LENGTH = 104857599;    // whole message
const uint32_t ZORV_MAX_INFLATED_LENGTH = 104857600;  // inflated body must stay below
const uint32_t ZORV_DEFAULT_BUFFER_SIZE = 1048576;
const uint32_t ZORV_DEFAULT_MAX_BODY_SIZE = 16777216;  // body bytes taken after log-on
const uint32_t ZORV_DEFAULT_HEARTBEAT = 10;
const uint32_t ZORV_DEFAULT_TIMEOUT = 3600;
const uint32_t ZORV_HEARTBEAT_WHEN_ZERO = 10;  // net.xml: 0 means 10
const uint32_t ZORV_TIMEOUT_WHEN_ZERO = 30;    // net.xml: 0 means 30
const int64_t ZORV_AUTH_TIME_LIMIT = 60;       // seconds an unauthenticated link may stay
const int ZORV_LOCK_FAILURES = 10;             // digest failures that lock an address
const int64_t ZORV_LOCK_SECONDS = 300;
const uint32_t ZORV_NONCE_RANDOM_BYTES = 16;
const uint32_t ZORV_LINK_STATUS_NOTICE = 0x8001;
const uint32_t ZORV_LINK_STATUS_REPORT_SIZE = 134;  // record bytes with an empty device name
const uint32_t ZORV_LINK_CREATE_INFO_SIZE = 142;

class CZORVP : public IProtocol {
public:
    CZORVP();
    ~CZORVP() override;

    // IProtocol.
    int HandleCmd(CCmd* pCmd) override;
    int Routing() override;
    int NotifyOpen() override;
    int NotifyClose() override;
    int NotifyTimeout() override;
    int NotifyRecv() override;
    int LinkStatusReport(int iStatus, const char* pszTransNo) override;

    // Answers the synchronous creation of this link; true when the answer was dispatched.
    bool NotifyCreateLinkSync(bool bKeepLinkId);
    // Sends a whole message (header and body); 0 or 1.
    int SendRequest(const char* pMsg, uint32_t uiLen, bool bCompress, bool bUrgent);
    // Answers a request (its 116 header bytes as received) with a header-only response.
    void SendErrorRsp(const char* pszHeader, uint32_t uiCode);
    // Renames the link; false when the element refuses the new id.
    bool UpdateLinkId(const std::string& strNewId);

    // Register exchange.
    int Login();
    bool SendRegistReqMsg();
    int ProcessLoginRsp(const char* pMsg, uint32_t uiLen);
    int ProcessLoginReq(const char* pMsg, uint32_t uiLen);
    // tReqHeader in host order.
    bool SendRegistRespMsg(const ZorvMsgHeader& tReqHeader, uint32_t uiCode);
    void CalcRegisterDigest(std::string& strDigest, const std::string& strLinkId, const std::string& strKeyText);
    bool CheckRegDigest(const std::string& strDigest, const std::string& strLinkId, const std::string& strKeyText);

    // Address failure table of the process, for this link's peer address.
    void CheckAndLockLoginClient();
    bool IsClinetLocked();
    void ClearMap();

    // Keep-alive.
    int SendHeartbeat();
    int ProcessHeartbeatReq(const char* pMsg, uint32_t uiLen);
    int ProcessHeartbeatRsp(const char* pMsg, uint32_t uiLen);

    // Settings copied from the link factory (0 for heartbeat and time-out mean 10 and 30;
    // a buffer that cannot hold a header gets the default size).
    void SetHeartbeatInterval(uint32_t uiSeconds);
    void SetTimeout(uint32_t uiSeconds);
    void SetBufferSize(uint32_t uiBytes);
    // Largest body (bytes behind the header, inflated size too) taken after log-on;
    // a larger message is skipped without being stored. 0 gives the default.
    void SetMaxBodySize(uint32_t uiBytes);
    uint32_t GetMaxBodySize() const { return m_uiMaxBodySize; }
    uint32_t GetHeartbeatInterval() const { return m_uiHeartbeatInterval; }
    uint32_t GetTimeout() const { return m_uiTimeout; }
    uint32_t GetBufferSize() const { return m_uiBufferSize; }

    int GetLoginState() const { return m_iLoginState; }
    bool IsLinkOpen() const { return m_bLinkOpen; }
    const std::string& GetNonce() const { return m_strNonce; }
    uint32_t GetDataLength() const { return m_uiDataLength; }
    uint32_t GetDataStart() const { return m_uiDataStart; }
    bool HasPendingMsgBlock() const { return m_pMsgBlock != nullptr; }
    // Bytes of a refused message still to be skipped.
    uint32_t GetSkipBytes() const { return m_uiSkipBytes; }
    int64_t GetLastHeartbeatStamp() const { return m_tLastHeartbeat; }
    int64_t GetLastRecvTime() const { return m_tLastRecv; }

    // Forgets every address of the process's failure table.
    static void ClearFailureTable();

protected:
    // Outside services, replaceable in tests.
    virtual int64_t Now() const;
    virtual int DispatchInbound(int iElemType, const std::string& strLinkId, uint16_t usiMsgType,
                                const std::string& strTransNo, ACE_Message_Block*& pBlock, uint32_t uiTraceId);
    virtual int DispatchCmd(CCmd*& pCmd);
    // Decrypts the auth key into a 33-byte zero-filled buffer.
    virtual bool DecryptAuthKey(unsigned char* pszOut);
    virtual bool DrawRandom(unsigned char* pOut, int iLen);

private:
    int ProcessRecvData();
    // Checks a header before its body is collected; 0 to collect, else the framing result.
    // bSkip: the message is too large to keep and is skipped.
    int CheckIncomingHeader(const char* pszHeader, uint32_t uiPacketLength, bool& bStop, bool& bSkip);
    // Inflates a compressed message in place of the block; false drops it.
    bool UnZipMsgBlock(ACE_Message_Block*& pBlock);
    int ProcessData(ACE_Message_Block*& pBlock);
    int BufPosTurnToBegin();
    void Reset();
    void CloseLink();
    // After a close or a time-out: reports the link state, forgets the log-on and frees the buffers.
    void EndLink(int iStatus);
    void ReleaseMsgBlock();
    void FreeBuffer();
    bool IsClientLink() const;
    int GetElementType() const;
    std::string GetLinkIdText() const;
    uint32_t GetPeerIPv4() const;
    // Encodes the message into a new block and sends it; false after an error line
    // (under the caller's function name) when a step fails.
    bool EncodeAndSend(CZorvMsgBase& tMsg, bool bUrgent, const ZorvSendFailTexts& tTexts, const char* pszFunc);

    int m_iLoginState = LOGIN_INIT;
    bool m_bLinkOpen = false;
    char* m_pBuffer = nullptr;
    uint32_t m_uiBufferSize = ZORV_DEFAULT_BUFFER_SIZE;
    uint32_t m_uiDataLength = 0;
    uint32_t m_uiDataStart = 0;
    uint32_t m_uiHeartbeatInterval = ZORV_DEFAULT_HEARTBEAT;
    uint32_t m_uiTimeout = ZORV_DEFAULT_TIMEOUT;
    int64_t m_tLastHeartbeat = 0;
    int64_t m_tLastRecv = 0;
    ACE_Message_Block* m_pMsgBlock = nullptr;
    uint32_t m_uiMissingBytes = 0;
    uint32_t m_uiMaxBodySize = ZORV_DEFAULT_MAX_BODY_SIZE;
    uint32_t m_uiSkipBytes = 0;
    std::string m_strNonce;
    std::string m_strDeviceName;
    std::string m_strDeviceId;
};

}  // namespace BP
