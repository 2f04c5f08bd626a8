// Message tracing for the O&M unit: the O&M unit asks the gateway to trace
// the messages of one device or camera for some minutes (create 0x0A0D,
// cancel 0x0A0E); while a task lives, device code reports each traced
// message to the O&M unit (ZORV_REPORT_TRACE_REQ 0x0A0F). Tasks expire at the
// first sweep (CheckTimeOut, at most every 60 s on BP::OSTime) after their
// finish time.
//
// One process-wide table (Instance()) owning its tasks.
// Results: 0, KEP_FAIL (1), KEP_PARA_INVALID (2), KEP_XML_INVALID
// (109100027), KEP_CODE_INVALID (109100047), or the zorv decoder's code.
// Thread: the table and its tasks are guarded by one recursive mutex, held
// for each whole walk or update; reports are sent after it is released.
#pragma once

#include <ace/Message_Block.h>
#include <ace/Recursive_Thread_Mutex.h>

#include <list>
#include <map>
#include <string>

#include "Dispatcher.h"

namespace VESK {
class CXml;
}

typedef enum _OMU_MESSAGE_TRACE_TYPE {
    MESSAGE_TRACE_PU_LOGIN = 1,
    MESSAGE_TRACE_REAL_RECORD = 2,
    MESSAGE_TRACE_REAL_TIME_PLAY = 3,
    MESSAGE_TRACE_UNKNOW = 4
} OMU_MESSAGE_TRACE_TYPE;

typedef enum _ISSENDER { SendPoint = 0, RecvPoint = 1 } ISSENDER;

// One report (cleared before it is filled).
typedef struct _MESSAGE_TRACE_INFO {
    char chLocalobjID[64];
    int iTraceID;
    ISSENDER iIssender;
    char chPeerGeneralID[64];
    char chRcvmsgTimeSec[32];
    char chRcvmsgTimeMs[32];
    int iTraceProtocol;
} MESSAGE_TRACE_INFO, MESSAGE_TRACE_REPORT_INFO;

// One trace task.
class CMessageTrace {
public:
    CMessageTrace() : m_eTraceType(MESSAGE_TRACE_UNKNOW), m_iTraceID(0), m_iTraceFinishTime(0) {}

    int GetTraceID() const { return m_iTraceID; }
    void SetTraceID(int id) { m_iTraceID = id; }
    long long GetFinishTime() const { return m_iTraceFinishTime; }
    void SetFinishTime(long long t) { m_iTraceFinishTime = t; }
    const OMU_MESSAGE_TRACE_TYPE& GetTraceType() const { return m_eTraceType; }
    // Stores 1, 2 or 3; any other value leaves the kind unchanged.
    void SetTraceType(int type);
    std::string GetIpcId() const { return m_strIpcID; }
    std::string GetObjID() const { return m_strObjId; }
    void SetIpcId(const std::string& id) { m_strIpcID = id; }
    void SetObjID(const std::string& id) { m_strObjId = id; }

private:
    OMU_MESSAGE_TRACE_TYPE m_eTraceType;
    int m_iTraceID;
    long long m_iTraceFinishTime;
    std::string m_strIpcID;
    std::string m_strObjId;
};

typedef std::map<int, CMessageTrace*> OMU_MESSAGETRACE_MAP;

class CMessageTraceMgr {
public:
    static CMessageTraceMgr* Instance();
    ~CMessageTraceMgr();

    // A task from a create request; the answer body in rspXml.
    int CreateDeviceMessageTrace(ACE_Message_Block* pMb, VESK::CXml& rspXml);
    // Removes the task of a cancel request; the answer body in rspXml.
    int CancelMessageTraceReq(ACE_Message_Block* pMb, VESK::CXml& rspXml);
    // Appends the trace id of every task of that code and kind; 0.
    int CheckTraceIpcID(const std::string& IpcID, std::list<int>& listTraceID,
                        const OMU_MESSAGE_TRACE_TYPE& eTranceType);
    // One report per listed trace id (MessageXml and strInputExtInfo may be null).
    int CheckDevIDAndSendToOMU(VESK::CXml* MessageXml, const std::string* strInputExtInfo, ISSENDER emuPointer,
                               const std::string& strDevID, BP::enSubsysType emuPeerID,
                               const OMU_MESSAGE_TRACE_TYPE& eTranceType, std::list<int>& listTraceID);
    // The sweep: at most every 60 s, removes the tasks whose finish time has passed; 0.
    int CheckTimeOut();

    int GetTraceInfoFromXml(ACE_Message_Block* pMb, CMessageTrace* pTrace);
    int InsertTraceInfo(CMessageTrace* pTrace);
    int SetCreateMessageTraceRspXml(VESK::CXml& rspXml, CMessageTrace* pTrace);
    int SetMessageTraceReportInfo(ISSENDER& emuPointer, const std::string& strDevID, BP::enSubsysType& emuPeerID,
                                  std::list<int>::iterator& it, MESSAGE_TRACE_INFO& stInfo);
    int SetMessageTraceReportXml(MESSAGE_TRACE_INFO& stInfo, std::string strMessage, std::string strExtInfo);
    void FreeMessageTraceMap();

    // Inspection and tests.
    size_t GetTraceCount();
    bool GetTrace(int iTraceID, CMessageTrace& copy);
    long long GetLastCheckTime() const { return m_lastCheckTime; }

private:
    CMessageTraceMgr();
    CMessageTraceMgr(const CMessageTraceMgr&) = delete;
    CMessageTraceMgr& operator=(const CMessageTraceMgr&) = delete;

    static CMessageTraceMgr m_instance;

    OMU_MESSAGETRACE_MAP m_MessageTraceMap;
    ACE_Recursive_Thread_Mutex m_MessageTraceMapMutex;
    long long m_lastCheckTime;  // guarded by m_MessageTraceMapMutex
};
