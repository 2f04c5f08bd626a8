// Base of every network element (TCP server, TCP client, UDP endpoint): owns
// its links in two tables, makes links through its link creater, registers
// their sockets for readiness polling and routes them once per pass.
#pragma once

#include "NetHandleSet.h"
#include "NetLinkDefs.h"

#include <ace/INET_Addr.h>
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Time_Value.h>

#include <cstdint>
#include <map>
#include <string>

namespace BP {

class CCmd;
class ILink;
class ILinkCreater;
class CNetElementMgr;

class INetElement {
public:
    INetElement();
    virtual ~INetElement();

    INetElement(const INetElement&) = delete;
    INetElement& operator=(const INetElement&) = delete;

    // Element commands (send, create, destroy, authenticate); 1 when refused.
    virtual int HandleCmd(CCmd* cmd);
    // One pass over the element's listener and links; the work done.
    virtual uint32_t Routing() = 0;
    virtual bool Startup();
    // Closes every open link.
    virtual void Setdown();
    virtual bool IsClient() = 0;
    // Remembers the pass's three sets and adds the handles of the links.
    virtual void RegisterHandle(CNetHandleSet& readSet, CNetHandleSet& writeSet, CNetHandleSet& expSet) = 0;

    void SetType(int type) { m_iType = type; }
    int GetType() const { return m_iType; }
    void SetLocalAddr(const ACE_INET_Addr& addr);
    const ACE_INET_Addr& GetLocalAddr() const { return m_localAddr; }
    void SetPeerAddr(const ACE_INET_Addr& addr);
    const ACE_INET_Addr& GetPeerAddr() const { return m_peerAddr; }
    void SetLocalLinkId(const std::string& id) { m_strLocalLinkId = id; }
    const std::string& GetLocalLinkId() const { return m_strLocalLinkId; }
    void SetKeepAlive(bool on) { m_bKeepAlive = on; }
    bool GetKeepAlive() const { return m_bKeepAlive; }
    // The element owns the creater from then on (an earlier one is not deleted).
    void SetLinkCreater(ILinkCreater* creater) { m_pLinkCreater = creater; }
    ILinkCreater* GetLinkCreater() const { return m_pLinkCreater; }
    void SetElementManger(CNetElementMgr* mgr) { m_pElementMgr = mgr; }
    CNetElementMgr* GetElementManger() const { return m_pElementMgr; }
    int GetEpollFD() const;

    // Settings of the link creater, with fallbacks when there is none.
    uint32_t GetReconnectInterval() const;
    bool GetSecuritySocket() const;
    uint32_t GetMultiThread() const;
    const std::string& GetPriPemFileKey() const;

    // Table operations (under the element's recursive lock).
    bool AddLink(const std::string& linkId, ILink* link);
    bool AddLinkByTransId(const std::string& transId, ILink* link);
    ILink* GetLink(const std::string& linkId);
    ILink* GetLinkByPeerAddr(const ACE_INET_Addr* addr);
    ILink* GetLinkByTransID(const std::string& transId);
    ILink* RmvLink(const std::string& linkId);
    ILink* RmvLinkByTransId(const std::string& transId);
    int UpdateLink(const std::string& oldLinkId, const std::string& newLinkId);
    void SetLinkAuthed(const std::string& linkId);

    size_t GetLinkCount();
    size_t GetTransLinkCount();

    // Whether a link holds input already taken from its socket (decrypted TLS
    // bytes), which the handles do not show.
    virtual bool HasBufferedInput();

    // Readiness of a handle in the current pass; false before the first registration.
    bool PollReadEvent(ACE_HANDLE handle) const;
    bool PollWriteEvent(ACE_HANDLE handle) const;
    bool PollExpEvent(ACE_HANDLE handle) const;

protected:
    ILink* CreateLink();

    void RegisterLinkIdHandle();
    void RegisterTransLinkIdHandle();

    uint32_t DoLinksRouting();
    uint32_t DoLinkIdRouting();
    uint32_t DoTransLinkIdRouting();

    int HandleSendCmd(CCmd* cmd);
    int HandleCreateLinkCmd(CCmd* cmd);
    int HandleCreateClientLinkCmd(CCmd* cmd);
    int HandleCreateLinkSyncCmd(CCmd* cmd);
    int HandleDestroyLinkCmd(const CCmd* cmd);
    int HandleDestroyLinkSyncCmd(CCmd* cmd);
    int HandleSetLinkAuthedCmd(CCmd* cmd);

    // Shared body of the two asynchronous create commands.
    int HandleCreateAsync(CCmd* cmd, bool reuseByPeer);

    std::map<std::string, ILink*> m_mapLink;
    std::map<std::string, ILink*> m_mapTransLink;
    ACE_Time_Value m_timeValue;
    ACE_INET_Addr m_localAddr;
    ACE_INET_Addr m_peerAddr;
    ACE_Recursive_Thread_Mutex m_mutex;
    CNetHandleSet* m_pReadSet;
    CNetHandleSet* m_pWriteSet;
    CNetHandleSet* m_pExpSet;
    CNetElementMgr* m_pElementMgr;
    ILinkCreater* m_pLinkCreater;
    int m_iType;
    bool m_bKeepAlive;
    std::string m_strLocalLinkId;
};

}  // namespace BP
