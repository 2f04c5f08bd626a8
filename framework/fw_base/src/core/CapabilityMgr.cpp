#include "CapabilityMgr.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "ThreadMgr.h"

#include <ace/Guard_T.h>

namespace BP {

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> RGuard;

CCapabilityMgr& CCapabilityMgr::instance() {
    static CCapabilityMgr mgr;
    return mgr;
}

CCapabilityMgr::~CCapabilityMgr() { close(); }

CCapabilityMgr::CapabilityList* CCapabilityMgr::GetCapability(unsigned reqId) {
    CapabilityMap::iterator it = m_mapCapability.find(reqId);
    return it == m_mapCapability.end() ? nullptr : it->second;
}

int CCapabilityMgr::RegCapability(unsigned reqId, unsigned serviceId, unsigned long threadId, int moduleType) {
    RGuard guard(m_mutex);
    CapabilityList* list = GetCapability(reqId);
    // Refused only once the table (or the type's list) holds more than the limit.
    if (list == nullptr) {
        if (m_mapCapability.size() > MAX_TYPE_NUM) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "register capabiltiy", "capability_list_size=%d",
                              static_cast<int>(m_mapCapability.size()));
            return 1;
        }
    } else if (list->size() > MAX_REG_PER_TYPE) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "register capabiltiy", "capability_list_size=%d",
                          static_cast<int>(list->size()));
        return 1;
    }
    stCapabilityInfo* record = new (std::nothrow) stCapabilityInfo();
    if (record == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pstCapabilityInfo is null.");
        return 1;
    }
    record->uiReqID = reqId;
    record->uiServiceID = serviceId;
    record->threadID = threadId;
    record->iModuleType = moduleType;
    if (list == nullptr) {
        list = new (std::nothrow) CapabilityList();
        if (list == nullptr) {
            delete record;
            KEP_LOGLINE_NULLPTR("Point pList is null.");
            return 1;
        }
        m_mapCapability[reqId] = list;
        KEP_LOGLINE_INFO("register capabiltiy", "req_id=[0x%04x], service_id=%u, thread_id=[0x%0lX]", reqId, serviceId,
                         threadId);
    }
    list->push_back(record);
    return 0;
}

int CCapabilityMgr::GetCapabiltybyLoad(unsigned reqId, stCapabilityInfo& info) {
    bool unchecked = false;
    if (ChooseByLoad(reqId, info, unchecked) != 0) {
        return 1;
    }
    if (unchecked && !CThreadMgr::instance().HasThread(static_cast<unsigned long>(info.threadID))) {
        LogUncheckedThreadMissing(reqId, static_cast<unsigned long>(info.threadID));
        return 1;
    }
    return 0;
}

void CCapabilityMgr::LogUncheckedThreadMissing(unsigned reqId, unsigned long threadId) {
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "thread is not exist", "thread_id = [0x%0lX]", threadId);
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get cmd queue length", "thread_id = [0x%0lX]", threadId);
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get capability by load", "request_id = %u", reqId);
}

int CCapabilityMgr::ChooseByLoad(unsigned reqId, stCapabilityInfo& info, bool& unchecked) {
    unchecked = false;
    if (reqId == 0) {
        KEP_LOGLINE_INFO("check param", "req_id=[0x%04x]", reqId);
        return 1;
    }
    // The registrations are copied out so that no thread-manager or queue lock
    // is taken while the table is locked.
    struct Candidate {
        unsigned serviceId;
        ACE_thread_t threadId;
        int moduleType;
    };
    const size_t kInline = 8;
    Candidate inlineCandidates[kInline];
    std::vector<Candidate> moreCandidates;
    Candidate* candidates = inlineCandidates;
    size_t count = 0;
    {
        RGuard guard(m_mutex);
        CapabilityList* list = GetCapability(reqId);
        if (list == nullptr) {
            return 1;
        }
        if (list->size() > kInline) {
            moreCandidates.resize(list->size());
            candidates = moreCandidates.data();
        }
        for (CapabilityList::iterator it = list->begin(); it != list->end(); ++it) {
            if (*it == nullptr) {
                KEP_LOGLINE_NULLPTR("Point pstCapabilityInfo is null.");
                return 1;
            }
            candidates[count++] = Candidate{(*it)->uiServiceID, (*it)->threadID, (*it)->iModuleType};
        }
    }
    const Candidate* best = nullptr;
    unsigned bestPayload = 0;
    const bool debug = KEP_LogDebugEnabled();
    if (count == 1) {
        // Nothing to compare: the load is read only for the debug line.
        best = &candidates[0];
        unchecked = true;
        const unsigned long threadId = static_cast<unsigned long>(best->threadId);
        if (debug && CThreadMgr::instance().HasThread(threadId)) {
            CThreadMgr::instance().GetPayLoad(threadId, bestPayload);
        }
    }
    for (size_t i = 0; !unchecked && i < count; ++i) {
        unsigned payload = 0;
        if (CThreadMgr::instance().GetPayLoad(candidates[i].threadId, payload) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get cmd queue length", "thread_id = [0x%0lX]",
                              static_cast<unsigned long>(candidates[i].threadId));
            continue;
        }
        if (best == nullptr || payload < bestPayload) {
            best = &candidates[i];
            bestPayload = payload;
        }
    }
    if (best == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get capability by load", "request_id = %u", reqId);
        return 1;
    }
    info.uiReqID = reqId;
    info.uiServiceID = best->serviceId;
    info.strText.clear();
    info.threadID = best->threadId;
    info.iModuleType = best->moduleType;
    if (debug) {
        KEP_LogDebugLine(
            __FILE__, __LINE__, __FUNCTION__,
            "Get capability by load, thread_id=[0x%0lX], thread_payload=%u, service_id=%u, msgType=[0x%04x]",
            static_cast<unsigned long>(best->threadId), bestPayload, best->serviceId, reqId);
    }
    return 0;
}

int CCapabilityMgr::GetCapabilityAll(unsigned reqId, std::vector<stCapabilityInfo>& all) {
    if (reqId == 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "check param", "req_id=[0x%04x]", reqId);
        return 1;
    }
    RGuard guard(m_mutex);
    CapabilityList* list = GetCapability(reqId);
    if (list == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pList is null.");
        return 1;
    }
    for (CapabilityList::iterator it = list->begin(); it != list->end(); ++it) {
        if (*it != nullptr) {
            all.push_back(**it);
        }
    }
    return 0;
}

int CCapabilityMgr::GetModuleType(unsigned reqId, int& moduleType) {
    moduleType = 0;
    if (reqId == 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "check param", "req_id=[0x%04x]", reqId);
        return 1;
    }
    RGuard guard(m_mutex);
    CapabilityList* list = GetCapability(reqId);
    if (list == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pList is null.");
        return 1;
    }
    if (list->empty()) {
        return 0;
    }
    if (list->front() == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pstCapabilityInfo is null.");
        return 1;
    }
    moduleType = list->front()->iModuleType;
    return 0;
}

void CCapabilityMgr::close() {
    RGuard guard(m_mutex);
    try {
        for (CapabilityMap::iterator it = m_mapCapability.begin(); it != m_mapCapability.end(); ++it) {
            if (it->second == nullptr) {
                continue;
            }
            for (CapabilityList::iterator rec = it->second->begin(); rec != it->second->end(); ++rec) {
                delete *rec;
            }
            delete it->second;
        }
        m_mapCapability.clear();
    } catch (...) {
        KEP_LOGLINE_DEBUG("delete map failed.");
    }
}

// ---------------------------------------------------------------- command map

CmdMapMgr& CmdMapMgr::Instance() {
    static CmdMapMgr mgr;
    return mgr;
}

int CmdMapMgr::RegCommand(unsigned id, const std::string& name) {
    RGuard guard(m_mutex);
    m_mapCmd.insert(std::make_pair(id, name));
    return 0;
}

int CmdMapMgr::getCommandStr(unsigned id, std::string& name) {
    RGuard guard(m_mutex);
    std::map<unsigned, std::string>::iterator it = m_mapCmd.find(id);
    if (it == m_mapCmd.end()) {
        return 1;
    }
    name = it->second;
    return 0;
}

int CmdMapMgr::getCommandID(const std::string& name, unsigned& id) {
    RGuard guard(m_mutex);
    for (std::map<unsigned, std::string>::iterator it = m_mapCmd.begin(); it != m_mapCmd.end(); ++it) {
        if (it->second == name) {
            id = it->first;
            return 0;
        }
    }
    return 1;
}

}  // namespace BP
