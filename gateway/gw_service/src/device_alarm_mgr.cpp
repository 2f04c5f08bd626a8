#include "VuzDeviceAlarmMgr.h"

#include <endian.h>

#include <cstring>

#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzUtility.h"

CDeviceAlarmMgr CDeviceAlarmMgr::m_Instance;

namespace {

const char* const kTitle = " CDeviceAlarmMgr::SetVuzAlarmRepMsg. ";

template <size_t N>
bool Fill(char (&field)[N], const std::string& text, const char* name) {
    if (text.size() >= N) {
        KEP_LOGLINE_ERROR(1, kTitle, "strncpy_s stVuzAlarmReport.%s failed!", name);
        return false;
    }
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

CDeviceAlarmMgr& CDeviceAlarmMgr::Instance() { return m_Instance; }

int CDeviceAlarmMgr::getPuDevFormType(const char* alarmType, enPuDevFormType& formType) {
    if (alarmType == nullptr) {
        return -1;
    }
    const std::string text(alarmType);
    const struct {
        const char* name;
        enPuDevFormType form;
    } forms[] = {{"IPC", PU_IPC}, {"DVR", PU_DVR}, {"DVS", PU_DVS}, {"eNVR", PU_eNVR}};
    for (const auto& f : forms) {
        if (text.find(f.name) != std::string::npos) {
            formType = f.form;
            return 0;
        }
    }
    return -1;
}

int CDeviceAlarmMgr::convertVUZAlarmType(std::string& alarmType) {
    if (alarmType.empty()) {
        return -1;
    }
    if (alarmType.find("TYPE_DI") != std::string::npos) {
        alarmType = "ALARM_TYPE_DI";
        return 0;
    }
    if (alarmType.find("SHIELD") != std::string::npos) {
        alarmType = "ALARM_SHIELD";
        return 0;
    }
    return -1;
}

void CDeviceAlarmMgr::SendDevAlarmReportToSCU(KEP_ALARM_REPORT& report, const enPuDevFormType& formType) {
    CVuzConnectionMgr& links = CVuzConnectionMgr::Instance();
    (void)links.sendVUZDeviceAlarmReportToKVO(report, formType);
    std::string type(report.cAlarmType, strnlen(report.cAlarmType, sizeof(report.cAlarmType)));
    (void)convertVUZAlarmType(type);
    if (type.size() >= sizeof(report.cAlarmType)) {
        KEP_LOGLINE_ERROR(1, " CDeviceAlarmMgr::SendDevAlarmReportToSCU ", "%s",
                          "strncpy_s stAlarmReportInfo.cAlarmType failed!");
        return;
    }
    std::memset(report.cAlarmType, 0, sizeof(report.cAlarmType));
    std::memcpy(report.cAlarmType, type.c_str(), type.size());
    (void)links.SendDevAlarmReqMsgToSCU(report);
}

int CDeviceAlarmMgr::BuildVuzAlarmReport(const std::string& alarmType, const std::string& alarmInType,
                                         const std::string& location, const std::string& desc,
                                         VUZ_ALARM_REPORT& report) {
    std::memset(&report, 0, sizeof(report));
    const uint64_t eventId = m_VuzAlarmEventID.fetch_add(1);
    report.iAlarmEventID = static_cast<int64_t>(htobe64(eventId));
    if (!Fill(report.cFac, "VANTOR", "cFac")) {
        return 1;
    }
    CVuzConfigMgr* config = CVuzConfigMgr::Instance();
    const std::string netElementId = config->GetVuzNetElementID();
    if (netElementId.size() <= 3) {
        KEP_LOGLINE_ERROR(1, "CDeviceAlarmMgr::SetVuzAlarmRepMsg.", "strVuzNetElementID.size()[%d] < 4.",
                          static_cast<int>(netElementId.size()));
        return 1;
    }
    if (!Fill(report.cNetEleID, netElementId.substr(4), "cNetEleID")) {
        return 1;
    }
    if (netElementId.size() < sizeof(report.cAlarmInCode)) {
        std::memcpy(report.cAlarmInCode, netElementId.c_str(), netElementId.size() + 1);
    } else {
        KEP_LOGLINE_ERROR(1, "SetVuzAlarmRepMsg", "%s", "memcpy_s failed!");
    }
    std::string occurTime;
    CVuzUtility::Instance().GetCurrentUtcTime(occurTime, "%Y%m%d%H%M%S");
    const std::string where = location.empty() ? config->GetLocalIP() : location;
    if (!Fill(report.cAlarmInName, "RDL_VUZ", "cAlarmInName") || !Fill(report.cAlarmType, alarmType, "cAlarmType") ||
        !Fill(report.cAlarmInType, alarmInType, "cAlarmInType") || !Fill(report.cOccurTime, occurTime, "cOccurTime") ||
        !Fill(report.cLocationInfo, where, "cLocationInfo") || !Fill(report.cAlarmDesc, desc, "cAlarmDesc")) {
        return 1;
    }
    return 0;
}

void CDeviceAlarmMgr::SetVuzAlarmRepMsg(const std::string& alarmType, const std::string& alarmInType,
                                        const std::string& location, const std::string& desc) {
    KEP_LOGLINE_DEBUG("%s", "Device alarm manager set vuz alarm reponse message is called.");
    VUZ_ALARM_REPORT report;
    if (BuildVuzAlarmReport(alarmType, alarmInType, location, desc, report) != 0) {
        return;
    }
    (void)CVuzConnectionMgr::Instance().sendVUZAlarmReportToKVO(report);
    SendVUZAlarmReportToOMU(report);
}

void CDeviceAlarmMgr::SendVUZAlarmReportToOMU(VUZ_ALARM_REPORT& report) {
    (void)CVuzConnectionMgr::Instance().SendVuzAlarmReqMsgToOMU(report, false, false);
}
