// Local media ports of the gateway's stream forwarding. CVuzPortMgr keeps a
// UDP pool ("VUZ_MEDIA_SEND_UDP") and a TCP pool ("VUZ_MEDIA_SEND_TCP"),
// leases ten ports at a time from the gateway main service when a pool is
// empty, tests each port by a bind before handing it out, and reports the
// ports in use (dropping the free ones) every 30 s and when the main-service
// link opens.
//
// Threads: device reactor threads (stream set-up and tear-down) and the
// gateway service thread (reports). m_portElementMapMutex guards the pool
// table and is taken before a pool's own m_Mutex; it is not held while a
// lease request waits for the main service, so other reactors' port requests
// and releases go on meanwhile.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include <ace/Recursive_Thread_Mutex.h>

#include "ZorvMsgType.h"  // ZORV_PLUGIN_SEND/APPLY_PORTLIST_DATA_REQ: the lease exchange with the main service

// Pool keys and protocol names.
#define VUZ_MEDIA_SEND_TCP "VUZ_MEDIA_SEND_TCP"
#define VUZ_MEDIA_SEND_UDP "VUZ_MEDIA_SEND_UDP"

// A port range of the configuration form.
struct RangePort {
    uint32_t uMaxPort;
    uint32_t uMinPort;
};

// One pool: free ports handed out from the front, used ports in the order
// handed out.
class CPortElement {
public:
    CPortElement() {}
    virtual ~CPortElement() {}
    virtual bool IsPortCfgLegal(uint32_t maxPort, uint32_t minPort) = 0;
    virtual bool IsReleasedPortLegal(uint32_t& port) = 0;
    // Turns the accepted ranges into free ports.
    virtual void StortPortInfo() = 0;

    void Init();
    // Moves the front free port to the used list; false (port 0) when none is free.
    bool AssignPort(uint32_t& port);
    // Appends the port to the free list and drops its first use; port set to 0.
    bool FreePort(uint32_t& port);
    // Free list := sorted union of the free list (emptied first when
    // isNeedInit) and ports.
    bool UpdatePort(std::list<uint32_t> ports, bool isNeedInit);
    // Empties the free list and returns a copy of the used list.
    std::list<uint32_t> GetUsedPortlist();
    bool PortIsEmpty();
    size_t getPortListSize() const;
    // The caller receives the free ports; the pool keeps none.
    bool RecyclePort(std::list<uint32_t>& ports);
    static void DeleteValue(std::list<uint32_t>& ports, uint32_t value);
    // Appends the legal ranges of "min-max,min-max,..."; true when one was accepted.
    bool ParsePortRange(const std::string& text);

protected:
    std::list<uint32_t> m_portlist;      // guarded by m_Mutex
    std::list<uint32_t> m_usedPortlist;  // guarded by m_Mutex
    mutable ACE_Recursive_Thread_Mutex m_Mutex;
    std::vector<RangePort> m_vecRangePort;
};

// UDP pool: even offsets from a range's minimum, leaving each RTCP port free.
class CUDPPortElement : public CPortElement {
public:
    bool IsPortCfgLegal(uint32_t maxPort, uint32_t minPort) override;
    bool IsReleasedPortLegal(uint32_t& port) override;
    void StortPortInfo() override;
};

class CTCPPortElement : public CPortElement {
public:
    bool IsPortCfgLegal(uint32_t maxPort, uint32_t minPort) override;
    bool IsReleasedPortLegal(uint32_t& port) override;
    void StortPortInfo() override;
};

// The gateway main service as the port manager sees it.
class IPortLeasePeer {
public:
    virtual ~IPortLeasePeer() {}
    // Sends the JSON body as a request of the message type and waits up to
    // timeoutSec (plus the framework's second) for the answer: 0 with the
    // answer's body (the text after its header), 1 when there is no link or
    // no answer (logged).
    virtual int Exchange(uint32_t msgType, const std::string& body, uint32_t timeoutSec, std::string& answerBody) = 0;
};

class CVuzPortMgr {
public:
    // peer: the lease peer; null means the gateway main service over the
    // connection manager. Not owned.
    explicit CVuzPortMgr(IPortLeasePeer* peer = nullptr);
    virtual ~CVuzPortMgr();
    static CVuzPortMgr& Instance();

    // Builds the two empty pools; true (also when already done).
    bool Init();
    void UnInit();
    // One tested port of the pool key; protocol "UDP" or "TCP" selects the
    // test socket and the lease type. False with port 0 when there is no pool
    // or no usable port.
    bool MakePort(const std::string& key, uint32_t& port, const std::string& protocol);
    // Gives the port back to the pool key; port set to 0. False without the pool.
    bool FreePort(const std::string& key, uint32_t& port);
    // Leases count ports: 0 and the ports, or 1.
    int ApplyPortList(uint32_t count, const std::string& protocol, std::list<uint32_t>& ports);
    // Reports the ports in use and drops the free ones; 0 or 1.
    int SendUsedPortlist();
    void ClearPortElement();
    // Free ports left in a pool; 0 without the pool.
    size_t FreePortCount(const std::string& key);

private:
    CVuzPortMgr(const CVuzPortMgr&) = delete;
    CVuzPortMgr& operator=(const CVuzPortMgr&) = delete;
    CPortElement* FindElement(const std::string& key);
    static int TestBind(uint32_t port, const std::string& protocol);

    static CVuzPortMgr m_Instance;
    std::map<std::string, CPortElement*> m_portElementMap;  // owns the pools; guarded by m_portElementMapMutex
    ACE_Recursive_Thread_Mutex m_portElementMapMutex;
    bool m_bIsInited;  // guarded by m_portElementMapMutex
    IPortLeasePeer* m_pLeasePeer;
};

inline CVuzPortMgr* VuzPortMgr() { return &CVuzPortMgr::Instance(); }
