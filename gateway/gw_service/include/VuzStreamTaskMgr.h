// CStreamTaskMgr: the process-wide registry of live stream tasks and of the
// binding from a stream's service id to the channel that serves it. It holds
// plain pointers: a channel registers its tasks and removes them again before
// it goes; the registry never deletes a task or a channel.
//
// Thread: any thread; every operation under m_TaskListMutex (recursive).
// A returned channel pointer is not protected after the call.
#pragma once

#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Task.h>

#include <list>
#include <map>
#include <string>

class CVuzStreamTask;

namespace BP {
class CLensDevice;
}

class CStreamTaskMgr : public ACE_Task<ACE_MT_SYNCH> {
public:
    static CStreamTaskMgr& Instance();
    ~CStreamTaskMgr() override;

    // Log only; 0.
    int Init();
    // Clears the run flag; the entries stay. 0.
    int Uninit();
    // Appends the task and binds its service id to the channel (a binding
    // already there stays). 0; KEP_NULL_POINTER (119101350) for a null
    // argument; 1 when the lock cannot be taken.
    int AddStreamTask(CVuzStreamTask* pTask, const BP::CLensDevice* pLens);
    // Removes the task's first entry and its service id's binding (also when
    // the task was not listed). 0; 119101350 for null; 1 lock.
    int DeleteStreamTask(CVuzStreamTask* pTask);
    // 0 (also when the id is already bound: the first channel stays); 2 for a
    // null channel; 1 lock.
    int BindServiceIdAndLens(const std::string& serviceId, const BP::CLensDevice* pLens);
    // 0 (also when not bound); 2 for an empty id; 1 lock.
    int UnBindServiceIdAndLends(const std::string& serviceId);
    // The bound channel, or null.
    const BP::CLensDevice* FindLensByStreamID(const std::string& serviceId);
    // Tasks registered now.
    size_t TaskCount();

private:
    CStreamTaskMgr();
    CStreamTaskMgr(const CStreamTaskMgr&) = delete;
    CStreamTaskMgr& operator=(const CStreamTaskMgr&) = delete;

    std::list<CVuzStreamTask*> m_listTask;
    std::map<std::string, const BP::CLensDevice*> m_mapStreamIdAndLens;
    ACE_Recursive_Thread_Mutex m_TaskListMutex;
    bool m_ThreadRunFlag;
};
