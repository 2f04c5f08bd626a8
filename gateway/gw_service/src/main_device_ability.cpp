// Main device: reading and normalising the abilities, the configured
// fallback, channel codes and channel objects, the reactor binding of
// GB/T 28181 channel codes, re-syncs and the camera ability behind an eNVR.
#include <ace/Message_Block.h>
#include <json/value.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "AdapterDevBase.h"
#include "AdapterLensBase.h"
#include "Cmd.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "TransactionMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzInternalMsgType.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "ZorvMsgType.h"
#include "main_device_xml.h"
#include "zorv_xml_msg.h"

namespace BP {

namespace {

const size_t kMaxChannelCode = 32;
const uint16_t kBindSubDevMsg = 0xFFFC;
const uint16_t kUnbindSubDevMsg = 0xFFFB;

// Copies text into a fixed field (zero-terminated, cut to fit).
template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N - 1 ? text.size() : N - 1);
}

// Injects one channel code into the own dispatcher under the internal type; 0 or 1.
int InjectSubDevCode(uint16_t msgType, const std::string& code) {
    ACE_Message_Block* block = NewMsgBlock(code.size());
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Inject sub device code.", "%s", "Make sure there is something wrong");
        return 1;
    }
    std::memcpy(block->wr_ptr(), code.data(), code.size());
    block->wr_ptr(code.size());
    return CVuzConnectionMgr::Instance().SendMsgIn(VUZ_ELEM_TYPE_VUZ, std::string(), msgType, std::string(), block);
}

// Normalises a record read from a device: audio and talkback counts above
// twice the video count become 2; a serial number keeps what follows its
// first "/". 0.
int CheckAndAdjOtherChannel(VUZ_DEVICE_ABILITY_INFO& info) {
    const unsigned twice = 2u * info.VideoInputChannelNum;
    if (info.AudioInputChannelNum > twice) info.AudioInputChannelNum = 2;
    if (info.TalkbackInputNum > twice) info.TalkbackInputNum = 2;
    if (info.TalkbackOutputNum > twice) info.TalkbackOutputNum = 2;
    const std::string serial = FieldText(info.SerialNumber);
    const size_t slash = serial.find('/');
    if (slash != std::string::npos) {
        PutText(info.SerialNumber, serial.substr(slash + 1, 48));
    }
    return 0;
}

}  // namespace

int CMainDevice::GetMainDeviceAbilities(VUZ_DEVICE_ABILITY_INFO& info) {
    const char* title = "Get main device abilities.";
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "Vendor device is null,  LensID[%s].", m_strDevID.c_str());
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    const int ret = m_pAdapterDev->GetDeviceAbility(info);
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, title, "Failure to get device ability [%s].", m_strDevID.c_str());
        if (m_uiHandleTimeoutTimes == HIK_HANDLE_TIMEOUT_COUNT.load()) {
            KEP_LOGLINE_ERROR(ret, "Automatic push device ability to scu.", "Failure to get device ability [%s].",
                              m_strDevID.c_str());
            return ret;
        }
        if (m_deviceAbility.DevIp[0] != '\0' || m_deviceAbility.DeviceName[0] != '\0') {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "GetMainDeviceAbilities failed");
            return KEP_FAIL;
        }
        KEP_LOGLINE_INFO(title, "%s",
                         "GetMainDeviceAbilities, GetDeviceAbility failed and old ability does not exist,will get "
                         "from config file");
        if (GetDevAbilityFromConf(info) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "GetDevAbilityFromConf failed");
            return KEP_FAIL;
        }
    }
    KEP_LOGLINE_DEBUG("GetMainDeviceAbilities, Devip[%s], DevID[%s], struDevAbilityInfo.VideoInputChannelNum [%d]",
                      m_strIP.c_str(), m_strDevID.c_str(), static_cast<int>(info.VideoInputChannelNum));
    if (CheckAndAdjOtherChannel(info) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "CheckAndAdjOtherChannel failed");
        return KEP_FAIL;
    }
    info.RegMode = static_cast<int16_t>(m_enDeviceRegisterType);
    if (UpdateLensInfoByAbility(info) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "UpdateLensInfoByAbility failed");
        return KEP_FAIL;
    }
    if (m_enDeviceRegisterType == enDevice_As_Client && info.DevIp[0] != '\0') {
        SetDevIp(FieldText(info.DevIp));
    }
    if (FieldText(info.Type) == "DHSDK_M60") {
        SetModelType("DHSDK_M60");
    }
    return 0;
}

int CMainDevice::GetDevAbilityFromConf(VUZ_DEVICE_ABILITY_INFO& info) {
    const char* title = "Get device ability from config.";
    DEVICE_ABILITY configured;
    std::memset(&configured, 0, sizeof(configured));
    const int loaded = CDeviceMgr::Instance().GetDeviceAbilityFromConfig(m_strDevID, configured);
    if (loaded != 0) {
        // A failed load must not pass for a device with no inputs.
        KEP_LOGLINE_ERROR(loaded, title, "Device[%s] ability configuration could not be loaded.", m_strDevID.c_str());
        return loaded;
    }
    info.VideoInputChannelNum = configured.VideoInputChannelNum == 0 ? 1 : configured.VideoInputChannelNum;
    info.AudioInputChannelNum = configured.AudioInputChannelNum;
    info.AlarmDINum = configured.AlarmDINum;
    info.AlarmDONum = configured.AlarmDONum;
    info.TalkbackInputNum = configured.TalkbackInputNum;
    info.TalkbackOutputNum = configured.TalkbackOutputNum;
    info.SerialPortNum = configured.SerialPortNum;
    info.NetworkCardNum = configured.NetworkCardNum;
    info.HardDiskNum = configured.HardDiskNum;
    info.PTZNum = configured.PTZNum;
    info.IMGTyp = 3;
    VIDEO_CHANNEL_INFO* channels = m_pAdapterDev != nullptr ? m_pAdapterDev->GetVideoChannelInfo(info) : nullptr;
    if (channels == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "videoInputChannelNum[%d], GetVideoChannelInfo return NULL",
                          static_cast<int>(info.VideoInputChannelNum));
        return KEP_FAIL;
    }
    channels[0].VideoChannelState = 1;
    PutText(channels[0].VideoChannelName, "101");
    KEP_LOGLINE_INFO(title, "struDevAbilityInfo.VideoInputChannelNum [%d]",
                     static_cast<int>(info.VideoInputChannelNum));
    info.IsSupportCache = -1;
    return 0;
}

std::string CMainDevice::MakeChannelCode(unsigned index) const {
    const unsigned number = index + 1;
    char buffer[64] = {0};
    const std::string& code = m_strDevID;
    if (m_eDevProtocolType == DEV_PROTOCOL_TYPE_T28181 && m_iCodeSolutionType == 0) {
        if (code.size() < 13) {
            return std::string();  // no type field to replace
        }
        std::string prefix = code.substr(0, code.size() - 2);
        prefix.replace(10, 3, "131");
        std::snprintf(buffer, sizeof(buffer), "%s%02u", prefix.c_str(), number);
    } else {
        const std::string prefix = code.size() < 4 ? code : code.substr(0, code.size() - 4);
        if ((m_eDevProtocolType == DEV_PROTOCOL_TYPE_HIKSDK || m_eDevProtocolType == DEV_PROTOCOL_TYPE_DHSDK) &&
            number >= 100) {
            std::snprintf(buffer, sizeof(buffer), "%s9%03u", prefix.c_str(), number);
        } else {
            std::snprintf(buffer, sizeof(buffer), "%s01%02u", prefix.c_str(), number);
        }
    }
    const std::string result(buffer);
    return result.size() <= kMaxChannelCode ? result : std::string();
}

int CMainDevice::UpdateLensInfoByAbility(VUZ_DEVICE_ABILITY_INFO& info) {
    if (info.VideoInputChannelNum == 0) {
        KEP_LOGLINE_WARN("Update lens info by ability.", "%s", "videoInputChannelNum is 0");
        return 0;
    }
    VIDEO_CHANNEL_INFO* channels = m_pAdapterDev != nullptr ? m_pAdapterDev->GetVideoChannelInfo(info) : nullptr;
    if (channels == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Update lens info by ability.", "videoInputChannelNum[%d], return NULL",
                          static_cast<int>(info.VideoInputChannelNum));
        return 1;
    }
    for (unsigned i = 0; i < info.VideoInputChannelNum; ++i) {
        if (channels[i].VideoChannelState == PU_SUBDEV_STATUS_SIGNAL_LOSS) {
            continue;
        }
        const std::string code = MakeChannelCode(i);
        if (code.empty()) {
            continue;
        }
        PutText(channels[i].aucCameraCode, code);
        UpdateLensDeviceInfo(code, channels[i]);
    }
    return 0;
}

void CMainDevice::UpdateLensDeviceInfo(const std::string& lensCode, VIDEO_CHANNEL_INFO& channel) {
    // Channels not made yet are no error here.
    CLensDevice* lens =
        CDeviceMgr::Instance().IsSubDevExist(lensCode) ? CDeviceMgr::Instance().FindSubDevice(lensCode) : nullptr;
    if (lens == nullptr) {
        return;
    }
    const short number = static_cast<short>(static_cast<uint16_t>(channel.realChannelID & 0xFFFF));
    if (number != lens->GetChannelNo()) {
        KEP_LOGLINE_INFO("Update lens device info.", "Lens[%s] change oldChannelNo[%d] to newChannelNo[%d]",
                         lensCode.c_str(), static_cast<int>(lens->GetChannelNo()), static_cast<int>(number));
        lens->SetChannelNo(number);
    }
    const std::string stored = lens->GetConnectLensID();
    const std::string fresh = FieldText(channel.aucConnectCode);
    if (!stored.empty() && fresh.compare(0, stored.size(), stored) != 0) {
        KEP_LOGLINE_INFO("Update lens device info.", "Update connectCode. ChannelID[%d] oldCode[%s] newCode[%s]",
                         static_cast<int>(number), stored.c_str(), fresh.c_str());
        lens->SetConnectLensID(fresh.c_str());
    }
}

void CMainDevice::CreateLensAfterLogin(VUZ_DEVICE_ABILITY_INFO& info) {
    if (m_eDevFormType == PU_eNVR) {
        KEP_LOGLINE_WARN("Create lens after login.", "Device[%s] does not need to creat lens as it'ss a eNVR.",
                         m_strDevID.c_str());
        return;
    }
    if (info.VideoInputChannelNum != m_deviceAbility.VideoInputChannelNum || info.upgraded) {
        KEP_LOGLINE_INFO("Create lens after login.", "Device[%s] with type[%d] has created lens already.",
                         m_strDevID.c_str(), m_eDevFormType);
        CDeviceMgr::Instance().FindSubDevByMainDevIDAndUnbind(m_strDevID);
    }
    CreateLensByAbility(info);
}

void CMainDevice::DynamicCreateLens(VUZ_DEVICE_ABILITY_INFO& info) {
    if (m_eDevFormType == PU_eNVR) {
        KEP_LOGLINE_WARN("Dynamic create lens.", "Device[%s] does not need to creat lens as it'ss a eNVR.",
                         m_strDevID.c_str());
        return;
    }
    CreateLensByAbility(info);
}

void CMainDevice::CreateLensByAbility(VUZ_DEVICE_ABILITY_INFO& info) {
    VIDEO_CHANNEL_INFO* channels = m_pAdapterDev != nullptr ? m_pAdapterDev->GetVideoChannelInfo(info) : nullptr;
    if (channels == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "GetVideoChannelInfo:", "videoInputChannelNum[%d], return NULL",
                          static_cast<int>(info.VideoInputChannelNum));
        return;
    }
    for (unsigned i = 0; i < info.VideoInputChannelNum; ++i) {
        VIDEO_CHANNEL_INFO& channel = channels[i];
        if (channel.VideoChannelState == PU_SUBDEV_STATUS_SIGNAL_LOSS) {
            continue;
        }
        const std::string code = MakeChannelCode(i);
        if (code.empty()) {
            continue;
        }
        PutText(channel.aucCameraCode, code);
        const std::string connect = FieldText(channel.aucConnectCode);
        if (CDeviceMgr::Instance().IsSubDevExist(code)) {
            KEP_LOGLINE_DEBUG("CreateLensByAbility, lens [%s | %s] is exist", code.c_str(), connect.c_str());
            continue;
        }
        const short number = static_cast<short>(static_cast<uint16_t>(channel.realChannelID & 0xFFFF));
        CLensDevice* lens = CreateLens(code.c_str(), connect.c_str(), number);
        if (lens == nullptr) {
            continue;
        }
        if (lens->GetChannelAbnormalFlag() == ONVIF_PROFILE_ABNORMAL_EMPTY) {
            channel.flagChannelProfilesEmpty = ONVIF_PROFILE_ABNORMAL_EMPTY;
            channel.VideoChannelState = PU_SUBDEV_STATUS_OFFLINE;
            SendChannelAlarmReportToSCU(static_cast<int>(i + 1), "ALARM_IPC_PROFILE_ABNORMAL_ON");
        } else {
            channel.flagChannelProfilesEmpty = ONVIF_PROFILE_ABNORMAL_NORMAL;
        }
    }
}

CLensDevice* CMainDevice::CreateLens(const char* lensID, const char* connectCode, const short& channelNo) {
    const char* title = "Main device create lens.";
    if (lensID == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "Pointer LensID is null.");
        return nullptr;
    }
    std::unique_ptr<CLensDevice> lens(new (std::nothrow) CLensDevice());
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s] create failed, errno: %d.", lensID, errno);
        return nullptr;
    }
    if (m_pAdapterDev == nullptr) {
        return nullptr;
    }
    CAdapterLensBase* adapterLens = nullptr;
    CAdapterDevBase* parent = m_pAdapterDev;
    if (m_pAdapterDev->CreateLens(lensID, channelNo, parent, adapterLens) != 0 || adapterLens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s] create failed, errno: %d.", lensID, errno);
        delete adapterLens;
        return nullptr;
    }
    adapterLens->setConnectId(connectCode != nullptr ? connectCode : "");
    lens->SetConnectLensID(connectCode);
    lens->SetAdapterLens(adapterLens);
    lens->Init();
    lens->SetLensID(lensID);
    lens->SetChannelNo(channelNo);
    lens->SetMainDev(this);
    if (CDeviceMgr::Instance().AddSubDevice(lens.get()) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s] create failed, errno: %d.", lensID, errno);
        return nullptr;
    }
    return lens.release();
}

void CMainDevice::BindSubDevIdAndReactor(const std::string& subDevId) {
    if (subDevId.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Bind sub device and reactor.", "%s", "subDevId is empty");
        return;
    }
    if (m_subDevIdSet.count(subDevId) != 0) {
        return;
    }
    if (InjectSubDevCode(kBindSubDevMsg, subDevId) == 0) {
        m_subDevIdSet.insert(subDevId);
    }
}

void CMainDevice::UnbindSubDevIdAndReactor() {
    if (m_subDevIdSet.empty()) {
        // Nothing bound: the registry's deletion goes on at once.
        CDeviceMgr::Instance().DelDevice(m_strDevID);
        return;
    }
    for (const std::string& code : m_subDevIdSet) {
        if (code.empty()) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Unbind sub device and reactor.", "%s", "subDevId is empty");
            continue;
        }
        if (InjectSubDevCode(kUnbindSubDevMsg, code) != 0) {
            break;
        }
    }
}

int CMainDevice::ReleaseSubDev(const std::string& subDevId) {
    m_subDevIdSet.erase(subDevId);
    if (m_subDevIdSet.empty()) {
        return CDeviceMgr::Instance().DelDevice(m_strDevID);
    }
    return 0;
}

int CMainDevice::SyncVideoChannel(const std::string& transNo, bool needSendCatalog) {
    const char* title = "Main device sync video channel.";
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "%s", "Vendor device is null.");
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    if (GetDevStatus() != PU_ONLINE) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "Vendor device [%s] is not online", m_strDevID.c_str());
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    VUZ_DEVICE_ABILITY_INFO ability;
    const int ret = GetMainDeviceAbilities(ability);
    if (ret != 0) {
        return ret;
    }
    if (ability.VideoInputChannelNum == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "[%s]get device ability fail, video input num is 0.", m_strDevID.c_str());
        return KEP_FAIL;
    }
    if (CheckVideoChannelAlarm(ability) != 0) {
        KEP_LOGLINE_WARN(title, "%s", "CheckVideoChannelAlarm failed");
    }
    m_uiHandleTimeoutTimes = 0;
    const int sent = SendDevAbilityToSCU(ability, transNo);
    if (sent == 0 && m_deviceAbility.Replace(ability) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "Replace local deviceAbility failed");
    }
    KEP_LOGLINE_INFO(title, "devCode[%s] hans [%d] video channel", m_strDevID.c_str(),
                     static_cast<int>(ability.VideoInputChannelNum));
    if (needSendCatalog) {
        m_pAdapterDev->GetCatalogFromPu();
    }
    return sent;
}

int CMainDevice::CreateVideoChannelSyncInnerMsg() {
    const char* title = "Create video channel sync inner msg.";
    if (m_pReactor == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, title, "m_pReactor is NULL, devID[%s].", m_strDevID.c_str());
        return KEP_NULL_POINTER;
    }
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    {
        XmlChildWriter content(xml);
        content.Add("DevCode", m_strDevID);
    }
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    if (text == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, title, "reqXml get xml stream fail, devID[%s].", m_strDevID.c_str());
        return KEP_NULL_POINTER;
    }
    const std::string transId = CMKTransID::Instance().GenerateTransID();
    CZorvXMLMsg message(ZORV_DVR_VIDEO_CHANNEL_SYNC_REQ, 0, transId.c_str(), 0, 0);
    message.SetXML(text, length);
    ACE_Message_Block* block = NewMsgBlock(message.GetMsgLength());
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, title, "%s", "Make sure there is something wrong");
        return KEP_ALLOC_MEMORY_ERROR;
    }
    const uint32_t encoded = message.encode(block);
    if (encoded != 0) {
        KEP_LOGLINE_ERROR(encoded, title, "encode xml message fail, devID[%s].", m_strDevID.c_str());
        DeleteMsgBlock(block);
        return static_cast<int>(encoded);
    }
    CCmd* cmd = new (std::nothrow) CCmd();
    if (cmd == nullptr) {
        DeleteMsgBlock(block);
        return KEP_ALLOC_MEMORY_ERROR;
    }
    cmd->SetReqID(ZORV_DVR_VIDEO_CHANNEL_SYNC_REQ);
    cmd->SetTransID(transId);
    cmd->SetMsgBlock(block);
    CVuzZorvCmd queued;
    queued.m_pCmd = cmd;
    queued.m_devID = m_strDevID;
    // The reactor queues its own copy.
    const int pushed = m_pReactor->PushMessage(queued);
    delete cmd;
    return pushed;
}

int CMainDevice::GetSubDeviceAbilities(LENS_ABILITY_INFO& info) {
    const char* title = "Get sub device abilities.";
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "Vendor device is null,  LensID[%s].", m_strDevID.c_str());
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    const int ret = m_pAdapterDev->GetSubDeviceAbility(info);
    if (ret != 0 && ret != KEP_VUZ_DEV_UN_SUPPORT) {
        KEP_LOGLINE_ERROR(ret, title, "Failure to get device ability [%s].", m_strDevID.c_str());
    }
    return ret;
}

void CMainDevice::HandleEnvrCamAblt() {
    const char* title = "Handle eNVR camera ability.";
    LENS_ABILITY_INFO info;
    std::memset(&info, 0, sizeof(info));
    GetSubDeviceAbilities(info);
    const int online = info.uIsOnline;
    const int streams = info.uStreamNum;
    _PU_STATUS wanted;
    if (online == 1 && streams != 0) {
        wanted = PU_ONLINE;
    } else if (online == 0 && streams != 0) {
        wanted = PU_OFFLINE;
    } else if (online == 0 && streams == 0) {
        wanted = PU_DELETE;
    } else {
        KEP_LOGLINE_WARN(title, "Device[%s] online status[%d], stream num[%d].", m_strDevID.c_str(), online, streams);
        return;
    }
    if (wanted == GetDevStatus()) {
        KEP_LOGLINE_DEBUG("Handle eNVR camera ability, lens id[%s], current status[%d]", m_strDevID.c_str(),
                          static_cast<int>(wanted));
        return;
    }
    KEP_LOGLINE_INFO(title, "Device[%s] need to send status[%d] to scu", m_strDevID.c_str(), static_cast<int>(wanted));
    SetDevStatus(wanted);
    if (wanted != PU_DELETE) {
        SendSubDeviceAbilitiesToScu();
        return;
    }
    SendDevStatusToSCU(PU_OFFLINE, 0);
    SendDevStatusToSCU(PU_DELETE, 0);
    ClearAdapterInfo();
    CDeviceMgr::Instance().DelMainDevice(m_strDevID);
}

std::string CMainDevice::GetCacheDeviceAbility() {
    if (m_pAdapterDev == nullptr || GetDevStatus() != PU_ONLINE) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Main device get cache device ability.", "%s",
                          "Vendor device is null.");
        return std::string();
    }
    return m_pAdapterDev->GetCacheDeviceAbility();
}

int CMainDevice::GetJsonDeivceAbility(Json::Value& value) {
    if (m_pAdapterDev == nullptr || GetDevStatus() != PU_ONLINE) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Main device Get Device Ability Json.", "%s",
                          "Vendor device is null.");
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    return m_pAdapterDev->GetJsonDeivceAbility(value);
}

}  // namespace BP
