#include "VuzReactorManager.h"

#include <new>

#include "BPMemStat.h"
#include "VuzReactor.h"
#include "KepLogLine.h"

CVuzReactorManager& CVuzReactorManager::Instance() {
    // Made on first use, so that a program that only loads the library (a
    // benchmark listing, a tool) starts no reactor threads; destroyed at exit.
    static CVuzReactorManager instance;
    return instance;
}

CVuzReactorManager::CVuzReactorManager() {
    KEP_LOGLINE_INFO(" CVuzReactorManager::CVuzReactorManager. ", "%s", " new CVuzReactor start");
    m_VuzReactor = new (std::nothrow) CVuzReactor();
    if (m_VuzReactor != nullptr) {
        BP_MemInc(BP_MEM_ID_MAX);
    }
    for (int i = 0; i < VUZ_SNAPSHOT_REACTOR_NUM; ++i) {
        m_VuzSnapshotReactor[i] = new (std::nothrow) CVuzReactor();
        if (m_VuzSnapshotReactor[i] != nullptr) {
            BP_MemInc(BP_MEM_ID_MAX);
        }
    }
}

CVuzReactorManager::~CVuzReactorManager() {
    if (m_VuzReactor != nullptr) {
        delete m_VuzReactor;
        m_VuzReactor = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
    for (int i = 0; i < VUZ_SNAPSHOT_REACTOR_NUM; ++i) {
        if (m_VuzSnapshotReactor[i] != nullptr) {
            delete m_VuzSnapshotReactor[i];
            m_VuzSnapshotReactor[i] = nullptr;
            BP_MemDec(BP_MEM_ID_MAX);
        }
    }
}

int CVuzReactorManager::RegistHandle(ACE_Event_Handler* pHandle, unsigned long mask) {
    return m_VuzReactor != nullptr ? m_VuzReactor->RegistHandle(pHandle, mask) : 1;
}

int CVuzReactorManager::UnRegistHandle(const ACE_Event_Handler* pHandle, unsigned long mask) {
    return m_VuzReactor != nullptr ? m_VuzReactor->UnRegistHandle(pHandle, mask) : 1;
}

long CVuzReactorManager::RegistTimer(ACE_Event_Handler* handler, const void* arg, const ACE_Time_Value& delay,
                                     const ACE_Time_Value& interval) {
    return m_VuzReactor != nullptr ? m_VuzReactor->RegistTimer(handler, arg, delay, interval) : -1;
}

int CVuzReactorManager::UnRegistTimer(long timer_id, int dont_call_handle_close) {
    return m_VuzReactor != nullptr ? m_VuzReactor->UnRegistTimer(timer_id, dont_call_handle_close) : 1;
}

int CVuzReactorManager::notify(ACE_Event_Handler* event_handler, ACE_Reactor_Mask masks) {
    return m_VuzReactor != nullptr ? m_VuzReactor->notify(event_handler, masks) : -1;
}

CVuzReactor* CVuzReactorManager::GetSnapshotReactor(int reactor_index) const {
    if (reactor_index < 0 || reactor_index >= VUZ_SNAPSHOT_REACTOR_NUM) {
        return nullptr;
    }
    return m_VuzSnapshotReactor[reactor_index];
}

long CVuzReactorManager::RegistSnapshotTimer(ACE_Event_Handler* handler, const void* arg, const ACE_Time_Value& delay,
                                             const ACE_Time_Value& interval, int reactor_index) {
    CVuzReactor* reactor = GetSnapshotReactor(reactor_index);
    if (reactor == nullptr) {
        KEP_LOGLINE_ERROR(1, "Register Snapshot timer fail, ", "reactor index[%d].", reactor_index);
        return -1;
    }
    return reactor->RegistTimer(handler, arg, delay, interval);
}

int CVuzReactorManager::UnRegistSnapshotTimer(int reactor_index, long timer_id, int dont_call_handle_close) {
    if (reactor_index < 0 || reactor_index >= VUZ_SNAPSHOT_REACTOR_NUM) {
        KEP_LOGLINE_ERROR(1, "cancel Snapshot timer fail, ", "timerId[%ld], reactor index[%d].", timer_id,
                          reactor_index);
        return -1;
    }
    CVuzReactor* reactor = m_VuzSnapshotReactor[reactor_index];
    return reactor != nullptr ? reactor->UnRegistTimer(timer_id, dont_call_handle_close) : 1;
}
