// Main device: ability reports to the control unit (main-device and camera
// abilities) and the decision whether one is due.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AdapterDevBase.h"
#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzMainDevice.h"
#include "ZorvMsgType.h"
#include "main_device_xml.h"

namespace BP {

namespace {

int ConfInt(const char* name, const char* fallback) {
    return std::atoi(CVuzConfigMgr::Instance()->GetConfValue(name, fallback).c_str());
}

}  // namespace

bool CMainDevice::IsNeedReportAbility(const std::string& scuLinkID) {
    bool need = true;
    if (m_lastDevAbilitySyncSuccess && scuLinkID == m_devStatusRespScuId && !m_devOnlineTimeQueue.empty()) {
        const long t0 = m_devOnlineTimeQueue.front();
        const long t1 = m_devOnlineTimeQueue.back();
        const long interval = static_cast<long>(ConfInt("NEED_REPORT_ABILITY_INTERVAL", "60")) * 60;
        if (t1 >= t0 && t1 - t0 < interval) {
            need = false;
        }
    }
    KEP_LOGLINE_DEBUG("IsNeedReportAbility, [%s] result[%d].", m_strDevID.c_str(), need ? 1 : 0);
    return need;
}

bool CMainDevice::CheckForOfflineConfig(const std::string& scuLinkID) {
    if (m_devOnlineTimeQueue.size() == 1) {
        return true;
    }
    return IsNeedReportAbility(scuLinkID);
}

void CMainDevice::CheckAndSendDevAbility(const std::string& scuLinkID) {
    const char* title = "Check and send device ability.";
    if (m_devOnlineTimeQueue.size() == 1) {
        VUZ_DEVICE_ABILITY_INFO ability;
        if (GetMainDeviceAbilities(ability) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "GetMainDeviceAbilities failed, devID[%s]", m_strDevID.c_str());
            return;
        }
        if (CVuzConfigMgr::Instance()->GetConfValue("REPORT_ABILITY_AFTER_LOGIN", "1") == "1" ||
            ability != m_deviceAbility) {
            SendMainDeviceAbilitiesToScu(ability);
        } else if (m_deviceAbility.Replace(ability) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "copy ability failed, devID[%s]", m_strDevID.c_str());
        }
        return;
    }
    if (IsNeedReportAbility(scuLinkID)) {
        VUZ_DEVICE_ABILITY_INFO ability;
        if (GetMainDeviceAbilities(ability) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "GetMainDeviceAbilities failed, devID[%s]", m_strDevID.c_str());
            return;
        }
        SendMainDeviceAbilitiesToScu(ability);
    }
}

void CMainDevice::SendMainDeviceAbilitiesToScu(VUZ_DEVICE_ABILITY_INFO& info) {
    const char* title = "Send main device abilities to scu.";
    if (info.VideoInputChannelNum == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "[%s]get device ability fail, video input num is 0.", m_strDevID.c_str());
        return;
    }
    if (SendDevAbilityToSCU(info, std::string()) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "SendMainDeviceAbilitiesToScu failed");
        return;
    }
    KEP_LOGLINE_INFO(title, "%s", "send ability to SCU success");
    if (&info != &m_deviceAbility && m_deviceAbility.Replace(info) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "Replace local deviceAbility failed");
    }
    SetDevAbilitySyncSuccess(false);
    UpdateDevAbilitySendTime(OSTime::Now());
}

int CMainDevice::SendDevAbilityToSCU(VUZ_DEVICE_ABILITY_INFO& info, const std::string& transNo) {
    const char* title = "Send device ability to SCU.";
    if (m_eDevProtocolType == DEV_PROTOCOL_TYPE_T28181 && m_ModelType.compare(0, 7, "VIRTUAL") == 0) {
        if (m_ModelType.size() > 32) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "memcpy_s to Type failed!");
            return 1;
        }
        std::memset(info.Type, 0, sizeof(info.Type));
        std::memcpy(info.Type, m_ModelType.data(), m_ModelType.size());
    }
    VESK::CXml xml;
    CreateDevAbilityXml(info, xml, transNo);
    DynamicCreateLens(info);
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "%s", "Vendor device is null.");
        return 1;
    }
    const uint32_t sent = CVuzConnectionMgr::Instance().SendReqMsgWithXml(
        SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_MAIN_DEV_ABILITY_NOTIFY_REQ, xml, m_pAdapterDev->GetSCULinkID(), transNo);
    // A sent request answers its sequence id (3 and above); 1, 2 and codes mean failure.
    return (sent >= 3 && sent <= 60000) ? 0 : 1;
}

void CMainDevice::CreateDevAbilityXml(const VUZ_DEVICE_ABILITY_INFO& info, VESK::CXml& xml,
                                      const std::string& transNo) {
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Open("MainDevAbilityInfo");
    {
        XmlChildWriter w(xml);
        w.Add("DevCode", m_strDevID);
        w.Add("DeviceName", FieldText(info.DeviceName));
        w.Add("Fac", FieldText(info.Fac));
        w.Add("Type", FieldText(info.Type));
        w.Add("SerialNumber", FieldText(info.SerialNumber));
        w.Add("SoftVersion", FieldText(info.SoftVersion));
        w.Add("VideoInputChannelNum", std::to_string(info.VideoInputChannelNum));
        w.Open("VideoChannelList");
        if (info.VideoChannelInfo != nullptr) {
            XmlChildWriter list(xml);
            const bool bind = m_eDevProtocolType == DEV_PROTOCOL_TYPE_T28181 && info.VideoInputChannelNum > 1;
            for (unsigned i = 0; i < info.VideoInputChannelNum; ++i) {
                const VIDEO_CHANNEL_INFO& channel = info.VideoChannelInfo[i];
                list.Open("VideoChannelInfo");
                XmlChildWriter c(xml);
                if (channel.VideoChannelState == PU_SUBDEV_STATUS_SIGNAL_LOSS) {
                    c.Add("CameraCode", "");
                    c.Add("CameraName", "");
                    c.Add("CameraStatus", "");
                    continue;
                }
                const std::string code = FieldText(channel.aucCameraCode);
                c.Add("CameraCode", code);
                if (bind) {
                    BindSubDevIdAndReactor(code);
                }
                if (ConfInt("REPORT_CAMERA_NAME", "0") == 1) {
                    c.Add("CameraName", FieldText(channel.VideoChannelName));
                }
                int state = channel.VideoChannelState;
                if (state == 0 &&
                    (m_eDevProtocolType == DEV_PROTOCOL_TYPE_HIKSDK || m_eDevProtocolType == DEV_PROTOCOL_TYPE_DHSDK)) {
                    state = 4;
                }
                c.Add("CameraStatus", std::to_string(state));
                const std::string connect = FieldText(channel.aucConnectCode);
                if (!connect.empty()) {
                    c.Add("ConnectCode", connect);
                }
                c.Add("CameraIMGType", std::to_string(channel.sCHannelIMGType));
                c.Add("CameraIP", FieldText(channel.deviceIp));
                const std::string longitude = FieldText(channel.longitude);
                const std::string latitude = FieldText(channel.latitude);
                const double lon = std::atof(longitude.c_str());
                const double lat = std::atof(latitude.c_str());
                KEP_LOGLINE_DEBUG("longitude [%lf],latitude[%lf],cameraIp[%s]", lon, lat,
                                  FieldText(channel.deviceIp).c_str());
                if (lon > 0 && lat > 0) {
                    c.Add("Longitude", longitude);
                    c.Add("Latitude", latitude);
                }
                if ((channel.realChannelID & ~static_cast<uint64_t>(0x82F)) == 0x7D0) {
                    c.Add("CameraPtzType", "2");
                }
            }
        }
        w.Add("AudioInputChannelNum", std::to_string(info.AudioInputChannelNum));
        w.Add("AlarmDINum", std::to_string(info.AlarmDINum));
        if (info.AlarmDINum != 0) {
            w.Open("AlarmInChannelList");
            XmlChildWriter list(xml);
            const unsigned count = info.AlarmDINum < 16 ? info.AlarmDINum : 16;
            for (unsigned i = 0; i < count; ++i) {
                list.Open("AlarmInChannelInfo");
                XmlChildWriter a(xml);
                a.Add("AlarmInCode", FieldText(info.stAlarmInChannelInfo[i].aucAlarmCode));
                const std::string connect = FieldText(info.stAlarmInChannelInfo[i].aucConnectCode);
                if (!connect.empty()) {
                    a.Add("ConnectCode", connect);
                }
            }
        }
        w.Add("AlarmDONum", std::to_string(info.AlarmDONum));
        if (info.AlarmDONum != 0) {
            w.Open("AlarmOutChannelList");
            XmlChildWriter list(xml);
            const unsigned count = info.AlarmDONum < 16 ? info.AlarmDONum : 16;
            for (unsigned i = 0; i < count; ++i) {
                list.Open("AlarmOutChannelInfo");
                XmlChildWriter a(xml);
                a.Add("AlarmOutCode", FieldText(info.stAlarmOutChannelInfo[i].aucAlarmCode));
                const std::string connect = FieldText(info.stAlarmOutChannelInfo[i].aucConnectCode);
                if (!connect.empty()) {
                    a.Add("ConnectCode", connect);
                }
            }
        }
        w.Add("SerialPortNum", std::to_string(info.SerialPortNum));
        w.Add("NetworkCardNum", std::to_string(info.NetworkCardNum));
        w.Add("TalkbackInputNum", std::to_string(info.TalkbackInputNum));
        w.Add("TalkbackOutputNum", std::to_string(info.TalkbackOutputNum));
        w.Add("RTPOverFlag", std::to_string(info.RTPOverFlag));
        w.Add("DevIP", m_strIP);
        w.Add("RegMode", std::to_string(info.RegMode));
        w.Add("IsSupportCache", std::to_string(info.IsSupportCache));
        w.Add("IMGType", std::to_string(info.IMGTyp));
        w.Add("Mode", std::to_string(info.deviceMode));
        w.Add("SecurityRandom", info.supportSecurityRandom ? "1" : "0");
        const LINKAGE_MASTER_SLAVE_INFO& linkage = info.LinkageMasterSlaveInfo;
        if (linkage.isDataValid) {
            w.Open("LinkageInfo");
            XmlChildWriter l(xml);
            l.Add("MasterIP", FieldText(linkage.masterIp));
            l.Open("SlaveIPList");
            {
                XmlChildWriter s(xml);
                s.Add("SlaveIP", FieldText(linkage.slaveIpGroup[0].slaveIp));
                for (int i = 1; i < 4; ++i) {
                    const std::string slave = FieldText(linkage.slaveIpGroup[i].slaveIp);
                    if (!slave.empty()) {
                        s.Add("SlaveIP", slave);
                    }
                }
            }
            l.Add("TrackSwitch", std::to_string(linkage.trackSwitch));
            l.Add("TrackMode", std::to_string(linkage.trackMode));
            l.Add("ObjectSize", std::to_string(linkage.objectSize));
            l.Add("TrackTime", std::to_string(linkage.trackTime));
            l.Add("ManPosSwitch", std::to_string(linkage.manualPosSwitch));
        }
        w.Add("IsNewPreRecord", info.IsSupportNewPreRecord ? "1" : "0");
    }
    if (!transNo.empty() || m_eDevProtocolType == DEV_PROTOCOL_TYPE_T28181) {
        content.Add("IsManualSynChannel", "1");
    }
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_DEBUG("Send device ability to SCU.Device ability xml Devcode[%s] info is[%s].", m_strDevID.c_str(),
                      text != nullptr ? text : "");
}

void CMainDevice::SendSubDeviceAbilitiesToScu() {
    LENS_ABILITY_INFO info;
    std::memset(&info, 0, sizeof(info));
    GetSubDeviceAbilities(info);
    SendCameraAbilityToSCU(info);
}

int CMainDevice::SendCameraAbilityToSCU(const LENS_ABILITY_INFO& info) {
    const char* title = "Send camera ability to SCU.";
    if (info.uIsOnline >= 10) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "snprintf_s chIsOnline failed");
        return 1;
    }
    std::string camera = FieldText(info.chSubDevID);
    if (camera.size() == 15) {
        camera = camera.substr(0, 11) + VUZ_DEVICE_ID_EXTEND_STR + camera.substr(11);
    }
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    {
        XmlChildWriter content(xml);
        content.Open("CameraAbilityInfo");
        XmlChildWriter ability(xml);
        ability.Open("CameraList");
        XmlChildWriter w(xml);
        w.Add("CameraCode", camera);
        w.Add("CameraName", FieldText(info.chSubDevName));
        w.Add("PTZType", std::to_string(info.uPtzType));
        w.Add("CamVender", FieldText(info.chCamVender));
        w.Add("CamModel", FieldText(info.chCamModel));
        w.Add("CamVersion", FieldText(info.chCamVersion));
        w.Add("PresetPTZNum", std::to_string(info.uPresetPTZNum));
        w.Add("CruiseTrackNum", std::to_string(info.uCruiseTrackNum));
        w.Add("StreamNum", std::to_string(info.uStreamNum));
        w.Add("PtzFastLocate", FieldText(info.chPtzFastLocate));
        w.Add("PtzHorizotalScan", FieldText(info.chPtzHorizotalScan));
        w.Add("PtzVerticalScan", FieldText(info.chPtzVerticalScan));
        w.Add("IsOnline", std::to_string(info.uIsOnline));
        w.Open("StreamList");
        // At most the five entries the record holds.
        const int count = info.nStreamInfoNum < 0 ? 0 : (info.nStreamInfoNum > 5 ? 5 : info.nStreamInfoNum);
        if (count > 0) {
            XmlChildWriter list(xml);
            for (int i = 0; i < count; ++i) {
                const _LENS_STREAM_INFO& stream = info.stLensStreamInfo[i];
                list.Open("Stream");
                XmlChildWriter s(xml);
                s.Add("ID", FieldText(stream.chStreamId));
                s.Add("Format", FieldText(stream.chStreamFormat));
                s.Add("FrameRate", FieldText(stream.chStreamFrameRate));
                s.Add("Resolution", FieldText(stream.chStreamResolution));
                s.Add("BitRate", FieldText(stream.chStreamBitRate));
                s.Add("IFrameInterval", FieldText(stream.chStreamIFrameInterval));
            }
        }
    }
    const std::string link = m_pAdapterDev != nullptr ? m_pAdapterDev->GetSCULinkID() : std::string();
    CVuzConnectionMgr::Instance().SendReqMsgWithXml(SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_VIDEO_ABILITY_NOTIFY_REQ, xml,
                                                    link, std::string());
    return 0;
}

}  // namespace BP
