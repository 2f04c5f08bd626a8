// Error report manager: per-thread error records and the report thread.
#include "VuzErrorMgr.h"

#include <ace/Guard_T.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "BPMemStat.h"
#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "TransactionMgr.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzUtility.h"
#include "ZorvMsgType.h"
#include "KepLogLine.h"

VUZErrorMgr VUZErrorMgr::m_this;

namespace {

const size_t kDetailMax = 4096;
const size_t kMaxQueuedReports = 40;  // a record is queued while the queue holds at most this many
const int64_t kRecordLifetime = 60;
const int64_t kRepeatWindow = 30;
const size_t kReportThreadStack = 131072;

// "<func> failed because <reason>." ; empty when the reason cannot be formatted.
std::string getDetailError(const char* func, const char* format, va_list args) {
    char buffer[kDetailMax + 1] = {0};
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (n < 0 || static_cast<size_t>(n) > kDetailMax) {
        return std::string();
    }
    std::string detail = std::string(func) + " failed " + "because " + buffer;
    if (detail.back() != '.') {
        detail += '.';
    }
    return detail;
}

void AddText(VESK::CXml& xml, const char* name, const std::string& value) {
    xml.AddElem(name);
    xml.SetElemValue(value.c_str());
}

void AddFirstChildText(VESK::CXml& xml, const char* name, const std::string& value) {
    xml.AddChildElem(name);
    xml.IntoElem();
    xml.SetElemValue(value.c_str());
}

std::string ReportKey(const std::string& devCode, int32_t errorCode) { return devCode + std::to_string(errorCode); }

}  // namespace

VUZDevErr::VUZDevErr() : nInfoType(VUZ_ERR_TYPE_DEV), nErrorCode(1), nTicks(static_cast<int64_t>(std::time(nullptr))) {}

VUZDevErr::VUZDevErr(const DevPair& devPair, int32_t errorCode, const std::string& occurTime,
                     const std::string& sourceIP, const std::string& sourceModule, const std::string& detail,
                     const std::string& linkID)
    : nInfoType(VUZ_ERR_TYPE_DEV),
      nErrorCode(errorCode),
      sErrorOccurTime(occurTime),
      sFaultSourceIP(sourceIP),
      sFaultSourceModule(sourceModule),
      sErrDetail(detail),
      sLinkID(linkID),
      nTicks(static_cast<int64_t>(std::time(nullptr))) {
    lisDevCode.push_back(devPair);
}

void VUZDevErr::addDevErr(VUZDevErr& other) {
    if (!lisDevCode.empty()) {
        for (const DevPair& mine : lisDevCode) {
            for (const DevPair& theirs : other.lisDevCode) {
                if (mine == theirs) {
                    return;
                }
            }
        }
    }
    lisDevCode.insert(lisDevCode.end(), other.lisDevCode.begin(), other.lisDevCode.end());
}

int VUZDevErr::fromStruToXml(VESK::CXml& xml) {
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    AddFirstChildText(xml, "InfoType", std::to_string(static_cast<int>(nInfoType)));
    xml.AddElem("DevErrorInfo");
    xml.AddChildElem("DevList");
    xml.IntoElem();
    std::list<DevPair> pairs = lisDevCode;
    if (pairs.empty()) {
        pairs.push_back(DevPair());
    }
    bool first = true;
    for (const DevPair& pair : pairs) {
        if (first) {
            xml.AddChildElem("DevInfo");
            xml.IntoElem();
            first = false;
        } else {
            xml.AddElem("DevInfo");
        }
        AddFirstChildText(xml, "DevCode", pair.first);
        AddText(xml, "ChannelCode", pair.second);
        xml.OutOfElem();
    }
    xml.OutOfElem();
    AddText(xml, "ErrorOccurTime", sErrorOccurTime);
    AddText(xml, "ErrorCode", std::to_string(nErrorCode));
    AddText(xml, "FaultSourceIP", sFaultSourceIP);
    AddText(xml, "FaultSourceModule", sFaultSourceModule);
    AddText(xml, "ErrorDetail", sErrDetail);
    return 0;
}

VUZErrorMgr::VUZErrorMgr() : m_ReportThreadID(), m_bInitial(false), m_StopWork(false), m_bThreadRunning(false) {}

VUZErrorMgr::~VUZErrorMgr() { release(); }

VUZErrorMgr* VUZErrorMgr::getInstance() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_this.mutexToInstance);
    if (!guard.locked()) {
        return nullptr;
    }
    if (!m_this.m_bInitial) {
        // The report thread ends before the objects it uses are destroyed at exit.
        std::atexit([] { VUZErrorMgr::release(); });
        if (m_this.initial() != 0) {
            KEP_LOGLINE_WARN("VUZErrorMgr", "%s", "initial error");
        }
        m_this.m_bInitial = true;
    }
    return &m_this;
}

int VUZErrorMgr::initial() {
    const int result = initialReportThread();
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "VUZErrorMgr", "%s", "Create Thread ReportThread Error");
    }
    return result;
}

int VUZErrorMgr::initialReportThread() {
    if (m_bThreadRunning.load()) {
        return 0;
    }
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        return KEP_CREATE_THREAD_ERROR;
    }
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE);
    pthread_attr_setstacksize(&attr, kReportThreadStack);
    m_bThreadRunning = true;
    const int result = pthread_create(&m_ReportThreadID, &attr, &VUZErrorMgr::reportThreadEntry, this);
    pthread_attr_destroy(&attr);
    if (result != 0) {
        m_bThreadRunning = false;
        return KEP_CREATE_THREAD_ERROR;
    }
    VuzUtility().pthreadSetThreadname(static_cast<unsigned long>(m_ReportThreadID), "ErrorReport");
    return 0;
}

void* VUZErrorMgr::reportThreadEntry(void* arg) {
    static_cast<VUZErrorMgr*>(arg)->reportThread();
    return nullptr;
}

void VUZErrorMgr::SetClock(std::function<int64_t()> clock) {
    std::lock_guard<std::mutex> guard(m_clockMutex);
    m_clock = clock;
}

int64_t VUZErrorMgr::Now() {
    std::function<int64_t()> clock;
    {
        std::lock_guard<std::mutex> guard(m_clockMutex);
        clock = m_clock;
    }
    return clock ? clock() : static_cast<int64_t>(BP::OSTime::Time());
}

int32_t VUZErrorMgr::CurrentThreadKey() { return static_cast<int32_t>(::syscall(SYS_gettid)); }

std::string VUZErrorMgr::FormatZoneOffset(long secondsEastOfUtc) {
    const char sign = secondsEastOfUtc < 0 ? '-' : '+';
    const long magnitude = secondsEastOfUtc < 0 ? -secondsEastOfUtc : secondsEastOfUtc;
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%c%02ld:%02ld", sign, (magnitude / 3600) % 100, (magnitude % 3600) / 60);
    return buffer;
}

std::string VUZErrorMgr::getTimeString() {
    // The offset is that of the local time written, summer time included.
    const time_t now = std::time(nullptr);
    struct tm local;
    long offset = 0;
    if (localtime_r(&now, &local) != nullptr) {
        offset = local.tm_gmtoff;
    }
    return VuzUtility().GetCurTime() + FormatZoneOffset(offset);
}

void VUZErrorMgr::reportError(const char* cDevCode, const char* cChannelCode, int errNo, const char* cErrDetailFunc,
                              const char* cErrDetailOpt, ...) {
    if (m_StopWork.load()) {
        return;
    }
    const struct {
        const void* pointer;
        const char* title;
    } args[] = {{cDevCode, "Point cDevCode is null."},
                {cChannelCode, "Point cChannelCode is null."},
                {cErrDetailFunc, "Point cErrDetailFunc is null."},
                {cErrDetailOpt, "Point cErrDetailOpt is null."}};
    for (const auto& arg : args) {
        if (arg.pointer == nullptr) {
            KEP_LOGLINE_NULLPTR(arg.title);
            return;
        }
    }
    va_list list;
    va_start(list, cErrDetailOpt);
    const std::string detail = getDetailError(cErrDetailFunc, cErrDetailOpt, list);
    va_end(list);
    const int32_t key = CurrentThreadKey();
    KEP_LOGLINE_ERROR(errNo, "VUZErrorMgr report error", "Tid=[%x], cDevCode = [%s] cErrDetail = [%s]",
                      static_cast<unsigned>(key), cDevCode, detail.c_str());
    saveError(key, cDevCode, cChannelCode, errNo, detail);
}

void VUZErrorMgr::reportHstError(const char* cLinkID, const char* cDevCode, const char* cChannelCode, int errNo,
                                 const char* cErrDetailFunc, const char* cErrDetailOpt, ...) {
    const struct {
        const void* pointer;
        const char* title;
    } args[] = {{cLinkID, "Point cLinkID is null."},
                {cDevCode, "Point cDevCode is null."},
                {cChannelCode, "Point cChannelCode is null."},
                {cErrDetailFunc, "Point cErrDetailFunc is null."},
                {cErrDetailOpt, "Point cErrDetailOpt is null."}};
    for (const auto& arg : args) {
        if (arg.pointer == nullptr) {
            KEP_LOGLINE_NULLPTR(arg.title);
            return;
        }
    }
    va_list list;
    va_start(list, cErrDetailOpt);
    const std::string detail = getDetailError(cErrDetailFunc, cErrDetailOpt, list);
    va_end(list);
    KEP_LOGLINE_ERROR(errNo, "VUZErrorMgr report hst error", "cLinkID = [%s], cDevCode = [%s], cErrDetail = [%s]",
                      cLinkID, cDevCode, detail.c_str());
    saveHstError(cLinkID, cDevCode, cChannelCode, errNo, detail);
}

void VUZErrorMgr::saveError(int nTid, const char* cDevCode, const char* cChannelCode, int errNo,
                            const std::string& detail) {
    VUZDevErr record(VUZDevErr::DevPair(cDevCode, cChannelCode), errNo, getTimeString(),
                     CVuzConfigMgr::Instance()->GetLocalIP(), "VUZ", detail, std::string());
    record.nTicks = Now();
    saveRspErrToMap(nTid, record);
}

void VUZErrorMgr::saveRspErrToMap(int nTid, VUZDevErr& record) {
    ACE_Guard<ACE_Thread_Mutex> guard(mutexToMap);
    if (!guard.locked()) {
        return;
    }
    std::map<int32_t, VUZDevErr*>::iterator it = m_mapError.find(nTid);
    if (it != m_mapError.end()) {
        std::list<VUZDevErr::DevPair>& pairs = it->second->lisDevCode;
        it->second->addDevErr(record);
        size_t dropped = 0;
        while (pairs.size() > VUZ_ERR_DEV_PAIRS_MAX) {
            pairs.pop_front();
            ++dropped;
        }
        if (dropped != 0) {
            const uint64_t total = (m_droppedErrors += dropped);
            KEP_LOGLINE_WARN("Save error.", "Tid=[%x] record full, dropped %zu oldest devices, %llu dropped so far",
                             static_cast<unsigned>(nTid), dropped, static_cast<unsigned long long>(total));
        }
        return;
    }
    if (m_mapError.size() >= VUZ_ERR_RECORDS_MAX) {
        std::map<int32_t, VUZDevErr*>::iterator oldest = m_mapError.begin();
        for (std::map<int32_t, VUZDevErr*>::iterator e = m_mapError.begin(); e != m_mapError.end(); ++e) {
            if (e->second->nTicks < oldest->second->nTicks) {
                oldest = e;
            }
        }
        const uint64_t total = ++m_droppedErrors;
        KEP_LOGLINE_WARN("Save error.", "too many filed errors, dropped the oldest of Tid=[%x], %llu dropped so far",
                         static_cast<unsigned>(oldest->first), static_cast<unsigned long long>(total));
        (void)eraseErrRsp(oldest->first);
    }
    VUZDevErr* copy = new (std::nothrow) VUZDevErr(record);
    if (copy == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pDevErrStru is null.");
        return;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    m_mapError[nTid] = copy;
}

void VUZErrorMgr::saveHstError(const char* cLinkID, const char* cDevCode, const char* cChannelCode, int errNo,
                               const std::string& detail) {
    if (m_StopWork.load()) {
        return;
    }
    VUZDevErr record(VUZDevErr::DevPair(cDevCode, cChannelCode), errNo, getTimeString(),
                     CVuzConfigMgr::Instance()->GetLocalIP(), "VUZ", detail, cLinkID);
    record.nTicks = Now();
    saveReportToList(record);
}

void VUZErrorMgr::saveReportToList(VUZDevErr& record) {
    ACE_Guard<ACE_Thread_Mutex> guard(mutexToList);
    if (!guard.locked() || !checkEnableStorageRpt()) {
        return;
    }
    VUZDevErr* copy = new (std::nothrow) VUZDevErr(record);
    if (copy == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pVUZDevErr is null.");
        return;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    m_lstErr.push_back(copy);
}

bool VUZErrorMgr::checkEnableStorageRpt() {
    return checkEnableStorageRptSubruleCount() && checkEnableStorageRptSubruleMemory();
}

bool VUZErrorMgr::checkEnableStorageRptSubruleCount() { return m_lstErr.size() <= kMaxQueuedReports; }

bool VUZErrorMgr::checkEnableStorageRptSubruleMemory() {
    const int used = 16;
    const int limit = 200;
    return used <= limit;
}

int VUZErrorMgr::getXmlInfoByTidWithDestory(VESK::CXml& xmlResp, int nErrCode) {
    ACE_Guard<ACE_Thread_Mutex> guard(mutexToMap);
    if (!guard.locked()) {
        return KEP_MU_LOCK_NOT_INIT_OK;
    }
    if (m_StopWork.load()) {
        return 0;
    }
    const int32_t key = CurrentThreadKey();
    std::map<int32_t, VUZDevErr*>::iterator it = m_mapError.find(key);
    if (it == m_mapError.end()) {
        return KEP_PARA_INVALID;
    }
    if (nErrCode != -1) {
        it->second->nErrorCode = nErrCode;
    }
    it->second->fromStruToXml(xmlResp);
    unsigned length = 0;
    const char* text = xmlResp.GetXMLStream(length);
    KEP_LOGLINE_INFO("VUZErrorMgr", "xml=%s", text != nullptr ? text : "");
    eraseErrRsp(key);
    return 0;
}

int VUZErrorMgr::eraseErrRsp(int nTid) {
    if (m_mapError.empty()) {
        KEP_LOGLINE_ERROR(2, "VUZErrorMgr", "%s", "the error map is empty");
        return KEP_PARA_INVALID;
    }
    std::map<int32_t, VUZDevErr*>::iterator it = m_mapError.find(nTid);
    if (it == m_mapError.end()) {
        KEP_LOGLINE_ERROR(2, "VUZErrorMgr", "no error of Tid=[%x]", static_cast<unsigned>(nTid));
        return KEP_PARA_INVALID;
    }
    delete it->second;
    BP_MemDec(BP_MEM_ID_MAX);
    m_mapError.erase(it);
    return 0;
}

void VUZErrorMgr::eraseErrRpt() {
    if (m_lstErr.empty()) {
        return;
    }
    delete m_lstErr.front();
    BP_MemDec(BP_MEM_ID_MAX);
    m_lstErr.pop_front();
}

void VUZErrorMgr::removeAllErrRsp() {
    ACE_Guard<ACE_Thread_Mutex> guard(mutexToMap);
    for (auto& entry : m_mapError) {
        delete entry.second;
        BP_MemDec(BP_MEM_ID_MAX);
    }
    m_mapError.clear();
}

void VUZErrorMgr::removeAllErrRpt() {
    ACE_Guard<ACE_Thread_Mutex> guard(mutexToList);
    while (!m_lstErr.empty()) {
        eraseErrRpt();
    }
}

void VUZErrorMgr::removeAllErr() {
    removeAllErrRsp();
    removeAllErrRpt();
}

void VUZErrorMgr::release() {
    VUZErrorMgr& mgr = m_this;
    {
        std::lock_guard<std::mutex> guard(mgr.m_wakeMutex);
        mgr.m_StopWork = true;
    }
    mgr.m_wake.notify_all();
    if (mgr.m_bThreadRunning.load()) {
        pthread_join(mgr.m_ReportThreadID, nullptr);
        mgr.m_bThreadRunning = false;
    }
    mgr.removeAllErr();
    mgr.m_mapResrvRptErr.clear();
}

int VUZErrorMgr::reWork() {
    {
        std::lock_guard<std::mutex> guard(m_this.m_wakeMutex);
        m_this.m_StopWork = false;
    }
    return m_this.initial();
}

size_t VUZErrorMgr::GetQueuedReportCount() {
    ACE_Guard<ACE_Thread_Mutex> guard(mutexToList);
    return m_lstErr.size();
}

size_t VUZErrorMgr::GetFiledErrorCount() {
    ACE_Guard<ACE_Thread_Mutex> guard(mutexToMap);
    return m_mapError.size();
}

void VUZErrorMgr::CheckOverLap(VUZDevErr& record) {
    for (std::list<VUZDevErr::DevPair>::iterator it = record.lisDevCode.begin(); it != record.lisDevCode.end();) {
        if (m_mapResrvRptErr.count(ReportKey(it->first, record.nErrorCode)) != 0) {
            it = record.lisDevCode.erase(it);
        } else {
            ++it;
        }
    }
}

void VUZErrorMgr::sendErrorToSCU(VUZDevErr& record, const std::string& linkID, const std::string& transID) {
    if (record.lisDevCode.empty()) {
        return;
    }
    VESK::CXml xml;
    record.fromStruToXml(xml);
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_INFO("VUZErrorMgr send error to scu", "sLinkID = [%s], sTransID = [%s], xmlResp = [%s]", linkID.c_str(),
                     transID.c_str(), text != nullptr ? text : "");
    CVuzConnectionMgr::Instance().SendReqMsgWithXml(BP::SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_COMMON_INFO_REQ, xml,
                                                    linkID, transID);
}

int VUZErrorMgr::reportThread() {
    for (;;) {
        if (m_StopWork.load()) {
            return 0;
        }
        const int64_t now = Now();
        VUZDevErr* record = nullptr;
        {
            ACE_Guard<ACE_Thread_Mutex> guard(mutexToList);
            if (!guard.locked()) {
                return 1;
            }
            if (!m_lstErr.empty()) {
                record = m_lstErr.front();
                m_lstErr.pop_front();
            }
        }
        if (record != nullptr) {
            CheckOverLap(*record);
            sendErrorToSCU(*record, record->sLinkID, BP::CMKTransID::Instance().GenerateTransID());
            for (const VUZDevErr::DevPair& pair : record->lisDevCode) {
                m_mapResrvRptErr.insert(std::make_pair(ReportKey(pair.first, record->nErrorCode), now));
            }
            delete record;
            BP_MemDec(BP_MEM_ID_MAX);
        }
        {
            ACE_Guard<ACE_Thread_Mutex> guard(mutexToMap);
            if (!guard.locked()) {
                return 1;
            }
            for (std::map<int32_t, VUZDevErr*>::iterator it = m_mapError.begin(); it != m_mapError.end();) {
                if (now - it->second->nTicks > kRecordLifetime) {
                    delete it->second;
                    BP_MemDec(BP_MEM_ID_MAX);
                    it = m_mapError.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (std::map<std::string, int64_t>::iterator it = m_mapResrvRptErr.begin(); it != m_mapResrvRptErr.end();) {
            if (now - it->second > kRepeatWindow) {
                it = m_mapResrvRptErr.erase(it);
            } else {
                ++it;
            }
        }
        std::unique_lock<std::mutex> lock(m_wakeMutex);
        m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_StopWork.load(); });
    }
}
