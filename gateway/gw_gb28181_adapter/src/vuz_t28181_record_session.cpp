#include "vuz_t28181_record_session.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzUtility.h"

namespace {

const char kDeviceTimeFormat[] = "%04d-%02d-%02dT%02d:%02d:%02d";
const char kCompactFormat[] = "%04d%02d%02d%02d%02d%02d";

// The device's local time text to UTC "YYYYMMDDhhmmss" in out (33 bytes).
void ToUtc(const char* text, char* out) {
    char scratch[64] = {0};
    CVuzUtility& util = CVuzUtility::Instance();
    util.TransUTCFormatToLocalEx(scratch, text, kDeviceTimeFormat, kCompactFormat);
    char first[33] = {0};
    util.TransLocalFormatToUTC(first, scratch, "YYYYMMDDhhmmss");
    std::memset(out, 0, 33);
    util.TransLocalFormatToUTC(out, first, "YYYYMMDDhhmmss");
}

}  // namespace

RecordSession::RecordSession(const std::string& cameraId, const std::string& key) : id(cameraId), sessionKey(key) {
    sessionSem = new (std::nothrow) ACE_Thread_Semaphore(0, nullptr, nullptr, 2147483647);
}

RecordSession::~RecordSession() { delete sessionSem; }

int RecordSession::Wait(int timeoutSec) {
    if (sessionSem == nullptr) {
        KEP_LOGLINE_ERROR(1, "Record session", "sessionSem is null, deviceID=%s", id.c_str());
        return -1;
    }
    ACE_Time_Value deadline(static_cast<time_t>(BP::OSTime::Time() + timeoutSec));
    if (sessionSem->acquire(deadline) != 0) {
        KEP_LOGLINE_ERROR(1, "Record session", "Record search is timeout, deviceID=%s", id.c_str());
        return -1;
    }
    return 0;
}

void RecordSession::GetTotalRecords(std::list<_GET_PU_RECORD_DATA_LIST>& out) {
    {
        std::lock_guard<std::mutex> lock(totalRecordListMutex);
        out.insert(out.end(), totalRecordList.begin(), totalRecordList.end());
    }
    Print(out);
}

void RecordSession::Print(std::list<_GET_PU_RECORD_DATA_LIST>& items) {
    for (const _GET_PU_RECORD_DATA_LIST& i : items) {
        KEP_LOGLINE_INFO("result ", "method=%d, type=%s, start=%s, end=%s, name=%s", i.iRecordMethod, i.chRecordType,
                         i.chStartTime, i.chEndTime, i.chFileName);
    }
    KEP_LOGLINE_INFO("result ", "num=%d", static_cast<int>(items.size()));
}

int RecordSession::HandleRecordInfoResponse(const std::string& body) {
    std::list<_GET_PU_RECORD_DATA_LIST> items;
    int sumNum = 0;
    int rc = ParseSipRecordListXml(body, sumNum, items);
    if (rc != 0) {
        KEP_LOGLINE_ERROR(1, "Record session", "Failed to Parse RecordList, id=%s, body=%s", id.c_str(), body.c_str());
        if (sessionSem != nullptr) sessionSem->release();
        return rc;
    }
    if (recordSum <= 0) recordSum = sumNum;
    Print(items);
    size_t total;
    {
        std::lock_guard<std::mutex> lock(totalRecordListMutex);
        totalRecordList.insert(totalRecordList.end(), items.begin(), items.end());
        total = totalRecordList.size();
    }
    if (recordSum <= static_cast<int>(total)) {
        if (sessionSem != nullptr) sessionSem->release();
        KEP_LOGLINE_INFO("Record session", "recv record info list is end, id=%s", id.c_str());
    }
    KEP_LOGLINE_INFO("Record session", "Get RecordInfo List id=%s, recordNum=%lu, sumNum=%d, total=%d", id.c_str(),
                     static_cast<unsigned long>(items.size()), static_cast<int>(total), recordSum);
    return 0;
}

int RecordSession::ParseSipRecordListXml(const std::string& body, int& sumNum,
                                         std::list<_GET_PU_RECORD_DATA_LIST>& items) {
    VESK::CXml xml;
    if (!xml.Parse(body.c_str())) {
        KEP_LOGLINE_ERROR(1, "Record session", "Parse XML[%s] msg failed, id=%s", body.c_str(), id.c_str());
        return 1;
    }
    if (!xml.FindElem("Response") || !xml.IntoElem()) {
        KEP_LOGLINE_ERROR(1, "Record session", "Response is not found, T28181 lens[%s].", id.c_str());
        return 1;
    }
    if (xml.FindElem("SumNum") && xml.GetElemValue()[0] != '\0') sumNum = std::atoi(xml.GetElemValue());
    if (!xml.FindElem("RecordList")) {
        KEP_LOGLINE_ERROR(1, "Record session", "RecordList is not found, T28181 lens[%s].", id.c_str());
        return 1;
    }
    ParseSipRecordListXml4Item(xml, items);
    return 0;
}

void RecordSession::ParseSipRecordListXml4Item(VESK::CXml& xml, std::list<_GET_PU_RECORD_DATA_LIST>& items) {
    if (xml.IntoElem() && xml.FindElem("Item")) {
        do {
            if (std::strcmp(xml.GetElem(), "Item") != 0) continue;
            _GET_PU_RECORD_DATA_LIST item;
            std::memset(&item, 0, sizeof(item));
            if (!xml.IntoElem()) break;
            if (ParseSipRecordListXml4Time(xml, item) != 0) break;  // this item and the rest are dropped
            std::strcpy(item.chRecordType, "010");
            item.iRecordMethod = 1;
            item.iIsFullRecord = 0;
            items.push_back(item);
            xml.OutOfElem();
        } while (xml.NextElem());
    }
    KEP_LOGLINE_INFO("Record session", "%s", "not found RecordList data.");
}

int RecordSession::ParseSipRecordListXml4Time(VESK::CXml& xml, _GET_PU_RECORD_DATA_LIST& item) {
    std::string start;
    if (xml.FindElem("StartTime")) {
        start = xml.GetElemValue();
        if (start.empty()) {
            KEP_LOGLINE_ERROR(1, "Record session", "The StartTime id attribute is not found, T28181 lens[%s].",
                              id.c_str());
            return 1;
        }
    }
    ToUtc(start.c_str(), item.chStartTime);
    std::string end = start;
    if (xml.FindElem("EndTime")) {
        end = xml.GetElemValue();
        if (end.empty()) {
            KEP_LOGLINE_ERROR(1, "Record session", "The EndTime attribute is not found, T28181 lens[%s].", id.c_str());
            return 1;
        }
    }
    ToUtc(end.c_str(), item.chEndTime);
    return 0;
}

RecordSessionMgr* RecordSessionMgr::GetInstance() {
    static RecordSessionMgr instance;
    return &instance;
}

RecordSession* RecordSessionMgr::CreateRecordSession(const std::string& cameraID, const std::string& key) {
    DestroyRecordSession(key);
    RecordSession* session = new (std::nothrow) RecordSession(cameraID, key);
    if (session == nullptr) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Record session Mgr", "%s", "Failed to create RecordSession");
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(recordSessionListMutex);
    recordSessionList.push_back(session);
    return session;
}

RecordSession* RecordSessionMgr::GetRecordSession(const std::string& key) {
    for (RecordSession* s : recordSessionList) {
        if (s->IsEqual(key)) return s;
    }
    return nullptr;
}

void RecordSessionMgr::DestroyRecordSession(const std::string& key) {
    std::lock_guard<std::mutex> lock(recordSessionListMutex);
    for (auto it = recordSessionList.begin(); it != recordSessionList.end(); ++it) {
        if ((*it)->IsEqual(key)) {
            delete *it;
            recordSessionList.erase(it);
            return;
        }
    }
}

std::string RecordSessionMgr::GetBodySN(std::string body) {
    VESK::CXml xml;
    if (!xml.Parse(body.c_str())) {
        KEP_LOGLINE_ERROR(1, "T28181 GetBodySN", "Failed to parse msg, body=%s", body.c_str());
        return std::string();
    }
    const char* sn = xml.GetElemValueEx("Response/SN");
    if (sn == nullptr || sn[0] == '\0') {
        KEP_LOGLINE_ERROR(1, "T28181 GetBodySN", "result is empty, body=%s", body.c_str());
        return std::string();
    }
    return sn;
}

void RecordSessionMgr::HandleRecordInfoResponse(KepVesk::SipStack::SipStackAgentMsg* msg) {
    if (msg == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point sipMsg is null.", "%s", "Make sure there is something wrong");
        return;
    }
    const std::string& body = msg->GetBody();
    const std::string sn = GetBodySN(body);
    std::lock_guard<std::mutex> lock(recordSessionListMutex);
    RecordSession* session = GetRecordSession(sn);
    if (session == nullptr) {
        KEP_LOGLINE_ERROR(1, "Record session Mgr", "Failed to get record session, sn=%s, body=%s", sn.c_str(),
                          body.c_str());
        return;
    }
    session->HandleRecordInfoResponse(body);
}
