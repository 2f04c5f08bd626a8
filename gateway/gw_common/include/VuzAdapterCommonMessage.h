// The adapter event record that adapters report through the common-message
// callback and that reaches a device reactor as an EXCEPTION_MSG command.
#pragma once

#include <cstdint>
#include <ctime>

#ifndef VUZ_ADAPTER_COMMON_MESSAGE_DEFINED
#define VUZ_ADAPTER_COMMON_MESSAGE_DEFINED

// Which platform link a link event concerns; 0 marks a device event.
typedef enum LINKCLOSE_NET_ELE_E {
    NET_ELE_SCU_CLOSE = 1,
    NET_ELE_MU = 2,
    NET_ELE_OMU = 3,
    NET_ELE_SCU_OPEN = 4,
    NET_ELE_IMGU = 5,
    NET_ELE__MAX = 6
} LINKCLOSE_NET_ELE;

// Why a picture was taken (single bits).
typedef enum _SnapType { INTEL_SNAP = 1, ALARM_SNAP = 2, MANUAL_SNAP = 4, TIMER_SNAP = 8 } SnapType;

#pragma pack(push, 1)
typedef struct _ADAPTER_COMMON_MESSAGE {
    uint16_t ExceptionType;  // kind of device event; 1: device exception
    int64_t ExceptionTime;   // seconds since the epoch
    uint16_t Port;
    uint16_t iVuzListenPort;
    char Ip[17];
    char chSubDevId[33];
    char chDevId[33];
    char chNetEleLinkId[41];
    int32_t eLinkCloseNetEle;  // LINKCLOSE_NET_ELE, 0 for a device event
    uint64_t ulIdentifyID;
    char stContentId[257];
    char chServiceID[33];
    int32_t enSnapType;  // SnapType
    bool useHttps;
    uint64_t alarmEventID;
    void* m_pExtend;
} ADAPTER_COMMON_MESSAGE;
#pragma pack(pop)

#endif  // VUZ_ADAPTER_COMMON_MESSAGE_DEFINED
