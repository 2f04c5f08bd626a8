// Thread watchdog: the main control checks every registered thread's watchdog
// time; a thread stuck longer than its time-out makes the process write a dump
// into "Bug" and end with exit code 11, so that it is started again.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace BP {

class CThread;
class CThreadMgr;

// Handler of a stuck thread.
class CThreadEventHandle {
public:
    CThreadEventHandle() = default;
    virtual ~CThreadEventHandle() = default;
    CThreadEventHandle(const CThreadEventHandle&) = delete;
    CThreadEventHandle& operator=(const CThreadEventHandle&) = delete;

    // Logs the thread, writes a dump, waits 2 s and ends the process with 11.
    // A null thread is logged and ignored.
    virtual void OnThreadTimeOut(CThread*& pThread);
};

class CThreadMon {
public:
    static CThreadMon& Instance();
    CThreadMon* operator->() { return this; }
    ~CThreadMon();
    CThreadMon(const CThreadMon&) = delete;
    CThreadMon& operator=(const CThreadMon&) = delete;

    // At most every check interval: reports each thread whose watchdog time is
    // older than its time-out to the handler. 0 examined or not due; 1 without
    // a thread table.
    int CheckMonitor();

    void SetThreadMgr(CThreadMgr* mgr) { m_pThreadMgr = mgr; }
    CThreadMgr* GetThreadMgr() const { return m_pThreadMgr; }
    // Takes the handler over (the one held before is destroyed); null changes nothing.
    void SetEventHandle(CThreadEventHandle* handle);
    CThreadEventHandle* GetEventHandle() const { return m_pEventHandle; }

    unsigned GetCheckInterval() const { return m_uiCheckInterval; }
    // Seconds between checks (10 by default; 0 is taken as 1).
    void SetCheckInterval(unsigned seconds) { m_uiCheckInterval = seconds == 0 ? 1 : seconds; }
    time_t GetLastCheckTime() const { return m_tLastCheckTime; }

private:
    CThreadMon();

    time_t m_tLastCheckTime;
    unsigned m_uiCheckInterval;
    CThreadMgr* m_pThreadMgr;
    CThreadEventHandle* m_pEventHandle;

    static CThreadMon m_instance;
};

// Writes a text dump of the process (threads, the stuck thread's own stack,
// the writer's stack, memory map) into "Bug" below the working folder as
// "Bug/YYYYMMDDhhmmss-pid-tid.dmp" and keeps at most 5 dump files there. The
// stuck thread (a thread of the thread manager) is signalled and writes its
// own backtrace; one that does not answer within 2 s is noted as such. The
// path of the dump, or empty on failure.
std::string WriteProcessDump(const std::string& stuckThreadName, unsigned long stuckThreadId);

// Deletes the oldest "*.dmp" files of `folder` (by last-write time) until at
// most `keep` are left.
void PruneDumpFolder(const std::string& folder, unsigned keep);

}  // namespace BP
