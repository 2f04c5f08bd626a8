// Admission of main devices and the adapters' listening address in a cluster.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AdapterDevBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"
#include "VuzPluginInfo.h"
#include "VuzPluginMgr.h"

namespace BP {

namespace {

const char* const kAddTitle = "Device manage session add main device.";
const char* const kShiftTitle = "Device Mgr Handle Cluster Task Shift In";
const size_t kEnvrIpcCodeLength = 20;

// The channel of an IPC behind an eNVR (a 20-character code or longer):
// code = first 16 characters + "0101", number = characters 7..10 - 1.
void CreateEnvrIpcChannel(CMainDevice* device) {
    const std::string code = device->GetDevID();
    if (code.size() < kEnvrIpcCodeLength) {
        return;
    }
    const std::string lensCode = code.substr(0, 16) + "0101";
    const short channelNo = static_cast<short>(std::atoi(code.substr(7, 4).c_str()) - 1);
    if (device->CreateLens(lensCode.c_str(), lensCode.c_str(), channelNo) == nullptr) {
        KEP_LOGLINE_WARN("Create lens for the IPC of eNVR.", "Device[%s] create lens failed.", code.c_str());
    }
}

struct ListeningPlugin {
    int protocol;
    const char* disableLog;
    const char* shiftLog;
    const char* shiftFail;
};

const ListeningPlugin kListening[] = {
    {DEV_PROTOCOL_TYPE_T28181, "no float ip, need to set listen local ip", "t28181 change to float ip %s",
     "t28181 change float ip[%s] fail."},
    {DEV_PROTOCOL_TYPE_QUORV, "no float ip, need to set listen local ip", "quorv change to float ip %s",
     "quorv- change float ip[%s] fail."},
    {DEV_PROTOCOL_TYPE_VTSDK, "no float ip, need to set listen local ip", "vtsdk change to float ip %s",
     "vtsdk change float ip[%s] fail."},
    {DEV_PROTOCOL_TYPE_VSP, "no float ip, vsp need to set listen local ip", "vsp change to float ip %s",
     "vsp change float ip[%s] fail."},
};

}  // namespace

int CDeviceMgr::HandleAddMainDevice(CMainDevice* pDeviceInfo, const std::string& strSCULinkID) {
    if (pDeviceInfo == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pDeviceInfo is null.", "%s", "Make sure there is something wrong");
        return KEP_NULL_POINTER;
    }
    int protocol = pDeviceInfo->GetDevProtocolType();
    if (protocol > DEV_PROTOCOL_TYPE_MAX) {
        KEP_LOGLINE_ERROR(2, kAddTitle, "%s", "this protocal is not in  the defined protocal.");
        return KEP_VUZ_ADD_MAIN_DEV_ERROR;
    }
    if (protocol == DEV_PROTOCOL_TYPE_VSP &&
        std::strtol(CVuzConfigMgr::Instance()->GetConfValue("IS_SUPPORT_VSP", "0").c_str(), nullptr, 10) != 1) {
        KEP_LOGLINE_ERROR(1, "Handle add main dev request", "%s", "Is not support VSP.");
        return KEP_VUZ_UN_SUPPORT_PROTOCOL;
    }
    KEP_LOGLINE_DEBUG("CDeviceMgr::HandleAddMainDevice, enProType[%d]", protocol);
    if (protocol == DEV_PROTOCOL_TYPE_T28181) {
        pDeviceInfo->SetDevSipProtocolType(DEV_SIP_PROTOCOL_TYPE_T28181);
    } else if (protocol == DEV_PROTOCOL_TYPE_GB35114) {
        protocol = DEV_PROTOCOL_TYPE_T28181;
        pDeviceInfo->SetDevProtocolType(protocol);
        pDeviceInfo->SetDevSipProtocolType(DEV_SIP_PROTOCOL_TYPE_GB35114);
        KEP_LOGLINE_DEBUG("%s", "Handle add main dev request enProType is GB35114, has been converted to T28181");
        if (getMediatorInitRes(nullptr) != 0) {
            KEP_LOGLINE_ERROR(2, kAddTitle, "%s", "this protocal is not in  the defined protocal.");
            return 1;
        }
    } else {
        pDeviceInfo->SetDevSipProtocolType(DEV_SIP_PROTOCOL_TYPE_NOTSIP);
    }
    const std::string devId = pDeviceInfo->GetDevID();
    CPluginInfo* plugin = CPluginMgr::Instance()->InstallPlugin(protocol, nullptr);
    if (plugin == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_LOAD_PLUGIN_ERROR, kAddTitle, "Device[%s] install plugin failed!", devId.c_str());
        return KEP_VUZ_LOAD_PLUGIN_ERROR;
    }
    PLUGIN_CONF_INFO conf;
    std::memset(&conf, 0, sizeof(conf));
    if (CPluginMgr::Instance()->GetPluginBaseInfo(protocol, conf) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_LOAD_PLUGIN_ERROR, kAddTitle, "Device[%s] get plugin config failed.", devId.c_str());
        return KEP_VUZ_GET_DEV_PORT_ERROR;
    }
    if (pDeviceInfo->GetDevPort() == 0) {
        const uint16_t port = conf.nDevicePort;  // copied: the record is packed
        pDeviceInfo->SetDevPort(port);
    }
    pDeviceInfo->SetStreamTransType(conf.enStreamTrans);
    pDeviceInfo->SetDevRegType(conf.enDevRegType);
    CAdapterDevBase* adapterDev = nullptr;
    if (plugin->CreateAdapterDev(pDeviceInfo, adapterDev) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_LOAD_PLUGIN_ERROR, kAddTitle, "DevID[%s]: Create vendor device failed!",
                          devId.c_str());
        // An adapter device made before the failure is the device's to free.
        if (adapterDev != nullptr) {
            pDeviceInfo->SetAdapterDev(adapterDev);
        }
        return 1;
    }
    if (!pDeviceInfo->m_videoChannelCodeRelation.empty()) {
        std::vector<_VIDEO_CHANNEL_CODE_RELATION> relations(pDeviceInfo->m_videoChannelCodeRelation.begin(),
                                                            pDeviceInfo->m_videoChannelCodeRelation.end());
        adapterDev->SetVideoChannelRelation(relations);
    }
    adapterDev->SetSCULinkID(strSCULinkID);
    pDeviceInfo->SetAdapterDev(adapterDev);
    KEP_LOGLINE_INFO("SetDevTransPara", "%x", pDeviceInfo->GetDevTransPara());
    adapterDev->SetDevTransPara(pDeviceInfo->GetDevTransPara());
    if (AddMainDevice(pDeviceInfo) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ADD_MAIN_DEV_ERROR, kAddTitle, "DevID[%s]: add main device to device mgr failed!",
                          devId.c_str());
        return KEP_VUZ_ADD_MAIN_DEV_ERROR;
    }
    if (!pDeviceInfo->GetParentCode().empty()) {
        (void)pDeviceInfo->SetMainDeviceStatus(enMainDeviceStatus_Running);
        CreateEnvrIpcChannel(pDeviceInfo);
    } else {
        (void)pDeviceInfo->SetMainDeviceStatus(enMainDeviceStatus_Login);
    }
    if (pDeviceInfo->StartLoginTimer() != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ADD_MAIN_DEV_ERROR, kAddTitle, "DevID[%s]: start login timer failed!", devId.c_str());
        (void)FindMainDeviceAndUnbind(devId);
        FindSubDevByMainDevIDAndUnbind(devId);
        return 1;
    }
    adapterDev->SetDevReactor(pDeviceInfo->GetDevReactor());
    return 0;
}

int CDeviceMgr::HandleClusterDisable() {
    CPluginInfo* plugins[4] = {nullptr, nullptr, nullptr, nullptr};
    for (size_t i = 0; i < 4; ++i) {
        plugins[i] = CPluginMgr::Instance()->SearchPlugin(kListening[i].protocol);
    }
    bool needReport = true;
    const std::string localIp = CVuzConfigMgr::Instance()->GetIPToLisetenWhenNoFloatIP();
    for (size_t i = 0; i < 4; ++i) {
        if (plugins[i] == nullptr || plugins[i]->GetListenedIP().empty()) {
            continue;
        }
        KEP_LOGLINE_INFO("Device Mgr Handle Cluster Disable", "%s", kListening[i].disableLog);
        const bool modify = i < 2 ? needReport : true;
        (void)plugins[i]->SetListenedIP(localIp, modify);
        if (i == 0) {
            CVuzConnectionMgr::Instance().SendVuzTypeToSCU("local", std::string());
            needReport = false;
        } else if (needReport) {
            CVuzConnectionMgr::Instance().SendVuzTypeToSCU("local", std::string());
            if (i == 1) {
                needReport = false;
            }
        }
    }
    return 0;
}

int CDeviceMgr::HandleClusterTaskShiftIn(int iType, std::string strFloatIp) {
    KEP_LOGLINE_DEBUG("%s", "Device Mgr Handle Cluster Task Shift In begin");
    const int result = ChangeT28181FloatIp(iType, strFloatIp);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "Device Mgr Handle Cluster Task Shift In.",
                          "Failed to ChangeT28181FloatIp iType[%d] strFloatIp[%s].", iType, strFloatIp.c_str());
    }
    return result;
}

int CDeviceMgr::ChangeT28181FloatIp(int iType, std::string strFloatIp) {
    if (iType == 0) {
        (void)HandleClusterDisable();
        return 0;
    }
    bool modify = true;
    CPluginInfo* plugins[4] = {nullptr, nullptr, nullptr, nullptr};
    for (size_t i = 0; i < 4; ++i) {
        plugins[i] = CPluginMgr::Instance()->SearchPlugin(kListening[i].protocol);
    }
    for (size_t i = 0; i < 4; ++i) {
        if (plugins[i] == nullptr) {
            continue;
        }
        if (plugins[i]->GetListenedIP() != strFloatIp) {
            KEP_LOGLINE_INFO(kShiftTitle, kListening[i].shiftLog, strFloatIp.c_str());
            const bool flag = i < 2 ? modify : true;
            if (plugins[i]->SetListenedIP(strFloatIp, flag) != 0) {
                KEP_LOGLINE_ERROR(1, kShiftTitle, kListening[i].shiftFail, strFloatIp.c_str());
                return 1;
            }
            if (i == 0) {
                modify = false;
            }
            continue;
        }
        bool laterInstalled = false;
        for (size_t j = i + 1; j < 4; ++j) {
            laterInstalled = laterInstalled || plugins[j] != nullptr;
        }
        if (!laterInstalled) {
            return 0;
        }
    }
    KEP_LOGLINE_INFO(kShiftTitle, "change to float IP is:%s", strFloatIp.c_str());
    CVuzConnectionMgr::Instance().SendVuzTypeToSCU("cloud", std::string());
    return 0;
}

}  // namespace BP
