// Holds notices to the main control raised before it can take them (start-up).
#pragma once

#include <atomic>
#include <list>

#include <ace/Thread_Mutex.h>

#include "Cmd.h"

class CAlarmMsgStorage {
public:
    static CAlarmMsgStorage& GetInstance();
    ~CAlarmMsgStorage();

    // While storing: takes the command over (cmd becomes null; a null command
    // is accepted and nothing is kept) and returns true. Otherwise false, and
    // the command stays with the caller.
    bool TryStoreAlarmMsg(BP::CCmd*& cmd);
    // Ends storing.
    void StopStoreAlarmMsg();
    // Moves every held command, in arrival order, to the end of out.
    void GetAlarmMsg(std::list<BP::CCmd*>& out);
    // Deletes every held command.
    void CleanAlarmMsg();
    // Starts storing again.
    void Init();
    // Ends storing and deletes what is held.
    void Release();

    bool IsStoring() const { return m_bStoring.load(); }

private:
    CAlarmMsgStorage() : m_bStoring(true) {}
    CAlarmMsgStorage(const CAlarmMsgStorage&) = delete;
    CAlarmMsgStorage& operator=(const CAlarmMsgStorage&) = delete;

    std::atomic<bool> m_bStoring;
    std::list<BP::CCmd*> m_lstCmd;
    ACE_Thread_Mutex m_mutex;
};

namespace BP {
using ::CAlarmMsgStorage;
}  // namespace BP
