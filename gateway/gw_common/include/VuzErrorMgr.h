// Error reports of device operations. A failing operation files its error
// details under its own thread (reportError); the session that runs the
// request on that thread fetches them into its response body
// (getXmlInfoByTidWithDestory). Errors that name a control-unit link
// (reportHstError) are queued and sent to it, one per second, by the report
// thread, which drops a repeat of the same device and error code within 30 s.
//
// One process-wide object: VUZErrorMgr::getInstance().
#pragma once

#include <ace/Thread_Mutex.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "Xml.h"

enum EroInfoType { VUZ_ERR_TYPE_DEV = 0 };

// Bounds of the errors filed per thread: the devices of one thread's record
// and the number of records. Beyond them the oldest device (or record) is
// dropped, counted and logged.
const size_t VUZ_ERR_DEV_PAIRS_MAX = 64;
const size_t VUZ_ERR_RECORDS_MAX = 1024;

// One error record.
class VUZDevErr {
public:
    typedef std::pair<std::string, std::string> DevPair;  // device code, channel code

    VUZDevErr();
    VUZDevErr(const DevPair& devPair, int32_t errorCode, const std::string& occurTime, const std::string& sourceIP,
              const std::string& sourceModule, const std::string& detail, const std::string& linkID);
    VUZDevErr(const VUZDevErr& other) = default;
    VUZDevErr& operator=(const VUZDevErr& other) = default;

    // Appends the pairs of `other`, unless this list is not empty and shares a pair with it.
    void addDevErr(VUZDevErr& other);
    // Writes the error document into an empty document; 0.
    int fromStruToXml(VESK::CXml& xml);

    EroInfoType nInfoType;
    std::list<DevPair> lisDevCode;
    int32_t nErrorCode;
    std::string sErrorOccurTime;
    std::string sFaultSourceIP;
    std::string sFaultSourceModule;
    std::string sErrDetail;
    std::string sLinkID;
    int64_t nTicks;  // creation time, seconds since the epoch
};

class VUZErrorMgr {
public:
    // The manager, started on first use; null when its lock cannot be taken.
    static VUZErrorMgr* getInstance();
    ~VUZErrorMgr();

    // Files an error for the calling thread: the failed operation
    // (`cErrDetailFunc`) and a printf-style reason.
    void reportError(const char* cDevCode, const char* cChannelCode, int errNo, const char* cErrDetailFunc,
                     const char* cErrDetailOpt, ...) __attribute__((format(printf, 6, 7)));
    // Queues an error to be sent to the control unit over `cLinkID`.
    void reportHstError(const char* cLinkID, const char* cDevCode, const char* cChannelCode, int errNo,
                        const char* cErrDetailFunc, const char* cErrDetailOpt, ...)
        __attribute__((format(printf, 7, 8)));
    // Writes the calling thread's record into `xmlResp` and destroys it;
    // `nErrCode` replaces its code unless it is -1. 0 written (or the manager
    // is stopped: nothing written); 2 when the thread has none; 169100075 on a lock failure.
    int getXmlInfoByTidWithDestory(VESK::CXml& xmlResp, int nErrCode);

    // Deletes the record of a thread key (the caller holds the map lock); 0 or 2.
    int eraseErrRsp(int nTid);
    // Deletes the oldest queued record (the caller holds the list lock).
    void eraseErrRpt();
    void removeAllErrRsp();
    void removeAllErrRpt();
    void removeAllErr();

    // Stops the manager (waits for the report thread) and forgets every record.
    static void release();
    // Starts it again; the start's result.
    static int reWork();

    // The error time: local "YYYY-MM-DD hh:mm:ss" and the zone offset "+hh:mm".
    static std::string getTimeString();
    // "+hh:mm" east of UTC (UTC itself "+00:00"), "-hh:mm" west.
    static std::string FormatZoneOffset(long secondsEastOfUtc);
    // The thread key of the calling thread.
    static int32_t CurrentThreadKey();

    // Inspection and the clock (seconds since the epoch; empty: the framework clock).
    size_t GetQueuedReportCount();
    size_t GetFiledErrorCount();
    // Devices and records dropped from full filed records since the start.
    uint64_t GetDroppedErrorCount() const { return m_droppedErrors.load(); }
    bool IsReportThreadRunning() const { return m_bThreadRunning.load(); }
    void SetClock(std::function<int64_t()> clock);

private:
    VUZErrorMgr();
    VUZErrorMgr(const VUZErrorMgr&) = delete;
    VUZErrorMgr& operator=(const VUZErrorMgr&) = delete;

    int initial();
    int initialReportThread();
    static void* reportThreadEntry(void* arg);
    int reportThread();
    int64_t Now();

    void saveError(int nTid, const char* cDevCode, const char* cChannelCode, int errNo, const std::string& detail);
    void saveRspErrToMap(int nTid, VUZDevErr& record);
    void saveHstError(const char* cLinkID, const char* cDevCode, const char* cChannelCode, int errNo,
                      const std::string& detail);
    void saveReportToList(VUZDevErr& record);
    bool checkEnableStorageRpt();
    bool checkEnableStorageRptSubruleCount();
    bool checkEnableStorageRptSubruleMemory();
    void CheckOverLap(VUZDevErr& record);
    void sendErrorToSCU(VUZDevErr& record, const std::string& linkID, const std::string& transID);

    ACE_Thread_Mutex mutexToList;
    ACE_Thread_Mutex mutexToMap;
    ACE_Thread_Mutex mutexToInstance;
    std::list<VUZDevErr*> m_lstErr;
    std::map<int32_t, VUZDevErr*> m_mapError;
    std::atomic<uint64_t> m_droppedErrors{0};
    std::map<std::string, int64_t> m_mapResrvRptErr;
    pthread_t m_ReportThreadID;
    bool m_bInitial;
    std::atomic<bool> m_StopWork;
    std::atomic<bool> m_bThreadRunning;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::mutex m_clockMutex;
    std::function<int64_t()> m_clock;

    static VUZErrorMgr m_this;
};
