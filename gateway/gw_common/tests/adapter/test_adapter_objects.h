// A minimal adapter for tests: an SDK object whose probe reports a scripted
// list of answering addresses, a device and a channel whose required slots
// answer "unsupported" (the device logs in; the channel records snapshot
// requests). Built into the test plug-in and usable directly by tests.
#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "KepErrorCode.h"
#include "vuz_adapter_interface.h"

namespace adapter_test {

class TestLens : public CAdapterLensBase {
public:
    TestLens(const char* code, short channelNo, CAdapterDevBase& parent) : CAdapterLensBase(code, channelNo, parent) {}

    using CAdapterLensBase::GetMediaChannel;

    static constexpr int NS = KEP_VUZ_DEV_UN_SUPPORT;
    CStreamParam* CreateStreamParam(const std::string&) override { return nullptr; }
    int NegotiateStreamParam(CStreamParam*) override { return NS; }
    int StartVoiceStream(void*, SEND_VOICE_STREAM_FUNC*, CStreamParam*) override { return NS; }
    int StartStream(void*, SEND_STREAM_FUNC*, CStreamParam*, bool) override { return NS; }
    int StopStream(CStreamParam*, bool) override { return NS; }
    int RequestKeyframe(CStreamParam*) override { return NS; }
    void EnqueueAudioData(ACE_Message_Block* block) override {
        if (block != nullptr) block->release();
    }
    int StopVoiceStream(CStreamParam*) override { return NS; }
    int PlayBackStreamControl(const STREAM_CONTROL_PARAM_S&, CStreamParam*) override { return NS; }
    int GetAudioParam(VUZ_PU_AUDIO_INFO&) override { return NS; }
    int SetAudioParam(const VUZ_PU_AUDIO_INFO&) override { return NS; }
    int SetVideoMaskParam(const PU_SET_VIDEO_MASK_STRU&, std::list<_AREA_INFO>&) override { return NS; }
    int GetVideoMaskParam(PU_GET_VIDEO_MASK_STRU&, std::list<_AREA_INFO>&) override { return NS; }
    int SetMotionDetectionAlarmParam(const MSG_SET_MOTION_DETECTION_ALARM_REQ&, std::list<_AREA_INFO>&,
                                     std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>&) override {
        return NS;
    }
    int GetMotionDetectionAlarmParam(MSG_GET_MOTION_DETECTION_ALARM_REQ&, std::list<_AREA_INFO>&,
                                     std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>&) override {
        return NS;
    }
    int SetPuGuardState(PU_Guard_State) override { return NS; }
    int GetPuGuardState(PU_Guard_State&) override { return NS; }
    int GetOSDParam(PU_OSD_CONF_STRU&) override { return NS; }
    int SetOSDParam(const PU_OSD_CONF_STRU&) override { return NS; }
    int VcuSnapShotReqInfo(const PU_SNAP_CONF_REQ&) override {
        ++snapshots;
        return 0;
    }
    int VcuUploadImgCompReq(PU_UPLOAD_IMAGE_COMP_REQ&) override { return NS; }
    int SetPresetParam(MSG_PTZ_SET_PRESET_REQ&) override { return NS; }
    int GetPresetParam(std::list<_MSG_PTZ_GET_PRESET_RSP>&) override { return NS; }
    int DelPresetParam(const MSG_PTZ_DEL_PRESET_REQ&) override { return NS; }
    int SetGuardPositionParam(const MSG_PTZ_SET_HOME_POSITION_REQ&) override { return NS; }
    int GetGuardPositionParam(MSG_PTZ_GET_HOME_POSITION_RSP&) override { return NS; }
    int SetWatermark(bool) override { return NS; }
    int SetLayerCode(const PU_RECORD_LAYER_STRU&) override { return NS; }
    int SetAlarmGuard(bool) override { return NS; }
    int SetCameraStreamParam(const PU_CAMERA_STREAM_CONFIG&) override { return NS; }
    int GetCameraStreamParam(PU_CAMERA_STREAM_CONFIG&) override { return NS; }
    int SetImagParam(const PU_IMAGE_PARAM_CONFIG&) override { return NS; }
    int GetImagParam(PU_IMAGE_PARAM_CONFIG&) override { return NS; }
    int SetExtImagParam(const PU_EXTENDED_IMAGE_PARAM_CONFIG&) override { return NS; }
    int GetExtImagParam(PU_EXTENDED_IMAGE_PARAM_CONFIG&) override { return NS; }
    int SetRecordPlan(const PU_RECORD_PLAN_INFO&, PU_RECORD_PLAN_MAP&) override { return NS; }
    int GetRecordPlan(PU_RECORD_PLAN_INFO&, PU_RECORD_PLAN_MAP&) override { return NS; }
    int SetSnapShotPlan(std::list<_PU_SNAP_SHOT_PLAN>&) override { return NS; }
    int GetSnapShotPlan(PU_GET_SNAP_SHOT_PLAN&, std::list<_PU_SNAP_SHOT_PLAN>&) override { return NS; }
    int StartPuRecord(const PU_RECORD_START_STRU&) override { return NS; }
    int StopPuRecord() override { return NS; }
    int GetPuRecordState(PU_RECORD_STATE&) override { return NS; }
    int GetPuRecordList(GET_PU_RECORD_INFO&, std::list<_GET_PU_RECORD_DATA_LIST>&) override { return NS; }
    int SetIntelligentParam(RULE_COMMON_PARAM_S&, std::list<RULE_ALARM_PARAM>&, RULE_ALARM_PARAM_S&) override {
        return NS;
    }
    int GetIntelligentParam(RULE_COMMON_PARAM_S&, std::list<RULE_ALARM_PARAM>&) override { return NS; }
    int SetPtzParamReq(const MSG_PTZ_PARAM&) override { return NS; }
    int GetPtzParamReq(MSG_PTZ_PARAM&) override { return NS; }
    int PtzControlReq(const MSG_PTZ_CTRL_REQ&) override { return NS; }
    int SetCruiseTrackReq(const MSG_PTZ_SET_CRUISE_TRACK_REQ&, MSG_PTZ_SET_CRUISE_TRACK_RSP&) override { return NS; }
    int GetCruiseTrackReq(MSG_PTZ_GET_CRUISE_TRACK_RSP&) override { return NS; }
    int DelCruiseTrackReq(const MSG_PTZ_DEL_CRUISE_TRACK_REQ&) override { return NS; }
    int SetCameraTamperParam(const PU_HIDE_ALARM_CONF_STRU&, const std::list<_AREA_INFO>&,
                             const std::list<_PU_Guard_Time>&) override {
        return NS;
    }
    int GetCameraTamperParam(PU_HIDE_ALARM_CONF_STRU&, std::list<_AREA_INFO>&, std::list<_PU_Guard_Time>&) override {
        return NS;
    }
    int PopFrontRecordIndex(CStreamParam*& param) override {
        param = nullptr;
        return NS;
    }
    void PushBackRecordIndex(const CStreamParam*) override {}

    std::atomic<int> snapshots{0};
};

class TestDev : public CAdapterDevBase {
public:
    TestDev(const MainDeviceInfo& info)
        : CAdapterDevBase(info.szIP, static_cast<uint16_t>(info.nPort), info.szUserName, info.szPassword,
                          info.szDevID) {}

    static constexpr int NS = KEP_VUZ_DEV_UN_SUPPORT;
    int Init() override {
        SetLoginStatus(true);
        return 0;
    }
    int GetDeviceAbility(VUZ_DEVICE_ABILITY_INFO&) override { return NS; }
    int ResetLogin() override {
        SetLoginStatus(false);
        return 0;
    }
    int CreateLens(const char* lensId, const short& channelNo, CAdapterDevBase*& parent,
                   CAdapterLensBase*& lens) override {
        lens = (parent == nullptr) ? nullptr : new (std::nothrow) TestLens(lensId, channelNo, *parent);
        return lens == nullptr ? 1 : 0;
    }
    int ReBoot(int) override { return NS; }
    int SetTimePara(const PU_TIME_CONF_STRU&) override { return NS; }
    int GetTimePara(PU_TIME_CONF_STRU&) override { return NS; }
    int SetNetPara(const PU_NET_CONF_STRU&) override { return NS; }
    int GetNetPara(PU_NET_CONF_STRU&) override { return NS; }
    int Upgrade(UPGRADE_PARAM&) override { return NS; }
    int GetSerialInfo(PU_SERIAL_CONF_STRU&) override { return NS; }
    int SetSerialInfo(const PU_SERIAL_CONF_STRU&) override { return NS; }
    int SetAlarmOutParam(const PU_ALARM_SWITCH_INFO&) override { return NS; }
    int GetAlarmOutParam(PU_ALARM_SWITCH_INFO&) override { return NS; }
    int SetAlarmInParam(const PU_ALARM_SWITCH_INFO&) override { return NS; }
    int GetAlarmInParam(PU_ALARM_SWITCH_INFO&) override { return NS; }
    int SetAlarmOutState(const PU_ALARM_SWITCH_INFO&) override { return NS; }
    int GetPuLogInfo(PU_VUZ_LOG_INFO&, std::list<std::string>&) override { return NS; }
    int VcuGetUploadImgRsp(PU_UPLOAD_IMAGE_RSP&) override { return NS; }
    int SetAlarmGuard(bool) override { return NS; }
    int SetAlarmLinkagePara(const char*, const std::list<PU_ALARM_LINKAGE_INFO_STRU>&) override { return NS; }

    void SetCachedAbility(const Json::Value& value) { m_cacheDeviceAbility = value; }
};

// The probe answers for every listed address found in `answering`; a
// device at each answering address is reported through the base.
class TestSdk : public CAdapterSdkBase {
public:
    ~TestSdk() override {}

    bool Init(const char* ip) override {
        listenIp = ip == nullptr ? "" : ip;
        ++inits;
        return true;
    }
    int CreateDevice(const MainDeviceInfo& info, CAdapterDevBase*& dev) override {
        dev = new (std::nothrow) TestDev(info);
        return dev == nullptr ? KEP_ALLOC_MEMORY_ERROR : 0;
    }
    void OnDiscoveryDeviceFinish() override { ++finished; }
    void SendLocalProbeMessage(std::list<std::string>& ips) override { Probe(ips, true); }
    void SendRemoteProbeMessage(std::list<std::string>& ips) override { Probe(ips, false); }

    void Probe(std::list<std::string>& ips, bool local) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            probed.assign(ips.begin(), ips.end());
            probedLocal = local;
        }
        SetUpdatePrecentMode(mode);
        for (const std::string& ip : ips) {
            for (const std::string& answer : answering) {
                if (answer != ip) continue;
                _DeviceDiscoveryInfo found;
                memset(&found, 0, sizeof(found));
                memcpy(found.szIp, ip.c_str(), ip.size() < 16 ? ip.size() : 16);
                found.uiPort = 80;
                found.enProtocol = DEV_PROTOCOL_TYPE_ONVIF;
                UpdateDiscoveryDeviceList(found);
            }
        }
    }

    std::mutex mutex;
    std::vector<std::string> probed;  // guarded by mutex
    bool probedLocal = false;         // guarded by mutex
    std::vector<std::string> answering;
    UPDATE_PRECENT_MODE mode = Update_Precent_Mode_Initiative;
    std::atomic<int> finished{0};
    std::atomic<int> inits{0};
    std::string listenIp;
};

}  // namespace adapter_test
