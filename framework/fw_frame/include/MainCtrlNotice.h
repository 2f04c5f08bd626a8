// Records of the internal notices to the main control (0x8001 link status,
// 0x8003 log file), the link-status alarm holder and the per-second message
// counter.
#pragma once

#include "NetLinkDefs.h"

#include <ace/Thread_Mutex.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>

namespace BP {

#pragma pack(push, 1)
// Body of the 0x8001 notice (host byte order).
struct tagLinkStatusReportInfo {
    int32_t LinkStatus;  // enLinkState
    char LinkId[40];     // may fill all 40 bytes
    char DevId[40];
    char PeerIPAddr[16];
    uint32_t PeerPort;
    char LocalIPAddr[16];
    uint32_t LocalPort;
    uint32_t DevNameLen;
    char DevName[1];  // first byte of the peer's name
    uint32_t VersionInfo;
};
#pragma pack(pop)
static_assert(sizeof(tagLinkStatusReportInfo) == 133, "link status report is 133 bytes");
typedef tagLinkStatusReportInfo LINK_STATUS_REPORT_INFO;

// Body of the 0x8003 notice.
struct LogAlarmInfo {
    uint32_t uiErrorCode;
    char szPathname[256];  // folder of the log file
    char szFilename[96];   // file name alone
};
static_assert(sizeof(LogAlarmInfo) == 356, "log alarm record is 356 bytes");

// One held link-status alarm.
struct LinkStatusAlarmRecord {
    tagLinkStatusReportInfo report;
    int64_t tFileTime;  // wall-clock seconds when filed
    int32_t iNetElementType;
};

// Holds link open and close reports so that a link that closes and opens
// again within 15 s raises no alarm.
class CLinkStatusAlarmMgr {
public:
    static constexpr int64_t CLOSE_HOLD_SECONDS = 15;

    static CLinkStatusAlarmMgr& Instance();
    CLinkStatusAlarmMgr* operator->() { return this; }
    ~CLinkStatusAlarmMgr();
    CLinkStatusAlarmMgr(const CLinkStatusAlarmMgr&) = delete;
    CLinkStatusAlarmMgr& operator=(const CLinkStatusAlarmMgr&) = delete;

    // Files an open (2) or close (4) report; other states are not held. 0 or 1.
    int AddAlarm(int netElementType, const tagLinkStatusReportInfo* report);
    // The next alarm due (the caller owns it, delete it), or null: first any
    // open alarm, else the first close alarm held 15 s or more.
    LinkStatusAlarmRecord* GetAlarm();
    // Frees everything held.
    void Clear();
    // Number of held open and close alarms.
    size_t GetOpenCount();
    size_t GetCloseCount();

    // The key of a link: the element type in decimal followed by the link id.
    static std::string MakeKey(int netElementType, const tagLinkStatusReportInfo* report);

private:
    CLinkStatusAlarmMgr() = default;
    typedef std::map<std::string, LinkStatusAlarmRecord*> AlarmMap;
    static LinkStatusAlarmRecord* NewRecord(int netElementType, const tagLinkStatusReportInfo* report);

    AlarmMap m_mapCloseAlarm;
    AlarmMap m_mapOpenAlarm;
    ACE_Thread_Mutex m_mutex;
};

// Per-second count of incoming and outgoing messages.
class CMsgFlowStatistic {
public:
    static constexpr unsigned DEFAULT_MAX_MSG_PER_SEC = 1000;

    static CMsgFlowStatistic& GetInstance();
    CMsgFlowStatistic* operator->() { return this; }
    CMsgFlowStatistic(const CMsgFlowStatistic&) = delete;
    CMsgFlowStatistic& operator=(const CMsgFlowStatistic&) = delete;

    // Starts counting from now.
    void Init();
    // Counts one message; true when input plus output of the current second
    // reached the limit.
    bool IsOverload(bool input);
    // As IsOverload, with a warning naming the message (the caller drops it on true).
    bool IsLocusOverLoad(unsigned msgType, bool input);
    void SetMaxMsgCntPerSec(unsigned limit) { m_uiMaxMsgCntPerSec.store(limit); }
    unsigned GetMaxMsgCntPerSec() const { return m_uiMaxMsgCntPerSec.load(); }

private:
    CMsgFlowStatistic() = default;

    time_t m_tCurSecond = 0;
    unsigned m_uiOutputCnt = 0;
    unsigned m_uiInputCnt = 0;
    std::atomic<unsigned> m_uiMaxMsgCntPerSec{DEFAULT_MAX_MSG_PER_SEC};
    ACE_Thread_Mutex m_mutex;
};

}  // namespace BP
