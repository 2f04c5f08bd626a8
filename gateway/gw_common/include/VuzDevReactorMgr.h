// Pool of device reactors and the binding of devices to them. A bound device
// keeps its reactor; a device bound before returns to its former reactor while
// its history entry lasts; any other device goes to the least loaded reactor.
// The pool grows by EXPAND_REACTOR_POOL_SIZE when the bound users come within
// one of its size, up to MAX_DEV_REACTOR_NUM.
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <ace/Recursive_Thread_Mutex.h>

#include "VuzReactor.h"

#include <cstdint>

typedef uint32_t KEP_UINT32;

// One history entry: the reactor a device key was given and when it was made,
// last found again, or when the key was unbound.
struct ReactorTrack {
    ReactorTrack() : m_reactor(nullptr), m_scheduleTime(0) {}
    ReactorTrack(CVuzReactor* reactor, time_t scheduleTime) : m_reactor(reactor), m_scheduleTime(scheduleTime) {}
    CVuzReactor* m_reactor;  // not owned
    time_t m_scheduleTime;
};

class CVuzDevReactorMgr {
public:
    static CVuzDevReactorMgr& Instance();

    // A pool of its own (the gateway uses Instance()); starts empty.
    CVuzDevReactorMgr();
    // Deletes every pool reactor (each stops its thread) and clears the maps.
    ~CVuzDevReactorMgr();

    // The key's reactor, binding the key first if needed; null when none is available.
    CVuzReactor* ScheduleReactor(const std::string& key);
    // Unbinds the key; the reactor it was bound to, else the one its history names, else null.
    CVuzReactor* FindAndReleaseReactor(const std::string& key);
    // The bound reactor of the key, without side effects.
    CVuzReactor* FindReactor(const std::string& subDevID);
    // Forgets the history entries of unbound keys older than HISTORY_TRACK_EXPIRED_TIME.
    void DelExpiredHistoryTrack();
    // Adds `size` reactors to the pool; 0, or 1 when an allocation failed.
    KEP_UINT32 ReactorPoolInit(KEP_UINT32 size);

    // Inspection.
    size_t GetPoolSize();
    // Pool reactor by creation order; null past the end.
    CVuzReactor* GetPoolReactor(size_t index);
    bool HasHistoryTrack(const std::string& key);

private:
    CVuzDevReactorMgr(const CVuzDevReactorMgr&) = delete;
    CVuzDevReactorMgr& operator=(const CVuzDevReactorMgr&) = delete;

    KEP_UINT32 ExpandReactorPool(KEP_UINT32 expandSize);
    bool IsNeedExpandReactorPool();
    CVuzReactor* FindReactorFromHistory(const std::string& key);
    CVuzReactor* AllocReactorFromPool(const std::string& key);
    void UpdateReactorUnbindTime(const std::string& key);

    static CVuzDevReactorMgr m_instance;

    std::vector<CVuzReactor*> m_devReactorVector;
    std::map<std::string, CVuzReactor*> m_devIDReactorMap;
    std::map<std::string, ReactorTrack> m_devReactorHistoryTrack;
    // Routing, channel-thread creation and clean-up may come from several threads.
    ACE_Recursive_Thread_Mutex m_mutex;
};
