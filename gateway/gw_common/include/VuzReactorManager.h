// The gateway's general-purpose event reactors: one shared reactor for
// process-wide sockets and timers and twenty snapshot reactors for periodic
// snapshot timers. All 21 are started together by the first Instance() call,
// so every caller finds them running; they stop at process exit.
#pragma once

#include <ace/Event_Handler.h>
#include <ace/Time_Value.h>

class CVuzReactor;

const int VUZ_SNAPSHOT_REACTOR_NUM = 20;

class CVuzReactorManager {
public:
    static CVuzReactorManager& Instance();
    ~CVuzReactorManager();

    // Shared reactor.
    int RegistHandle(ACE_Event_Handler* pHandle, unsigned long mask);
    // On the loop the handler is registered with.
    int UnRegistHandle(const ACE_Event_Handler* pHandle, unsigned long mask);
    long RegistTimer(ACE_Event_Handler* handler, const void* arg, const ACE_Time_Value& delay,
                     const ACE_Time_Value& interval);
    int UnRegistTimer(long timer_id, int dont_call_handle_close);
    int notify(ACE_Event_Handler* event_handler, ACE_Reactor_Mask masks);

    // Snapshot reactor `reactor_index` (0..19). A timer id is valid only on the
    // reactor that gave it. Register: -1 for an index outside 0..19; cancel:
    // 0 cancelled, 1 failed, -1 index outside 0..19.
    long RegistSnapshotTimer(ACE_Event_Handler* handler, const void* arg, const ACE_Time_Value& delay,
                             const ACE_Time_Value& interval, int reactor_index);
    int UnRegistSnapshotTimer(int reactor_index, long timer_id, int dont_call_handle_close);

    // Inspection: the shared reactor, a snapshot reactor (null outside 0..19).
    CVuzReactor* GetSharedReactor() const { return m_VuzReactor; }
    CVuzReactor* GetSnapshotReactor(int reactor_index) const;

private:
    CVuzReactorManager();
    CVuzReactorManager(const CVuzReactorManager&) = delete;
    CVuzReactorManager& operator=(const CVuzReactorManager&) = delete;

    CVuzReactor* m_VuzReactor;
    CVuzReactor* m_VuzSnapshotReactor[VUZ_SNAPSHOT_REACTOR_NUM];
};
