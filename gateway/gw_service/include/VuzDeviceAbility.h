// A main device's abilities (counts of inputs and outputs, channels and the
// adapter's flags) and their XML form "DevAbilityInfo".
// Ownership: the record owns its video-channel array (VideoInputChannelNum
// entries); operator= never touches the array, Replace copies it.
// Thread: a value; its owner guards it.
// Results: 0; 1; KEP_XML_INVALID (109100027) a missing element;
// KEP_ALLOC_MEMORY_ERROR (109100004); KEP_OPERATE_MEMORY_ERROR (109100005).
#pragma once

#include <cstdint>

namespace VESK {
class CXml;
}

typedef enum _PROFILE_ABNORMAL_TYPE {
    ONVIF_PROFILE_ABNORMAL_NORMAL = 0,
    ONVIF_PROFILE_ABNORMAL_EMPTY = 1,
    ONVIF_PROFILE_ABNORMAL_MAX = 2
} PROFILE_ABNORMAL_TYPE;

#pragma pack(push, 1)
typedef struct _VIDEO_CHANNEL_INFO {
    signed char VideoChannelState;
    _PROFILE_ABNORMAL_TYPE flagChannelProfilesEmpty;
    char VideoChannelName[129];
    char aucCameraCode[33];
    char aucConnectCode[33];
    int16_t sCHannelIMGType;
    char longitude[16];
    char latitude[16];
    char deviceIp[17];
    uint64_t realChannelID;
} VIDEO_CHANNEL_INFO;

typedef struct _ALARM_CHANNEL_INFO {
    char aucAlarmChannelName[129];
    char aucAlarmCode[33];
    char aucConnectCode[33];
} ALARM_CHANNEL_INFO;

typedef struct _AUDIO_CHANNEL_INFO {
    char AudioChannelName[129];
    char aucAudioCode[33];
    char aucConnectCode[33];
} AUDIO_CHANNEL_INFO;

typedef struct _SLAVE_IP {
    char slaveIp[17];
} SLAVE_IP;

typedef struct _LINKAGE_MASTER_SLAVE_INFO {
    char masterIp[17];
    SLAVE_IP slaveIpGroup[4];
    int16_t trackSwitch;
    int16_t trackMode;
    int16_t objectSize;
    int32_t trackTime;
    int16_t manualPosSwitch;
    bool isDataValid;
} LINKAGE_MASTER_SLAVE_INFO;

struct VUZ_DEVICE_ABILITY_INFO {
    VUZ_DEVICE_ABILITY_INFO();
    ~VUZ_DEVICE_ABILITY_INFO();
    // Everything but the array pointer, IsSupportNewPreRecord and upgraded.
    VUZ_DEVICE_ABILITY_INFO& operator=(const VUZ_DEVICE_ABILITY_INFO& other);
    // A full copy, array included; 0, 1 or KEP_OPERATE_MEMORY_ERROR.
    int Replace(const VUZ_DEVICE_ABILITY_INFO& other);

    char DevIp[17];
    char DeviceName[129];
    char Fac[257];
    char SerialNumber[49];
    char SoftVersion[101];
    char Type[33];
    uint16_t VideoInputChannelNum;
    uint16_t AudioInputChannelNum;
    uint16_t AlarmDINum;
    uint16_t AlarmDONum;
    uint16_t TalkbackInputNum;
    uint16_t TalkbackOutputNum;
    uint16_t SerialPortNum;
    uint16_t NetworkCardNum;
    uint16_t HardDiskNum;
    uint16_t PTZNum;
    int16_t RTPOverFlag;
    int16_t DoNotSendState;
    int16_t IsSupportCache;
    int16_t ITCAbility;
    int16_t FaceDetectAbility;
    int16_t IMGTyp;
    int16_t RegMode;
    bool IsSupportNewPreRecord;
    VIDEO_CHANNEL_INFO* VideoChannelInfo;
    ALARM_CHANNEL_INFO stAlarmInChannelInfo[16];
    ALARM_CHANNEL_INFO stAlarmOutChannelInfo[16];
    AUDIO_CHANNEL_INFO stAudioInChannelInfo[4];
    AUDIO_CHANNEL_INFO stAudioOutChannelInfo[4];
    uint16_t deviceMode;
    LINKAGE_MASTER_SLAVE_INFO LinkageMasterSlaveInfo;
    bool supportSecurityRandom;
    bool upgraded;

private:
    VUZ_DEVICE_ABILITY_INFO(const VUZ_DEVICE_ABILITY_INFO&) = delete;
};
#pragma pack(pop)

namespace BP {
class CMainDevice;
}

// Reads the DevAbilityInfo element under the cursor into the device.
int ParseDevAbility(VESK::CXml& xml, BP::CMainDevice* pDevice);
// The first three counts, then ParseDevAbility2.
int ParseDevAbility(VESK::CXml& xml, VUZ_DEVICE_ABILITY_INFO& ability);
int ParseDevAbility2(VESK::CXml& xml, VUZ_DEVICE_ABILITY_INFO& ability);
// The VideoChannelList under the cursor into the record's ready array.
int ParseVideoChannelAbility(VESK::CXml& xml, VUZ_DEVICE_ABILITY_INFO& ability);
// A DevAbilityInfo element after the cursor with the device's ability.
void AppendDevAbilityInfoToXml(const BP::CMainDevice* pDevice, VESK::CXml& xml);
