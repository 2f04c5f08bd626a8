// The node's row of storage information in the catalogue database and the
// binding of the storage engine.
// Results: LoadNVRStorageInfoFromDB / refreshNVRStorageInfo 0 or 1;
// nru_init_bsm BSM_BOUND (engine started), BSM_ABSENT (no engine installed:
// the unit runs without storage and says so), BSM_BROKEN (start-up fails).
// Thread notes: start-up thread; the two call-backs run on engine threads.
#pragma once

#include "BsmInterface.h"

#include <string>

typedef struct _NVR_STORAGE_INFO {
    int nvr_type;
    char nvrCode[128];
    char maxRecordWays[128];
    char maxReplayWays[128];
} NVR_STORAGE_INFO;

// RTP packet limit in bytes (the RTP module's value until it is built).
extern int g_iRtpPacketMaxBytes;

int LoadNVRStorageInfoFromDB(int nvrType);
int refreshNVRStorageInfo(const NVR_STORAGE_INFO& info);
BsmBindResult nru_init_bsm(int nvrType, const std::string& engineLibrary);
void bsm_alarm_callback(const char* alarmType, const char* resumeType, unsigned int kind, const char* param,
                        unsigned int alarmId);
void bsm_fault_update_callback(const char* cameraId, long now, long begin, long end, int flag);
