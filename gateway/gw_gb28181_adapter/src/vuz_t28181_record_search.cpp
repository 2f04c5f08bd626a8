#include "vuz_t28181_record_search.h"

#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzUtility.h"
#include "vuz_t28181_msg_trans.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_record_session.h"
#include "vuz_t28181_sdk.h"

namespace {

std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// "YYYYMMDDhhmmss" (UTC) as local "YYYY-MM-DDThh:mm:ss".
std::string LocalTime(const char* utc, size_t size) {
    char out[30] = {0};
    const std::string text = Field(utc, size);
    CVuzUtility::Instance().TransUTCFormatToLocalEx(out, text.c_str(), "%04d%02d%02d%02d%02d%02d",
                                                    "%04d-%02d-%02dT%02d:%02d:%02d");
    return out;
}

}  // namespace

CT28181RecordSearch::CT28181RecordSearch(const std::string& deviceID, const std::string& cameraID,
                                         const std::string& deviceIP, uint16_t devicePort)
    : deviceID(deviceID), cameraID(cameraID), deviceIP(deviceIP), devicePort(devicePort) {}

std::string CT28181RecordSearch::BuildRecordInfoXml(const _GET_PU_RECORD_INFO& recordInfo, const std::string& sn) {
    const std::string type = Field(recordInfo.chRecordType, sizeof(recordInfo.chRecordType));
    const char* typeText = type == "100" ? "manual" : type == "010" ? "time" : type == "001" ? "alarm" : "all";
    return CMsgTrans::BuildBody("UTF-8", "Query",
                                {{"CmdType", "RecordInfo"},
                                 {"SN", sn},
                                 {"DeviceID", cameraID},
                                 {"StartTime", LocalTime(recordInfo.chFromTime, sizeof(recordInfo.chFromTime))},
                                 {"EndTime", LocalTime(recordInfo.chToTime, sizeof(recordInfo.chToTime))},
                                 {"Type", typeText},
                                 {"IndistinctQuery", "1"}});
}

int CT28181RecordSearch::SearchRecords(_GET_PU_RECORD_INFO& recordInfo,
                                       std::list<_GET_PU_RECORD_DATA_LIST>& recordList) {
    const char title[] = "CT28181RecordSearch::SearchRecords";
    const std::string sn = CT28181SDK::GetT28181RecordSearchSn();
    const std::string body = BuildRecordInfoXml(recordInfo, sn);
    KEP_LOGLINE_INFO(title, "Begin to search records, cameraID=%s, sn=%s, msg=%s", cameraID.c_str(), sn.c_str(),
                     body.c_str());
    RecordSessionMgr* mgr = RecordSessionMgr::GetInstance();
    RecordSession* session = mgr->CreateRecordSession(cameraID, sn);
    if (session == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PU_RECORD_LIST_ERROR, title,
                          "Failed to create record session, deviceID=%s, cameraID=%s, sn=%s", deviceID.c_str(),
                          cameraID.c_str(), sn.c_str());
        return KEP_VUZ_GET_PU_RECORD_LIST_ERROR;
    }
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    if (connector == nullptr || !connector->sendMessageReq(body, deviceIP, devicePort, deviceID)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PU_RECORD_LIST_ERROR, title,
                          "Failed to send record search msg, cameraID=%s, sn=%s", cameraID.c_str(), sn.c_str());
        mgr->DestroyRecordSession(sn);
        return KEP_VUZ_GET_PU_RECORD_LIST_ERROR;
    }
    session->Wait(kWaitSeconds);  // a time-out is logged by the session; what arrived is kept
    session->GetTotalRecords(recordList);
    recordInfo.iRealNum = static_cast<int32_t>(recordList.size());
    recordInfo.iAdaptFromIndex = 1;
    recordInfo.iAdaptToIndex = recordInfo.iRealNum;
    mgr->DestroyRecordSession(sn);
    KEP_LOGLINE_INFO(title, "Succeed to search records,cameraID=%s,num=%d", cameraID.c_str(), recordInfo.iRealNum);
    return 0;
}
