// Protocol object of a link: framing, log-on and link checks over a link's byte stream.
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <string>

#include "IMsgHandle.h"
#include "NetLinkDefs.h"
#include "BPMemStat.h"

namespace BP {

class CCmd;
class ILink;

class IProtocol {
public:
    IProtocol() = default;

    // Deletes the message handler; the link is not owned.
    virtual ~IProtocol() {
        if (m_pMsgHandle != nullptr) {
            delete m_pMsgHandle;
            m_pMsgHandle = nullptr;
            OnMsgHandleDeleted();
        }
        m_lstAuthMessage.clear();
    }

    // Sends the message of one send command; the command stays with the caller.
    virtual int HandleCmd(CCmd* pCmd) = 0;
    // Per-pass work of the protocol (log-on, keep-alive and time checks).
    virtual int Routing() = 0;
    virtual int NotifyOpen() = 0;
    virtual int NotifyClose() = 0;
    virtual int NotifyTimeout() = 0;
    // Bytes are waiting on the link: 0 when processed, 1 on failure.
    virtual int NotifyRecv() = 0;
    // Reports the link state (enLinkState) to the main control.
    virtual int LinkStatusReport(int iStatus, const char* pszTransNo) = 0;

    // True when the message type is in the auth message list.
    bool IsInAuthMsgList(uint32_t uiMsgType) const {
        return std::find(m_lstAuthMessage.begin(), m_lstAuthMessage.end(), uiMsgType) != m_lstAuthMessage.end();
    }

    void SetLink(ILink* pLink) { m_pILink = pLink; }
    ILink* GetLink() const { return m_pILink; }
    // Takes ownership of the handler (a handler held before is deleted).
    void SetMsgHandle(IMsgHandle* pHandle) {
        if (m_pMsgHandle != nullptr && m_pMsgHandle != pHandle) {
            delete m_pMsgHandle;
            OnMsgHandleDeleted();
        }
        m_pMsgHandle = pHandle;
    }
    IMsgHandle* GetMsgHandle() const { return m_pMsgHandle; }

    void SetAuthFlag(bool bAuthed) { m_bAuthFlag = bAuthed; }
    bool GetAuthFlag() const { return m_bAuthFlag; }
    void SetOpenTime(int64_t tOpen) { m_tOpenTime = tOpen; }
    int64_t GetOpenTime() const { return m_tOpenTime; }
    void SetAuthType(ProtocolAuthType enType) { m_enAuthType = enType; }
    ProtocolAuthType GetAuthType() const { return m_enAuthType; }
    void SetAuthKey(const std::string& strKey) { m_strAuthKey = strKey; }
    const std::string& GetAuthKey() const { return m_strAuthKey; }
    void SetAuthKeyIv(const std::string& strIv) { m_strAuthKeyIv = strIv; }
    const std::string& GetAuthKeyIv() const { return m_strAuthKeyIv; }
    void SetAuthMessageList(const std::list<uint32_t>& lst) { m_lstAuthMessage = lst; }
    const std::list<uint32_t>& GetAuthMessageList() const { return m_lstAuthMessage; }
    void AddAuthMessage(uint32_t uiMsgType) { m_lstAuthMessage.push_back(uiMsgType); }

    IProtocol(const IProtocol&) = delete;
    IProtocol& operator=(const IProtocol&) = delete;

public:
    // Set by the link creater; the link owns this object.
    ILink* m_pILink = nullptr;
    // Owned: deleted with this object.
    IMsgHandle* m_pMsgHandle = nullptr;
    // The link is authenticated.
    bool m_bAuthFlag = true;
    // When the link opened (seconds), for the authentication time limit.
    int64_t m_tOpenTime = 0;
    ProtocolAuthType m_enAuthType = AUTH_NONE;
    // Shared link key as configured (still encrypted).
    std::string m_strAuthKey;
    std::string m_strAuthKeyIv;
    // Requests that pass on a link that is not authenticated.
    std::list<uint32_t> m_lstAuthMessage;

private:
    // One handler off the general allocation counter.
    static void OnMsgHandleDeleted() { BP_MemDec(BP_MEM_ID_MAX); }
};

}  // namespace BP
