#include "VuzDevReactorMgr.h"

#include <cstdio>
#include <new>

#include <ace/Guard_T.h>

#include "BPMemStat.h"
#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "VuzUtility.h"
#include "KepLogLine.h"

namespace {

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> PoolGuard;

const size_t DEVICE_REACTOR_STACK_SIZE = 1048576;
const int BOUND_USER_WEIGHT = 128;

}  // namespace

CVuzDevReactorMgr& CVuzDevReactorMgr::Instance() { return m_instance; }

CVuzDevReactorMgr::CVuzDevReactorMgr() {}

CVuzDevReactorMgr::~CVuzDevReactorMgr() {
    std::vector<CVuzReactor*> pool;
    {
        PoolGuard guard(m_mutex);
        pool.swap(m_devReactorVector);
        m_devIDReactorMap.clear();
        m_devReactorHistoryTrack.clear();
    }
    // Outside the lock: a reactor's last command may still call into the pool.
    for (CVuzReactor*& reactor : pool) {
        if (reactor != nullptr) {
            delete reactor;
            reactor = nullptr;
            BP_MemDec(BP_MEM_ID_MAX);
        }
    }
}

CVuzReactor* CVuzDevReactorMgr::ScheduleReactor(const std::string& key) {
    PoolGuard guard(m_mutex);
    std::map<std::string, CVuzReactor*>::const_iterator bound = m_devIDReactorMap.find(key);
    if (bound != m_devIDReactorMap.end()) {
        return bound->second;
    }
    CVuzReactor* reactor = FindReactorFromHistory(key);
    if (reactor == nullptr) {
        reactor = AllocReactorFromPool(key);
    }
    if (reactor == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Schedule reactor.", "key[%s], reactor is NULL.", key.c_str());
        return nullptr;
    }
    reactor->AttachReactor();
    const bool inserted = m_devIDReactorMap.insert(std::make_pair(key, reactor)).second;
    KEP_LOGLINE_INFO("Schedule reactor.", "bind key[%s], reactor[%p], result %s.", key.c_str(),
                     static_cast<void*>(reactor), inserted ? "success" : "fail");
    if (IsNeedExpandReactorPool()) {
        (void)ExpandReactorPool(EXPAND_REACTOR_POOL_SIZE);
    }
    return reactor;
}

CVuzReactor* CVuzDevReactorMgr::FindReactorFromHistory(const std::string& key) {
    std::map<std::string, ReactorTrack>::iterator it = m_devReactorHistoryTrack.find(key);
    if (it == m_devReactorHistoryTrack.end()) {
        return nullptr;
    }
    it->second.m_scheduleTime = BP::OSTime::Now();
    KEP_LOGLINE_INFO("FindReactorFromHistory.", "key[%s], history reactor[%p].", key.c_str(),
                     static_cast<void*>(it->second.m_reactor));
    return it->second.m_reactor;
}

CVuzReactor* CVuzDevReactorMgr::AllocReactorFromPool(const std::string& key) {
    CVuzReactor* chosen = nullptr;
    int minLoad = 2147483647;
    for (CVuzReactor* reactor : m_devReactorVector) {
        if (reactor == nullptr) {
            continue;
        }
        const int load = reactor->GetHistoryTrackNum() + BOUND_USER_WEIGHT * reactor->GetEventHandleNum();
        if (load < minLoad) {
            minLoad = load;
            chosen = reactor;
            if (load == 0) {
                break;
            }
        }
    }
    if (chosen == nullptr) {
        return nullptr;
    }
    const bool added =
        m_devReactorHistoryTrack.insert(std::make_pair(key, ReactorTrack(chosen, BP::OSTime::Now()))).second;
    if (added) {
        chosen->IncreaseHistoryTrackNum();
    }
    KEP_LOGLINE_INFO("Schedule reactor.", "bind key[%s], new reactor[%p], result %s.", key.c_str(),
                     static_cast<void*>(chosen), added ? "success" : "fail");
    return chosen;
}

bool CVuzDevReactorMgr::IsNeedExpandReactorPool() {
    const unsigned int maxNum =
        static_cast<unsigned int>(VuzUtility().toInt(VuzConfigMgr()->GetConfValue("MAX_DEV_REACTOR_NUM", "512")));
    const size_t poolSize = m_devReactorVector.size();
    if (poolSize >= maxNum) {
        KEP_LOGLINE_INFO("IsNeedExpandReactorPool", "ReactorPool,current size[%lu], cannot expand",
                         static_cast<unsigned long>(poolSize));
        return false;
    }
    unsigned int users = 0;
    for (CVuzReactor* reactor : m_devReactorVector) {
        if (reactor != nullptr) {
            users += static_cast<unsigned int>(reactor->GetEventHandleNum());
        }
    }
    return users + 1 == poolSize || users >= poolSize;
}

KEP_UINT32 CVuzDevReactorMgr::ExpandReactorPool(KEP_UINT32 expandSize) {
    const unsigned int maxNum =
        static_cast<unsigned int>(VuzUtility().toInt(VuzConfigMgr()->GetConfValue("MAX_DEV_REACTOR_NUM", "512")));
    const size_t poolSize = m_devReactorVector.size();
    KEP_UINT32 size = expandSize;
    if (poolSize >= maxNum) {
        size = 0;
    } else if (poolSize + expandSize > maxNum) {
        size = static_cast<KEP_UINT32>(maxNum - poolSize);
    }
    KEP_LOGLINE_INFO("ExpandReactorPool", "ReactorPool,current size[%lu], will expand size[%u]",
                     static_cast<unsigned long>(poolSize), size);
    return ReactorPoolInit(size);
}

KEP_UINT32 CVuzDevReactorMgr::ReactorPoolInit(KEP_UINT32 size) {
    PoolGuard guard(m_mutex);
    KEP_LOGLINE_INFO("ReactorPoolInit", "int :ReactorPool,size[%u]", size);
    for (KEP_UINT32 i = 0; i < size; ++i) {
        char name[16] = {0};
        std::snprintf(name, sizeof(name), "Device%u", static_cast<unsigned int>(m_devReactorVector.size()));
        CVuzReactor* reactor = new (std::nothrow) CVuzReactor(DEVICE_REACTOR_STACK_SIZE, name);
        if (reactor == nullptr) {
            KEP_LOGLINE_ERROR(1, "CVuzDevReactorMgr::ReactorPoolInit. ", "%s", "Apply for reactor resources failed.");
            return 1;
        }
        BP_MemInc(BP_MEM_ID_MAX);
        m_devReactorVector.push_back(reactor);
    }
    KEP_LOGLINE_INFO("CVuzDevReactorMgr::ReactorPoolInit. ", "%s", "end");
    return 0;
}

void CVuzDevReactorMgr::UpdateReactorUnbindTime(const std::string& key) {
    std::map<std::string, ReactorTrack>::iterator it = m_devReactorHistoryTrack.find(key);
    if (it == m_devReactorHistoryTrack.end()) {
        return;
    }
    it->second.m_scheduleTime = BP::OSTime::Now();
    KEP_LOGLINE_DEBUG("UpdateReactorUnbindTime, unbind key[%s], history reactor[%p], scheduleTime[%ld].", key.c_str(),
                      static_cast<void*>(it->second.m_reactor), static_cast<long>(it->second.m_scheduleTime));
}

CVuzReactor* CVuzDevReactorMgr::FindAndReleaseReactor(const std::string& key) {
    PoolGuard guard(m_mutex);
    std::map<std::string, CVuzReactor*>::iterator bound = m_devIDReactorMap.find(key);
    if (bound == m_devIDReactorMap.end()) {
        return FindReactorFromHistory(key);
    }
    CVuzReactor* reactor = bound->second;
    UpdateReactorUnbindTime(key);
    m_devIDReactorMap.erase(bound);
    if (reactor != nullptr) {
        reactor->DetachReactor();
    }
    KEP_LOGLINE_INFO("Schedule reactor.", "unbind key[%s], reactor[%p].", key.c_str(), static_cast<void*>(reactor));
    return reactor;
}

CVuzReactor* CVuzDevReactorMgr::FindReactor(const std::string& subDevID) {
    PoolGuard guard(m_mutex);
    std::map<std::string, CVuzReactor*>::const_iterator bound = m_devIDReactorMap.find(subDevID);
    return bound == m_devIDReactorMap.end() ? nullptr : bound->second;
}

void CVuzDevReactorMgr::DelExpiredHistoryTrack() {
    PoolGuard guard(m_mutex);
    const long long expiry = VuzUtility().toInt(VuzConfigMgr()->GetConfValue("HISTORY_TRACK_EXPIRED_TIME", "1800"));
    const time_t now = BP::OSTime::Now();
    std::map<std::string, ReactorTrack>::iterator it = m_devReactorHistoryTrack.begin();
    while (it != m_devReactorHistoryTrack.end()) {
        if (m_devIDReactorMap.find(it->first) == m_devIDReactorMap.end() &&
            static_cast<long long>(now - it->second.m_scheduleTime) > expiry) {
            KEP_LOGLINE_DEBUG("DelExpiredHistoryTrack, unbind key[%s], history reactor[%p], scheduleTime[%ld].",
                              it->first.c_str(), static_cast<void*>(it->second.m_reactor),
                              static_cast<long>(it->second.m_scheduleTime));
            if (it->second.m_reactor != nullptr) {
                it->second.m_reactor->DecreaseHistoryTrackNum();
            }
            it = m_devReactorHistoryTrack.erase(it);
        } else {
            ++it;
        }
    }
}

size_t CVuzDevReactorMgr::GetPoolSize() {
    PoolGuard guard(m_mutex);
    return m_devReactorVector.size();
}

CVuzReactor* CVuzDevReactorMgr::GetPoolReactor(size_t index) {
    PoolGuard guard(m_mutex);
    return index < m_devReactorVector.size() ? m_devReactorVector[index] : nullptr;
}

bool CVuzDevReactorMgr::HasHistoryTrack(const std::string& key) {
    PoolGuard guard(m_mutex);
    return m_devReactorHistoryTrack.find(key) != m_devReactorHistoryTrack.end();
}
