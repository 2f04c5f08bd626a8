// The device ability record: the one adapter record with behaviour (it owns
// its video channel array).
#include <cstring>
#include <new>

#include "AdapterDeviceRecords.h"
#include "BPMemStat.h"
#include "KepErrorCode.h"

VUZ_DEVICE_ABILITY_INFO::VUZ_DEVICE_ABILITY_INFO() { memset(static_cast<void*>(this), 0, sizeof(*this)); }

VUZ_DEVICE_ABILITY_INFO::~VUZ_DEVICE_ABILITY_INFO() {
    if (VideoChannelInfo != nullptr) {
        delete[] VideoChannelInfo;
        VideoChannelInfo = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
}

VUZ_DEVICE_ABILITY_INFO& VUZ_DEVICE_ABILITY_INFO::operator=(const VUZ_DEVICE_ABILITY_INFO& other) {
    if (&other == this) return *this;
    memcpy(DevIp, other.DevIp, sizeof(DevIp));
    memcpy(DeviceName, other.DeviceName, sizeof(DeviceName));
    memcpy(Fac, other.Fac, sizeof(Fac));
    memcpy(SerialNumber, other.SerialNumber, sizeof(SerialNumber));
    memcpy(SoftVersion, other.SoftVersion, sizeof(SoftVersion));
    memcpy(Type, other.Type, sizeof(Type));
    VideoInputChannelNum = other.VideoInputChannelNum;
    AudioInputChannelNum = other.AudioInputChannelNum;
    AlarmDINum = other.AlarmDINum;
    AlarmDONum = other.AlarmDONum;
    TalkbackInputNum = other.TalkbackInputNum;
    TalkbackOutputNum = other.TalkbackOutputNum;
    SerialPortNum = other.SerialPortNum;
    NetworkCardNum = other.NetworkCardNum;
    HardDiskNum = other.HardDiskNum;
    PTZNum = other.PTZNum;
    RTPOverFlag = other.RTPOverFlag;
    DoNotSendState = other.DoNotSendState;
    IsSupportCache = other.IsSupportCache;
    ITCAbility = other.ITCAbility;
    FaceDetectAbility = other.FaceDetectAbility;
    IMGTyp = other.IMGTyp;
    RegMode = other.RegMode;
    supportSecurityRandom = other.supportSecurityRandom;
    memcpy(stAlarmInChannelInfo, other.stAlarmInChannelInfo, sizeof(stAlarmInChannelInfo));
    memcpy(stAlarmOutChannelInfo, other.stAlarmOutChannelInfo, sizeof(stAlarmOutChannelInfo));
    memcpy(stAudioInChannelInfo, other.stAudioInChannelInfo, sizeof(stAudioInChannelInfo));
    memcpy(stAudioOutChannelInfo, other.stAudioOutChannelInfo, sizeof(stAudioOutChannelInfo));
    deviceMode = other.deviceMode;
    LinkageMasterSlaveInfo = other.LinkageMasterSlaveInfo;
    return *this;
}

int VUZ_DEVICE_ABILITY_INFO::Replace(const VUZ_DEVICE_ABILITY_INFO& other) {
    if (&other == this) return 0;
    const uint16_t ownCount = VideoInputChannelNum;
    VIDEO_CHANNEL_INFO* array = VideoChannelInfo;
    if (other.VideoInputChannelNum != 0 && other.VideoChannelInfo != nullptr) {
        if (array == nullptr || ownCount != other.VideoInputChannelNum) {
            VIDEO_CHANNEL_INFO* fresh = new (std::nothrow) VIDEO_CHANNEL_INFO[other.VideoInputChannelNum];
            if (fresh == nullptr) return KEP_ALLOC_MEMORY_ERROR;
            BP_MemInc(BP_MEM_ID_MAX);
            if (array != nullptr) {
                delete[] array;
                BP_MemDec(BP_MEM_ID_MAX);
            }
            array = fresh;
        }
        memcpy(static_cast<void*>(array), other.VideoChannelInfo,
               sizeof(VIDEO_CHANNEL_INFO) * other.VideoInputChannelNum);
    }
    *this = other;
    VideoChannelInfo = array;
    IsSupportNewPreRecord = other.IsSupportNewPreRecord;
    upgraded = other.upgraded;
    return 0;
}
