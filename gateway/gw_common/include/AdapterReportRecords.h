// Adapter records of reports to the gateway: the SIP event kinds. The common
// message and its link kinds are in VuzAdapterCommonMessage.h, the alarm
// records and alarm tables in VuzAlarmRecords.h, the reactors' queued command
// in VuzReactor.h and the run mode in VuzConfigMgr.h.
#pragma once

#include <cstdint>

#include "VuzAdapterCommonMessage.h"
#include "VuzAlarmRecords.h"

#pragma pack(push, 1)

// The kind of a GB/T 28181 SIP event passed to the SIP-message callback.
typedef enum SIP_MESSGE_TYPE : int32_t {
    SIP_MSG_VCU_ABILITY = 0,               // a device ability arrived
    SIP_MSG_CAMERA_ABILITY = 1,            // a channel ability arrived
    SIP_MSG_INVITE_RESP = 2,               // answer to a stream invitation
    SIP_MSG_UPDATE_DEVIP = 3,              // the device address changed
    SIP_MSG_UPDATE_DEVPORT = 4,            // the device port changed
    SIP_MSG_IMAGE_UPLOAD_URL_REQUEST = 5,  // a device asks for a picture upload address
    SIP_MSG_IMAGE_UPLOAD_COMP_NOTIFY = 6,  // a device finished a picture upload
    SIP_MSG_REPEAT_REGISTER = 7,           // a device registered again
    SIP_MSG_PRESET_QUERY = 8,              // answer to a preset query
    SIP_MSG_HOME_POSITION_QUERY = 9,       // answer to a home-position query
    SIP_MSG_MOBILE_POSITION_NOTIFY = 10,   // a mobile position notice
    SIP_MSG_END = 11,                      // end marker
} SIP_MESSGE_TYPE;

#pragma pack(pop)
