// Alarm records of the gateway: the device-alarm record of the adapters, the
// gateway's own alarm record, a cached self alarm, the tagged description and
// extension elements, the record sent to the alarm portal, the gateway's own
// alarm ids and the device form types.
#pragma once

#include <cstddef>
#include <cstdint>

#ifndef VUZ_ALARM_IDS_DEFINED
#define VUZ_ALARM_IDS_DEFINED
// The gateway's own alarm ids.
const char* const ALARM_VUZ_LOG_BACK_FAIL = "308521802";
const char* const ALARM_VUZ_LOG_RECORD_FAIL = "308521803";
const char* const ALARM_VUZ_ALARM_RECORD_FAIL = "308521804";
const char* const ALARM_VUZ_CONFIG_READ_FAIL = "308521805";
const char* const ALARM_VUZ_FLOW_CONTROL = "308521806";
const char* const ALARM_VUZ_SYS_PORT_CONFLICT = "308521807";
const char* const ALARM_VUZ_CONNECT_THIRD_PARTY_SERVERS_FAIL = "308521809";
// Tags of the description and extension elements of an alarm message.
const uint16_t ALARM_DESC_TYPE = 4;
const uint16_t ALARM_EXTPARAM_TYPE = 5;
#endif  // VUZ_ALARM_IDS_DEFINED

#ifndef KEP_ALARM_REPORT_DEFINED
#define KEP_ALARM_REPORT_DEFINED

typedef int32_t KEP_BOOL;

#pragma pack(push, 1)
// A device alarm as the adapters report it (3376 bytes).
typedef struct _KEP_ALARM_REPORT {
    char cAlarmInCode[64];  // channel or device code of the alarm source
    char cDevDomainCode[32];
    char cAlarmType[64];  // alarm-type name
    char cOccurTime[20];
    char cReportTime[20];
    KEP_BOOL bAction;
    char cAlarmID[32];
    uint32_t uiOccurNumber;
    char cNvrCode[32];
    char cReserve[32];
    char cAlarmDesc[1024];
    char cExtParam[2048];
} KEP_ALARM_REPORT;
#pragma pack(pop)
static_assert(sizeof(KEP_ALARM_REPORT) == 3376, "KEP_ALARM_REPORT is 3376 bytes");
static_assert(offsetof(KEP_ALARM_REPORT, cReserve) == 272, "the sent part of KEP_ALARM_REPORT is 272 bytes");

#endif  // KEP_ALARM_REPORT_DEFINED

#ifndef VUZ_ALARM_REPORT_DEFINED
#define VUZ_ALARM_REPORT_DEFINED

#pragma pack(push, 1)
// A gateway alarm (1120 bytes).
typedef struct _KEP_VUZ_DEV_ALARM_REPORT {
    int64_t iAlarmEventID;
    char cFac[64];
    char cDomainCode[32];
    char cNetEleName[64];
    char cNetEleID[32];
    char cAlarmInCode[64];
    char cAlarmInName[256];
    char cAlarmType[64];
    char cAlarmInType[4];
    char cOccurTime[20];
    char cLocationInfo[256];
    char cAlarmDesc[256];
} VUZ_ALARM_REPORT;

// A self alarm waiting to be reported.
typedef struct _KEP_REPORT_LIST {
    uint16_t usiMsgType;
    char cTransId[2048];
    char cAlarmType[64];
    char cAlarmInType[4];
    char cLocationInfo[256];
    char cAlarmDesc[256];
} KEP_REPORT_LIST;

// Tagged elements after the fixed part of an alarm message: only the first
// 6 + length bytes are sent, type and length in network byte order.
typedef struct _KEP_ALARM_REPORT_DEC {
    uint16_t usiType;  // ALARM_DESC_TYPE
    uint32_t uiLength;
    char cAlarmDesc[1024];
} KEP_ALARM_REPORT_DEC;
typedef struct _KEP_ALARM_REPORT_EXT {
    uint16_t usiType;  // ALARM_EXTPARAM_TYPE
    uint32_t uiLength;
    char cExtParam[2048];
} KEP_ALARM_REPORT_EXT;
#pragma pack(pop)
static_assert(sizeof(VUZ_ALARM_REPORT) == 1120, "VUZ_ALARM_REPORT is 1120 bytes");
static_assert(offsetof(VUZ_ALARM_REPORT, cAlarmDesc) == 864, "the fixed part of VUZ_ALARM_REPORT is 864 bytes");

// The record sent to the alarm portal (natural alignment, 4544 bytes on a
// 64-bit machine); sent as it lies in memory, pointers zero.
struct ZorvAlarmReportToOmu {
    int iNetElemType;
    char* pszNetLinkID;
    uint16_t usiMsgType;
    char* pszTransID;
    uint64_t ullAlarmEventId;
    char cNodeCode[256];
    char cFrontDeviceCode[256];
    char cFac[64];
    char cDomainCode[32];
    char cNetElemName[64];
    char cNetElemId[32];
    char cAlarmInCode[64];
    char cAlarmInName[256];
    char cAlarmType[64];
    char cAlarmInType[4];
    char cLocationInfo[256];
    char cAlarmDesc[1024];
    char cExtParam[2048];
    char cScore[64];
    char cThreshold[16];
};
static_assert(sizeof(void*) != 8 || sizeof(ZorvAlarmReportToOmu) == 4544, "ZorvAlarmReportToOmu is 4544 bytes");
static_assert(sizeof(void*) != 8 || offsetof(ZorvAlarmReportToOmu, ullAlarmEventId) == 32, "event id at 32");
static_assert(sizeof(void*) != 8 || offsetof(ZorvAlarmReportToOmu, cThreshold) == 4524, "threshold at 4524");

#endif  // VUZ_ALARM_REPORT_DEFINED

#ifndef PU_DEV_FORM_TYPE_DEFINED
#define PU_DEV_FORM_TYPE_DEFINED
// Form of a front-end device.
typedef enum _PU_DEV_FORM_TYPE {
    PU_IPC = 1,
    PU_DVS = 2,
    PU_DVR = 3,
    PU_eNVR = 4,
    PU_EXT_SYS = 5,
    PU_EXT_DEV = 6,
    PU_DEV_FORM_TYPE_MAX = 7
} enPuDevFormType;
#endif  // PU_DEV_FORM_TYPE_DEFINED

// Alarm-type name and its alarm-portal id.
struct VUZ_ALARM_TYPE_ID {
    const char* strAlarmType;
    const char* strALarmID;
};

// Failure code of a GB 35114 security server and its text.
struct GB3514_ALARM_ID_DESC {
    const char* strALarmDescCode;
    const char* strAlarmDesc;
};
