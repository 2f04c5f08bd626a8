// Thread watchdog: supervised threads register a reporter and stamp it every
// loop turn; every 30 s the watchdog thread sweeps the 2048-slot table, logs
// threads silent for more than 30 s and ends the process (appexit) when one
// has been silent for longer than the check interval (recording threads only
// when the configured number of them are stuck in one sweep).
// Thread notes: the table, free list and count are guarded by one recursive
// mutex; ReportStat runs lock-free on the owning thread.
#pragma once

#include <sys/time.h>

#include <atomic>
#include <list>
#include <mutex>
#include <string>

enum THREAD_TYPE { ZORV_MESSAGE_DAEMON = 1, RECV_REAL_STREAM = 2, REAL_RECORD_DAEMON = 3, BACKUP_DAEMON = 4 };

// Logs "appexit", sleeps 30 s and aborts the process (so that it is restarted).
[[noreturn]] void appexit();

class CThread_Stat_Reporter {
public:
    CThread_Stat_Reporter(const char* name, THREAD_TYPE type, int tid);
    virtual ~CThread_Stat_Reporter();
    CThread_Stat_Reporter(const CThread_Stat_Reporter&) = delete;
    CThread_Stat_Reporter& operator=(const CThread_Stat_Reporter&) = delete;

    void ReportStat(const timeval& now, unsigned long count);
    timeval getLastReportTime() const;
    unsigned long getProcessNum() const { return m_ulProcessNum; }
    THREAD_TYPE getThreadType() const { return m_enThreadType; }
    int index() const { return m_nThreadIndex; }

private:
    int m_nThreadIndex;
    std::atomic<long> m_lastSec;
    std::atomic<long> m_lastUsec;
    std::atomic<unsigned long> m_ulProcessNum;
    THREAD_TYPE m_enThreadType;
};

class CZORV_Daemon_Thread {
public:
    static const int kSlots = 2048;
    // What a sweep decided.
    enum SweepResult { SWEEP_OK = 0, SWEEP_CLOCK_JUMP = 1, SWEEP_KILL = 2 };

    static CZORV_Daemon_Thread* instance();

    // Configures (interval outside 300..600 becomes 600), resets the table and
    // starts the watchdog thread: 0, or -1.
    int Init(unsigned long checkInterval, unsigned long restart, unsigned long coreDump);
    // Resets the table without starting the thread (tests drive Sweep).
    void Reset(unsigned long checkInterval, int recordRestartThreshold);
    int RegistThread(CThread_Stat_Reporter* reporter, const char* name, int tid);
    // 0, or -1 for an index outside the table or a slot that does not hold it.
    int UnregistThread(int index);
    // One sweep at `now` (seconds): logs silent threads; SWEEP_KILL when the
    // process must end. Does not end the process itself.
    SweepResult Sweep(long now);
    int RegisteredCount();
    void close();

private:
    CZORV_Daemon_Thread();
    void svc();

    struct tagThreadInfo {
        int m_nThreadIndex;
        unsigned long m_ulThreadID;
        int m_nTID;
        unsigned long m_ulProcessNum;
        char m_szThreadName[65];
        long m_tvStartTime;
        long m_tvAliveTime;
        CThread_Stat_Reporter* m_pReporter;
    };

    std::atomic<bool> m_nThreadFlag;
    unsigned long m_ulMaxThreadCheckInterval;
    unsigned long m_ulRestartServer;
    unsigned long m_ulCoreDump;
    tagThreadInfo m_ThreadArray[kSlots];
    std::recursive_mutex m_ThreadArrayMutex;
    std::list<int> m_FreeIndexList;
    long m_tvLastCheckTime;
    int m_RegisteredThreadNum;
    int m_iRecordRestartThreshold;
};
