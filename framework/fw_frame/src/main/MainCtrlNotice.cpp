#include "MainCtrl.h"
#include "MainCtrlNotice.h"

#include "OMAdapter.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"

#include <ace/Guard_T.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace BP {

namespace {

typedef ACE_Guard<ACE_Thread_Mutex> Guard;

// A notice's record copied into aligned memory with a zero byte after it, so
// that a hook may read it (and a text at its end) safely. Empty when the
// command carries fewer than `minimum` bytes.
class NoticeBody {
public:
    NoticeBody(CCmd* cmd, size_t minimum) {
        ACE_Message_Block* block = cmd != nullptr ? cmd->GetMsgBlock() : nullptr;
        if (block == nullptr) {
            return;
        }
        m_length = block->length();
        if (m_length < minimum) {
            m_short = true;
            return;
        }
        m_storage.assign(m_length / sizeof(std::max_align_t) + 2, std::max_align_t());
        std::memset(m_storage.data(), 0, m_storage.size() * sizeof(std::max_align_t));
        std::memcpy(m_storage.data(), block->rd_ptr(), m_length);
    }
    bool HasBlock() const { return !m_storage.empty(); }
    bool IsShort() const { return m_short; }
    size_t Length() const { return m_length; }
    template <typename T>
    T* As() {
        return reinterpret_cast<T*>(m_storage.data());
    }
    const char* Bytes() const { return reinterpret_cast<const char*>(m_storage.data()); }

private:
    std::vector<std::max_align_t> m_storage;
    size_t m_length = 0;
    bool m_short = false;
};

std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

int64_t WallClock() { return static_cast<int64_t>(::time(nullptr)); }

}  // namespace

// ---------------------------------------------------------------- CLinkStatusAlarmMgr

CLinkStatusAlarmMgr& CLinkStatusAlarmMgr::Instance() {
    static CLinkStatusAlarmMgr instance;
    return instance;
}

CLinkStatusAlarmMgr::~CLinkStatusAlarmMgr() { Clear(); }

std::string CLinkStatusAlarmMgr::MakeKey(int netElementType, const tagLinkStatusReportInfo* report) {
    char key[72] = {0};
    const std::string linkId = FieldText(report->LinkId, sizeof(report->LinkId));
    std::snprintf(key, sizeof(key), "%d%s", netElementType, linkId.c_str());
    return key;
}

LinkStatusAlarmRecord* CLinkStatusAlarmMgr::NewRecord(int netElementType, const tagLinkStatusReportInfo* report) {
    LinkStatusAlarmRecord* record = new (std::nothrow) LinkStatusAlarmRecord;
    if (record == nullptr) {
        return nullptr;
    }
    std::memcpy(&record->report, report, sizeof(record->report));
    record->tFileTime = WallClock();
    record->iNetElementType = netElementType;
    return record;
}

int CLinkStatusAlarmMgr::AddAlarm(int netElementType, const tagLinkStatusReportInfo* report) {
    if (report == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Link Status Alarm manager Add Alarm fail", "%s", "parameter invalid");
        return 1;
    }
    KEP_LOGLINE_DEBUG("Link Status Alarm Mgr Add Alarm");
    const std::string key = MakeKey(netElementType, report);
    Guard guard(m_mutex);
    if (report->LinkStatus == LSTATE_OPEN) {
        AlarmMap::iterator closed = m_mapCloseAlarm.find(key);
        if (closed != m_mapCloseAlarm.end()) {
            KEP_LOGLINE_DEBUG("close and open alarm will be delete");
            delete closed->second;
            m_mapCloseAlarm.erase(closed);
            return 0;
        }
        AlarmMap::iterator opened = m_mapOpenAlarm.find(key);
        if (opened != m_mapOpenAlarm.end()) {
            KEP_LOGLINE_DEBUG("open alarm will be updated");
            LinkStatusAlarmRecord* record = NewRecord(netElementType, report);
            if (record == nullptr) {
                KEP_LOGLINE_DEBUG("open alarm updated fail,new struct fail");
                return 1;
            }
            delete opened->second;
            opened->second = record;
            return 0;
        }
        KEP_LOGLINE_DEBUG("open alarm will be inserted");
        LinkStatusAlarmRecord* record = NewRecord(netElementType, report);
        if (record == nullptr) {
            KEP_LOGLINE_DEBUG("open alarm inserted fail,new struct fail");
            return 1;
        }
        m_mapOpenAlarm[key] = record;
        return 0;
    }
    if (report->LinkStatus == LSTATE_COMPLETE) {
        if (m_mapCloseAlarm.find(key) != m_mapCloseAlarm.end()) {
            KEP_LOGLINE_DEBUG("alarm already in the map");
            return 0;
        }
        KEP_LOGLINE_DEBUG("close alarm will be inserted");
        LinkStatusAlarmRecord* record = NewRecord(netElementType, report);
        if (record == nullptr) {
            KEP_LOGLINE_DEBUG("close alarm inserted fail,new struct fail");
            return 1;
        }
        m_mapCloseAlarm[key] = record;
        return 0;
    }
    return 0;
}

LinkStatusAlarmRecord* CLinkStatusAlarmMgr::GetAlarm() {
    Guard guard(m_mutex);
    if (!m_mapOpenAlarm.empty()) {
        AlarmMap::iterator first = m_mapOpenAlarm.begin();
        LinkStatusAlarmRecord* record = first->second;
        m_mapOpenAlarm.erase(first);
        KEP_LOGLINE_DEBUG("push a link open alarm");
        return record;
    }
    const int64_t now = WallClock();
    for (AlarmMap::iterator it = m_mapCloseAlarm.begin(); it != m_mapCloseAlarm.end(); ++it) {
        const int64_t age = now - it->second->tFileTime;
        if (age >= CLOSE_HOLD_SECONDS) {
            LinkStatusAlarmRecord* record = it->second;
            m_mapCloseAlarm.erase(it);
            KEP_LOGLINE_DEBUG("push a link close alarm");
            return record;
        }
    }
    return nullptr;
}

void CLinkStatusAlarmMgr::Clear() {
    Guard guard(m_mutex);
    for (AlarmMap::iterator it = m_mapOpenAlarm.begin(); it != m_mapOpenAlarm.end(); ++it) {
        delete it->second;
    }
    m_mapOpenAlarm.clear();
    for (AlarmMap::iterator it = m_mapCloseAlarm.begin(); it != m_mapCloseAlarm.end(); ++it) {
        delete it->second;
    }
    m_mapCloseAlarm.clear();
}

size_t CLinkStatusAlarmMgr::GetOpenCount() {
    Guard guard(m_mutex);
    return m_mapOpenAlarm.size();
}

size_t CLinkStatusAlarmMgr::GetCloseCount() {
    Guard guard(m_mutex);
    return m_mapCloseAlarm.size();
}

// ---------------------------------------------------------------- CMsgFlowStatistic

CMsgFlowStatistic& CMsgFlowStatistic::GetInstance() {
    static CMsgFlowStatistic instance;
    return instance;
}

void CMsgFlowStatistic::Init() {
    Guard guard(m_mutex);
    m_tCurSecond = ::time(nullptr);
}

bool CMsgFlowStatistic::IsOverload(bool input) {
    const time_t now = ::time(nullptr);
    unsigned inputCount = 0;
    unsigned outputCount = 0;
    {
        Guard guard(m_mutex);
        if (input) {
            ++m_uiInputCnt;
        } else {
            ++m_uiOutputCnt;
        }
        if (now != m_tCurSecond) {
            m_uiInputCnt = 0;
            m_uiOutputCnt = 0;
            m_tCurSecond = now;
            return false;
        }
        inputCount = m_uiInputCnt;
        outputCount = m_uiOutputCnt;
    }
    const unsigned limit = m_uiMaxMsgCntPerSec;
    if (static_cast<unsigned long long>(inputCount) + outputCount < limit) {
        return false;
    }
    KEP_LOGLINE_WARN("check msg overload", "output_spd=%u, input_spd =%u, max_spd=%u", outputCount, inputCount, limit);
    return true;
}

bool CMsgFlowStatistic::IsLocusOverLoad(unsigned msgType, bool input) {
    if (!IsOverload(input)) {
        return false;
    }
    KEP_LOGLINE_WARN("check msg flow", "discard this message: msg_id = 0x%04x", msgType);
    return true;
}

// ---------------------------------------------------------------- main control notices

void CMainCtrl::LinkStatusReport(CCmd* cmd) {
    NoticeBody body(cmd, sizeof(tagLinkStatusReportInfo));
    if (body.IsShort()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "report link status", "record too short, length=%u",
                          static_cast<unsigned>(body.Length()));
        return;
    }
    if (!body.HasBlock()) {
        return;
    }
    tagLinkStatusReportInfo* report = body.As<tagLinkStatusReportInfo>();
    KEP_LOGLINE_INFO("report link status ",
                     "ReqID=[0x%04x],Thread=[0x%04x],ServerID=%u,CmdType=%d, CMDversionInfo=%u, "
                     "LINK_STATUS_REPORT_Version = %u",
                     cmd->GetReqID(), static_cast<unsigned>(cmd->GetThreadID()), cmd->GetServiceID(),
                     static_cast<int>(cmd->GetCmdType()), cmd->GetNetLinkVersion(), report->VersionInfo);
    char linkId[41] = {0};
    std::memcpy(linkId, report->LinkId, sizeof(report->LinkId));
    // The peer's name runs from DevName to the first zero byte of the block.
    const size_t nameOffset = offsetof(tagLinkStatusReportInfo, DevName);
    const std::string name = FieldText(body.Bytes() + nameOffset, body.Length() - nameOffset);
    const std::string peerIp = FieldText(report->PeerIPAddr, sizeof(report->PeerIPAddr));
    const int elementType = cmd->GetNetElemType();
    const int peerPort = static_cast<int>(report->PeerPort);
    switch (report->LinkStatus) {
        case LSTATE_OPEN:
            CLinkStatusAlarmMgr::Instance().AddAlarm(elementType, report);
            OnLinkOpened(name, elementType, linkId, peerIp, peerPort);
            OnLinkOpened(elementType, report);
            break;
        case LSTATE_COMPLETE:
            CLinkStatusAlarmMgr::Instance().AddAlarm(elementType, report);
            OnLinkClosed(name, elementType, linkId, peerIp, peerPort);
            OnLinkClosed(elementType, report);
            break;
        case LSTATE_TIMEOUT:
            OnLinkTimeout(name, elementType, linkId, peerIp, peerPort);
            OnLinkTimeout(elementType, report);
            break;
        default:
            KEP_LOGLINE_INFO("Link status is invalid", "Link=%d", static_cast<int>(report->LinkStatus));
            break;
    }
}

void CMainCtrl::ProcessLinkStatusAlarm() {
    CLinkStatusAlarmMgr& mgr = CLinkStatusAlarmMgr::Instance();
    while (LinkStatusAlarmRecord* record = mgr.GetAlarm()) {
        const std::string linkId = FieldText(record->report.LinkId, sizeof(record->report.LinkId));
        KEP_LOGLINE_DEBUG("push a link status alarm,NetElementType:%d, LinkID:%s, status:%d", record->iNetElementType,
                          linkId.c_str(), static_cast<int>(record->report.LinkStatus));
        OnLinkStatusWarn(record->iNetElementType, &record->report);
        delete record;
    }
}

void CMainCtrl::FluxControlWarn(CCmd* cmd) {
    KEP_LOGLINE_INFO("push flux control warn", "%s", "");
    NoticeBody body(cmd, offsetof(fluxControlWarnInfo, pThreadName));
    if (!body.HasBlock()) {
        return;
    }
    fluxControlWarnInfo* info = body.As<fluxControlWarnInfo>();
    if (info->bIsFluxControlWarn) {
        KEP_LOGLINE_INFO("flux control produce warn", "level=%u", info->uiLevel);
        OnFluxControlWarn(info);
    } else {
        KEP_LOGLINE_INFO("flux control resume warn", "level=%u", info->uiLevel);
        OnFluxControlResume(info);
    }
}

void CMainCtrl::LogWarn(CCmd* cmd) {
    KEP_LOGLINE_INFO("push log warn", "%s", "");
    NoticeBody body(cmd, sizeof(LogAlarmInfo));
    if (body.HasBlock()) {
        OnLogWarn(body.As<LogAlarmInfo>());
    }
}

void CMainCtrl::DBWarn(CCmd* cmd) {
    KEP_LOGLINE_INFO("push db warn", "%s", "");
    NoticeBody body(cmd, sizeof(DBAlarmInfo));
    if (body.HasBlock()) {
        OnDBWarn(body.As<DBAlarmInfo>());
    }
}

void CMainCtrl::ConfigWarn(CCmd* cmd) {
    KEP_LOGLINE_INFO("push config warn", "%s", "");
    NoticeBody body(cmd, sizeof(ConfigAlarmInfo));
    if (body.HasBlock()) {
        OnConfigWarn(body.As<ConfigAlarmInfo>());
    }
}

// ---------------------------------------------------------------- default hooks

void CMainCtrl::OnLinkOpened(const std::string& /*strDevName*/, int iNetElementType, const std::string& strLinkID,
                             const std::string& strIP, int iPort) {
    KEP_LOGLINE_INFO("Link Opened", "netelementtype=%d, linkID=%s, peer=%s:%d", iNetElementType, strLinkID.c_str(),
                     strIP.c_str(), iPort);
}

void CMainCtrl::OnLinkClosed(const std::string& /*strDevName*/, int iNetElementType, const std::string& strLinkID,
                             const std::string& strIP, int iPort) {
    KEP_LOGLINE_INFO("Link Closed", "netelementtype=%d, linkID=%s, peer=%s:%d", iNetElementType, strLinkID.c_str(),
                     strIP.c_str(), iPort);
}

void CMainCtrl::OnLinkTimeout(const std::string& /*strDevName*/, int iNetElementType, const std::string& strLinkID,
                              const std::string& strIP, int iPort) {
    KEP_LOGLINE_INFO("Link Time out", "netelementtype=%d, linkID=%s, peer=%s:%d", iNetElementType, strLinkID.c_str(),
                     strIP.c_str(), iPort);
}

void CMainCtrl::OnLinkOpened(int /*iNetElementType*/, tagLinkStatusReportInfo* /*pInfo*/) {}
void CMainCtrl::OnLinkClosed(int /*iNetElementType*/, tagLinkStatusReportInfo* /*pInfo*/) {}
void CMainCtrl::OnLinkTimeout(int /*iNetElementType*/, tagLinkStatusReportInfo* /*pInfo*/) {}
void CMainCtrl::OnLinkStatusWarn(int /*iNetElementType*/, tagLinkStatusReportInfo* /*pInfo*/) {}
void CMainCtrl::OnFluxControlWarn(fluxControlWarnInfo* /*pInfo*/) {}
void CMainCtrl::OnFluxControlResume(fluxControlWarnInfo* /*pInfo*/) {}
void CMainCtrl::OnLogWarn(LogAlarmInfo* /*pLogAlarmInfo*/) {}
void CMainCtrl::OnDBWarn(DBAlarmInfo* /*pDBAlarmInfo*/) {}
void CMainCtrl::OnConfigWarn(ConfigAlarmInfo* /*pConfigAlarmInfo*/) {}

}  // namespace BP
