// Record-information searches on GB/T 28181 devices: a RecordSession
// collects the items of the answers to one RecordInfo query (keyed by its
// SN) and wakes the searching thread once SumNum items are in;
// RecordSessionMgr is the process-wide table the SIP worker feeds.
//
// Threads: the searching thread creates, waits on and destroys its session;
// the SIP worker delivers answers under recordSessionListMutex (then the
// session's totalRecordListMutex).
#pragma once

#include <list>
#include <mutex>
#include <string>
#include <vector>

#include <ace/Thread_Semaphore.h>

#include "AdapterPtzRecords.h"
#include "SipStack/SipStackAgentMsg.h"
#include "Xml.h"

class RecordSession {
public:
    RecordSession(const std::string& cameraId, const std::string& key);
    ~RecordSession();
    RecordSession(const RecordSession&) = delete;
    RecordSession& operator=(const RecordSession&) = delete;

    bool IsEqual(const std::string& key) const { return sessionKey == key; }
    // One answer; 0, or 1 when it cannot be read (the waiter is woken).
    int HandleRecordInfoResponse(const std::string& body);
    // 0 when woken, -1 after timeoutSec seconds or without a semaphore.
    int Wait(int timeoutSec);
    // Appends a copy of every item collected so far.
    void GetTotalRecords(std::list<_GET_PU_RECORD_DATA_LIST>& out);

    int ParseSipRecordListXml(const std::string& body, int& sumNum, std::list<_GET_PU_RECORD_DATA_LIST>& items);
    void ParseSipRecordListXml4Item(VESK::CXml& xml, std::list<_GET_PU_RECORD_DATA_LIST>& items);
    int ParseSipRecordListXml4Time(VESK::CXml& xml, _GET_PU_RECORD_DATA_LIST& item);
    void Print(std::list<_GET_PU_RECORD_DATA_LIST>& items);

private:
    std::string id;
    std::string sessionKey;
    std::vector<_GET_PU_RECORD_DATA_LIST> totalRecordList;  // guarded by totalRecordListMutex
    std::mutex totalRecordListMutex;
    int recordSum = -1;
    ACE_Thread_Semaphore* sessionSem = nullptr;  // owned
};

class RecordSessionMgr {
public:
    static RecordSessionMgr* GetInstance();
    virtual ~RecordSessionMgr() = default;

    // Replaces a session of the same key; null when it cannot be allocated.
    RecordSession* CreateRecordSession(const std::string& cameraID, const std::string& key);
    // Caller holds recordSessionListMutex.
    RecordSession* GetRecordSession(const std::string& key);
    void DestroyRecordSession(const std::string& key);
    void HandleRecordInfoResponse(KepVesk::SipStack::SipStackAgentMsg* msg);
    // Response/SN of an answer, or empty.
    std::string GetBodySN(std::string body);

private:
    std::list<RecordSession*> recordSessionList;  // owned; guarded by recordSessionListMutex
    std::mutex recordSessionListMutex;
};
