// Main device: channel alarms, the ability comparison and resend back-off,
// visual areas, mobile positions and the camera-code relations.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "AdapterDevBase.h"
#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "TransactionMgr.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceAlarmMgr.h"
#include "VuzMainDevice.h"
#include "VuzUtility.h"
#include "ZorvMsgType.h"
#include "main_device_xml.h"

bool AbilityComp::operator()(const VIDEO_CHANNEL_INFO& left, const VIDEO_CHANNEL_INFO& right) const {
    return std::memcmp(left.aucCameraCode, right.aucCameraCode, sizeof(left.aucCameraCode)) < 0;
}

bool operator==(const VUZ_DEVICE_ABILITY_INFO& left, const VUZ_DEVICE_ABILITY_INFO& right) {
    if (&left == &right) {
        return true;
    }
    if (left.VideoInputChannelNum != right.VideoInputChannelNum ||
        left.AudioInputChannelNum != right.AudioInputChannelNum || left.AlarmDINum != right.AlarmDINum ||
        left.AlarmDONum != right.AlarmDONum || left.TalkbackOutputNum != right.TalkbackOutputNum ||
        left.SerialPortNum != right.SerialPortNum) {
        return false;
    }
    if (left.VideoChannelInfo == right.VideoChannelInfo) {
        return true;
    }
    if (left.VideoChannelInfo == nullptr || right.VideoChannelInfo == nullptr) {
        return false;
    }
    std::set<VIDEO_CHANNEL_INFO, AbilityComp> leftSet;
    std::set<VIDEO_CHANNEL_INFO, AbilityComp> rightSet;
    for (unsigned i = 0; i < left.VideoInputChannelNum; ++i) {
        if (left.VideoChannelInfo[i].aucCameraCode[0] != '\0') leftSet.insert(left.VideoChannelInfo[i]);
        if (right.VideoChannelInfo[i].aucCameraCode[0] != '\0') rightSet.insert(right.VideoChannelInfo[i]);
    }
    auto l = leftSet.begin();
    auto r = rightSet.begin();
    for (; l != leftSet.end() && r != rightSet.end(); ++l, ++r) {
        if (std::memcmp(l->aucCameraCode, r->aucCameraCode, sizeof(l->aucCameraCode)) != 0 ||
            l->VideoChannelState != r->VideoChannelState) {
            return false;
        }
    }
    return true;
}

bool operator!=(const VUZ_DEVICE_ABILITY_INFO& left, const VUZ_DEVICE_ABILITY_INFO& right) { return !(left == right); }

void BuildupVisualAreaXmlAdd(const VisualAreaInfo& info, VESK::CXml& xml) {
    BP::XmlChildWriter w(xml);
    auto trimmed = [](const std::string& text) {
        std::string copy = text;
        return CVuzUtility::Instance().trim(copy);
    };
    w.Add("Azimuth", trimmed(BP::FieldText(info.sAzimuth)));
    w.Add("Pitch", trimmed(BP::FieldText(info.sPitch)));
    w.Add("HorDegree", trimmed(BP::FieldText(info.sHorDegree)));
    w.Add("VerDegree", trimmed(BP::FieldText(info.sVerDegree)));
    w.Add("VisualRange", trimmed(BP::FieldText(info.sVisualRange)));
    w.Add("VisualLensZoom", trimmed(BP::FieldText(info.sLZoomRatio)));
    w.Add("VisualDigitalZoom", trimmed(BP::FieldText(info.sDZoomRatio)));
    w.Add("VisualFocus", trimmed(BP::FieldText(info.sFocalMillimeter)));
    w.Add("SensorHorSize", trimmed(BP::FieldText(info.sSensorHorSize)));
    w.Add("SensorVerSize", trimmed(BP::FieldText(info.sSensorVerSize)));
    w.Add("Longitude", trimmed(BP::FieldText(info.sLongitude)));
    w.Add("Latitude", trimmed(BP::FieldText(info.sLatitude)));
    w.Add("Height", std::to_string(static_cast<int32_t>(info.iHeight)));
}

namespace BP {

namespace {

template <size_t N>
bool PutField(char (&field)[N], const std::string& text) {
    if (text.size() >= N) {
        return false;
    }
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
    return true;
}

std::string UtcNow() {
    const time_t now = OSTime::Now();
    struct tm utc;
    char buffer[32] = {0};
    if (gmtime_r(&now, &utc) != nullptr) {
        std::strftime(buffer, sizeof(buffer), "%Y%m%d%H%M%S", &utc);
    }
    return buffer;
}

}  // namespace

void CMainDevice::SendChannelAlarmReportToSCU(int nChannelID, const std::string& strAlarmType) {
    const char* title = "Send channel alarm report to SCU.";
    KEP_LOGLINE_INFO(title, "device is[%s], channel[%d], strAlarmType[%s].", m_strIP.c_str(), nChannelID,
                     strAlarmType.c_str());
    KEP_ALARM_REPORT report;
    std::memset(&report, 0, sizeof(report));
    const std::string mainCode = m_pAdapterDev != nullptr ? m_pAdapterDev->GetMainDevID() : m_strDevID;
    const std::string prefix = mainCode.size() < 4 ? mainCode : mainCode.substr(0, mainCode.size() - 4);
    char number[16] = {0};
    std::snprintf(number, sizeof(number), "%02d", nChannelID);
    if (!PutField(report.cAlarmInCode, prefix + "01" + number)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "snprintf_s failed");
        return;
    }
    const std::string link = m_pAdapterDev != nullptr ? m_pAdapterDev->GetSCULinkID() : std::string();
    const std::string nvr = link.size() > 4 ? link.substr(4) : std::string();
    if (nvr.size() > sizeof(report.cNvrCode)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "memcpy_s failed!");
    } else {
        std::memcpy(report.cNvrCode, nvr.data(), nvr.size());
    }
    if (strAlarmType.size() > 62) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "strncpy_s to cAlarmType fail.return: %d", -1);
        return;
    }
    PutField(report.cAlarmType, strAlarmType);
    const std::string now = UtcNow();
    PutField(report.cOccurTime, now);
    PutField(report.cReportTime, now);
    report.bAction = 1;
    if (!PutField(report.cAlarmID, std::string("01") + number)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "snprintf_s failed");
        return;
    }
    if (strAlarmType == "ALARM_IPC_PROFILE_ABNORMAL_ON") {
        PutField(report.cAlarmDesc, "IPC Profile Abnormal");
        const enPuDevFormType form = PU_IPC;
        CDeviceAlarmMgr::Instance().SendDevAlarmReportToSCU(report, form);
    } else {
        CVuzConnectionMgr::Instance().SendDevAlarmReqMsgToSCU(report);
    }
    KEP_LOGLINE_DEBUG(
        "Send Channel Alarm report, Channel[%d], AlarmInCode[%s], NvrCode[%s], AlarmType[%s], OccurTime[%s], "
        "ReportTime[%s], Action[%d], AlarmID[%s].",
        nChannelID, FieldText(report.cAlarmInCode).c_str(), FieldText(report.cNvrCode).c_str(),
        FieldText(report.cAlarmType).c_str(), now.c_str(), now.c_str(), 1, FieldText(report.cAlarmID).c_str());
}

void CMainDevice::CompareAndSendChannelAlarmByRange(const VUZ_DEVICE_ABILITY_INFO& mainDevAbilities, uint16_t fromIndex,
                                                    uint16_t maxCount) {
    for (unsigned i = fromIndex; i < maxCount; ++i) {
        const VIDEO_CHANNEL_INFO& fresh = mainDevAbilities.VideoChannelInfo[i];
        const VIDEO_CHANNEL_INFO& old = m_deviceAbility.VideoChannelInfo[i];
        if (fresh.flagChannelProfilesEmpty == ONVIF_PROFILE_ABNORMAL_EMPTY) {
            SendChannelAlarmReportToSCU(static_cast<int>(i + 1), "ALARM_IPC_PROFILE_ABNORMAL_ON");
        } else if (fresh.VideoChannelState != old.VideoChannelState) {
            if (fresh.VideoChannelState == PU_SUBDEV_STATUS_NORMAL) {
                SendChannelAlarmReportToSCU(static_cast<int>(i + 1), "ALARM_CHANNEL_ONLINE");
            } else if (fresh.VideoChannelState == PU_SUBDEV_STATUS_OFFLINE) {
                SendChannelAlarmReportToSCU(static_cast<int>(i + 1), "ALARM_CHANNEL_OFFLINE");
            }
        }
    }
}

int CMainDevice::CheckVideoChannelAlarm(VUZ_DEVICE_ABILITY_INFO& mainDevAbilities) {
    const unsigned oldCount = m_deviceAbility.VideoInputChannelNum;
    const unsigned newCount = mainDevAbilities.VideoInputChannelNum;
    if ((oldCount != 0 && m_deviceAbility.VideoChannelInfo == nullptr) ||
        (newCount != 0 && mainDevAbilities.VideoChannelInfo == nullptr)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "CheckVideoChannelAlarm", "%s", "VideoChannelInfo is NULL");
        return KEP_FAIL;
    }
    if (oldCount != 0 && newCount != 0) {
        const unsigned common = oldCount < newCount ? oldCount : newCount;
        CompareAndSendChannelAlarmByRange(mainDevAbilities, 0, static_cast<uint16_t>(common));
        for (unsigned channel = newCount + 1; channel <= oldCount; ++channel) {
            SendChannelAlarmReportToSCU(static_cast<int>(channel), "ALARM_CHANNEL_OFFLINE");
        }
    } else if (oldCount != 0) {
        for (unsigned channel = 1; channel <= oldCount; ++channel) {
            SendChannelAlarmReportToSCU(static_cast<int>(channel), "ALARM_CHANNEL_OFFLINE");
        }
    }
    return 0;
}

void CMainDevice::SendChannelAlarm(const std::string& strAlarmType) {
    if (!((m_eDevProtocolType == DEV_PROTOCOL_TYPE_HIKSDK || m_eDevProtocolType == DEV_PROTOCOL_TYPE_DHSDK) &&
          (m_eDevFormType == PU_DVR || m_eDevFormType == PU_eNVR))) {
        KEP_LOGLINE_INFO("Send channel alarm,", "%s", "device is not HIK/DAHUA DVR/eNVR, no need send.");
        return;
    }
    if (strAlarmType.compare(0, 20, "ALARM_CHANNEL_ONLINE") == 0) {
        VUZ_DEVICE_ABILITY_INFO ability;
        GetMainDeviceAbilities(ability);
        VIDEO_CHANNEL_INFO* channels = m_pAdapterDev != nullptr ? m_pAdapterDev->GetVideoChannelInfo(ability) : nullptr;
        if (channels == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "GetVideoChannelInfo:", "videoInputChannelNum[%d], return NULL",
                              static_cast<int>(ability.VideoInputChannelNum));
            return;
        }
        for (unsigned i = 0; i < ability.VideoInputChannelNum; ++i) {
            if (channels[i].VideoChannelState == PU_SUBDEV_STATUS_NORMAL) {
                KEP_LOGLINE_DEBUG("Send channel alarm, nChannel[%d] current status[%d], strAlarmType[%s].",
                                  static_cast<int>(i + 1), static_cast<int>(channels[i].VideoChannelState),
                                  strAlarmType.c_str());
                SendChannelAlarmReportToSCU(static_cast<int>(i + 1), strAlarmType);
            }
        }
    } else if (strAlarmType.compare(0, 21, "ALARM_CHANNEL_OFFLINE") == 0 &&
               m_deviceAbility.VideoChannelInfo != nullptr) {
        for (unsigned i = 0; i < m_deviceAbility.VideoInputChannelNum; ++i) {
            if (m_deviceAbility.VideoChannelInfo[i].VideoChannelState == PU_SUBDEV_STATUS_NORMAL) {
                KEP_LOGLINE_DEBUG("Send channel alarm, nChannel[%d] last status[%d], strAlarmType[%s].",
                                  static_cast<int>(i + 1), 1, strAlarmType.c_str());
                SendChannelAlarmReportToSCU(static_cast<int>(i + 1), strAlarmType);
            }
        }
    }
}

bool CMainDevice::ReSendDevAbility(time_t now) {
    if (m_lastDevAbilitySyncSuccess) {
        return false;
    }
    if (now - m_lastDevAbilitySendTime < 5 * static_cast<time_t>(m_DevAbilityFailTimes)) {
        return false;
    }
    SendMainDeviceAbilitiesToScu(m_deviceAbility);
    ++m_DevAbilityFailTimes;
    return true;
}

void CMainDevice::SetDevAbilitySyncSuccess(bool success) {
    m_lastDevAbilitySyncSuccess = success;
    if (success) {
        m_DevAbilityFailTimes = static_cast<uint8_t>(
            std::atoi(CVuzConfigMgr::Instance()->GetConfValue("DEV_ABILITY_REPORT_TIMES", "30").c_str()) / 5);
    }
}

bool CMainDevice::JudgeVisualAreaInfo(const VisualAreaInfo& a, const VisualAreaInfo& b) {
    const char* const left[] = {a.sAzimuth,       a.sPitch,         a.sHorDegree,  a.sVerDegree,
                                a.sVisualRange,   a.sLZoomRatio,    a.sDZoomRatio, a.sFocalMillimeter,
                                a.sSensorHorSize, a.sSensorVerSize, a.sLongitude,  a.sLatitude};
    const char* const right[] = {b.sAzimuth,       b.sPitch,         b.sHorDegree,  b.sVerDegree,
                                 b.sVisualRange,   b.sLZoomRatio,    b.sDZoomRatio, b.sFocalMillimeter,
                                 b.sSensorHorSize, b.sSensorVerSize, b.sLongitude,  b.sLatitude};
    for (size_t i = 0; i < sizeof(left) / sizeof(left[0]); ++i) {
        if (std::strncmp(left[i], right[i], 16) != 0) {
            return true;
        }
    }
    return a.iHeight != b.iHeight;
}

bool CMainDevice::IsVisualAreaChange(const VisualAreaInfo* visualAreaInfo) {
    if (visualAreaInfo == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "IsVisualAreaChange", "%s", "visualAreaInfo is null.");
        return false;
    }
    if (m_visualAreaInfo == nullptr) {
        m_visualAreaInfo = new (std::nothrow) VisualAreaInfo;
        if (m_visualAreaInfo == nullptr) {
            KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "IsVisualAreaChange", "%s", "visualAreaInfo is null.");
            return false;
        }
        std::memcpy(m_visualAreaInfo, visualAreaInfo, sizeof(VisualAreaInfo));
        return true;
    }
    if (!JudgeVisualAreaInfo(*visualAreaInfo, *m_visualAreaInfo)) {
        return false;
    }
    KEP_LOGLINE_INFO("IsVisualAreaChange", "%s", "VisualAreaInfo is differ.");
    std::memcpy(m_visualAreaInfo, visualAreaInfo, sizeof(VisualAreaInfo));
    return true;
}

void CMainDevice::BuildupVisualAreaXml(std::string& subDevID, const VisualAreaInfo& info, VESK::CXml& xmlReq) {
    xmlReq.AddDeclaration("1.0", "UTF-8", nullptr);
    xmlReq.AddElem("Content");
    XmlChildWriter content(xmlReq);
    content.Add("CameraCode", subDevID);
    content.Open("VisualAreaInfo");
    BuildupVisualAreaXmlAdd(info, xmlReq);
}

void CMainDevice::SendVisualAreaToScu(const char* strSubDevID, const VisualAreaInfo* pstVisualAreaInfo) {
    if (m_pAdapterDev == nullptr || pstVisualAreaInfo == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Send dev status to SCU fail", "%s", "Vendor device is null.");
        return;
    }
    if (!IsVisualAreaChange(pstVisualAreaInfo)) {
        return;
    }
    std::string subDev = strSubDevID != nullptr ? strSubDevID : "";
    VESK::CXml xml;
    BuildupVisualAreaXml(subDev, *pstVisualAreaInfo, xml);
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_DEBUG("Send visual area info to SCU.  CXml Info is Debug: [%s].", text != nullptr ? text : "");
    const uint32_t sent = CVuzConnectionMgr::Instance().SendReqMsgWithXml(
        SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_VISUAL_AREA_INFO_NORITY_REQ, xml, m_pAdapterDev->GetSCULinkID(),
        CMKTransID::Instance().GenerateTransID());
    if (sent == 1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Send visual area info to SCU failed!", "Set device[%s], subDevId[%s].",
                          m_strDevID.c_str(), subDev.c_str());
    } else {
        KEP_LOGLINE_INFO("Send visual area info to SCU.", "Set device[%s], subDevId[%s].", m_strDevID.c_str(),
                         subDev.c_str());
    }
}

int CMainDevice::SendMobilePosToSCU(const VUZ_PU_MOBILE_POS_INFO_STRU& info) {
    const char* title = "Send device mobile pos to SCU failed!!!";
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "%s", "Vendor device is null.");
        return 1;
    }
    auto number = [](double value) {
        char buffer[64] = {0};
        const int written = std::snprintf(buffer, sizeof(buffer), "%lf", value);
        return (written > 0 && static_cast<size_t>(written) < sizeof(buffer)) ? std::string(buffer) : std::string();
    };
    const double values[] = {info.Longitude, info.Latitude, info.Speed, info.Direction, info.Altitude};
    std::string texts[5];
    for (int i = 0; i < 5; ++i) {
        texts[i] = number(values[i]);
        if (texts[i].empty()) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "snprintf_s failed");
            return 1;
        }
    }
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    {
        XmlChildWriter w(xml);
        w.Add("DeviceID", FieldText(info.DeviceID));
        w.Add("DomainCode", FieldText(info.DomainCode));
        w.Add("Time", FieldText(info.NotifyTime));
        w.Add("Longitude", texts[0]);
        w.Add("Latitude", texts[1]);
        w.Add("Speed", texts[2]);
        w.Add("Direction", texts[3]);
        w.Add("Altitude", texts[4]);
    }
    const uint32_t sent = CVuzConnectionMgr::Instance().SendReqMsgWithXml(
        SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_MOBILE_POSITION_NOTIFY_REQ, xml, m_pAdapterDev->GetSCULinkID(),
        CMKTransID::Instance().GenerateTransID());
    if (sent == 1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Send device[%s] mobile pos failed", m_strDevID.c_str());
        return 1;
    }
    return 0;
}

void CMainDevice::GetCameraCodeRelationXml(VESK::CXml& xml) const {
    KEP_LOGLINE_DEBUG("GetCameraCodeRelationXml,begin.m_videoChannelCodeRelation size:%lu",
                      static_cast<unsigned long>(m_videoChannelCodeRelation.size()));
    if (m_videoChannelCodeRelation.empty()) {
        return;
    }
    xml.AddElem("VideoChannelInfoList");
    XmlChildWriter list(xml);
    for (const _VIDEO_CHANNEL_CODE_RELATION& relation : m_videoChannelCodeRelation) {
        list.Open("VideoChannelInfo");
        XmlChildWriter w(xml);
        w.Add("CameraCode", FieldText(relation.videoPlatformCode));
        w.Add("ConnectCode", FieldText(relation.videoConnectCode));
        w.Add("ChannelExtendStatus", std::to_string(relation.cameraStatus));
        KEP_LOGLINE_DEBUG(
            "CameraCodeRelationToXml.m_videoChannelCodeRelation videoPlatformCode:%s,videoConnectCode:%s.",
            FieldText(relation.videoPlatformCode).c_str(), FieldText(relation.videoConnectCode).c_str());
    }
}

}  // namespace BP
