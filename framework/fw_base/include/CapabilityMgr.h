// Capability table (which service in which thread handles a message type) and
// the command map (configured name of each command id).
#pragma once

#include <ace/OS_NS_Thread.h>
#include <ace/Recursive_Thread_Mutex.h>

#include <list>
#include <map>
#include <string>
#include <vector>

namespace BP {

struct stCapabilityInfo {
    unsigned uiReqID = 0;
    unsigned uiServiceID = 0;
    std::string strText;
    ACE_thread_t threadID = 0;
    int iModuleType = 0;
};

class CCapabilityMgr {
public:
    static constexpr unsigned MAX_TYPE_NUM = 5120;
    static constexpr unsigned MAX_REG_PER_TYPE = 5120;

    static CCapabilityMgr& instance();
    CCapabilityMgr* operator->() { return this; }
    virtual ~CCapabilityMgr();

    // Appends a registration; 1 when a limit is reached.
    int RegCapability(unsigned reqId, unsigned serviceId, unsigned long threadId, int moduleType);
    // The registration of the least-loaded thread (earliest on a tie); 1 when
    // none can be chosen.
    int GetCapabiltybyLoad(unsigned reqId, stCapabilityInfo& info);
    // The same choice, except that a type with one registration gives it at
    // once (unchecked := true) without asking the thread manager: the caller
    // then treats a missing thread as GetCapabiltybyLoad would
    // (LogUncheckedThreadMissing). 0 or 1 as GetCapabiltybyLoad.
    int ChooseByLoad(unsigned reqId, stCapabilityInfo& info, bool& unchecked);
    // The lines GetCapabiltybyLoad writes when the only registration's thread
    // is not in the thread manager.
    static void LogUncheckedThreadMissing(unsigned reqId, unsigned long threadId);
    // Appends every registration of the type in registration order.
    int GetCapabilityAll(unsigned reqId, std::vector<stCapabilityInfo>& all);
    int GetModuleType(unsigned reqId, int& moduleType);
    void close();

private:
    typedef std::list<stCapabilityInfo*> CapabilityList;
    typedef std::map<unsigned, CapabilityList*> CapabilityMap;

    CCapabilityMgr() = default;
    CCapabilityMgr(const CCapabilityMgr&) = delete;
    CCapabilityMgr& operator=(const CCapabilityMgr&) = delete;
    CapabilityList* GetCapability(unsigned reqId);

    CapabilityMap m_mapCapability;
    ACE_Recursive_Thread_Mutex m_mutex;
};

class CmdMapMgr {
public:
    static CmdMapMgr& Instance();
    CmdMapMgr* operator->() { return this; }
    virtual ~CmdMapMgr() = default;

    // Files the name when the id is new; always 0.
    int RegCommand(unsigned id, const std::string& name);
    int getCommandStr(unsigned id, std::string& name);
    // The smallest id with that name.
    int getCommandID(const std::string& name, unsigned& id);

private:
    CmdMapMgr() = default;
    CmdMapMgr(const CmdMapMgr&) = delete;
    CmdMapMgr& operator=(const CmdMapMgr&) = delete;

    std::map<unsigned, std::string> m_mapCmd;
    ACE_Recursive_Thread_Mutex m_mutex;
};

}  // namespace BP
