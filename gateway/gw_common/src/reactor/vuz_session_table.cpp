#include "VuzSessionTable.h"

#include <atomic>
#include <new>

#include "BPMemStat.h"
#include "VuzDeviceSessions.h"
#include "VuzInternalMsgType.h"
#include "ZorvMsgType.h"

namespace {

// BP::CReactorBoundSession
const unsigned short kTypesManage[] = {
    ZORV_ADD_MAIN_DEV_REQ,                 // 0x0109
    ZORV_MOD_MAIN_DEV_REQ,                 // 0x0151
    ZORV_DEL_MAIN_DEV_REQ,                 // 0x0110
    ZORV_SEND_DEVICE_REQ,                  // 0x0A14
    ZORV_DEV_STATUS_REPORT_RSP,            // 0x912D
    ZORV_MAIN_DEV_ABILITY_NOTIFY_RSP,      // 0x912C
    ZORV_DEVICE_REBOOT_REQ,                // 0x012E
    ZORV_START_SEARCH_DEVICE_REQ,          // 0x0163
    ZORV_STOP_SEARCH_DEVICE_REQ,           // 0x0164
    ZORV_VALIDATE_DEVICE_REQ,              // 0x0166
    ZORV_ADD_EXTERN_SYS_NOTIFY_REQ,        // 0x0C3E
    ZORV_MODIFY_EXTERN_SYS_NOTIFY_REQ,     // 0x0C3F
    ZORV_DELETE_EXTERN_SYS_NOTIFY_REQ,     // 0x0C40
    ZORV_ADD_EXTERN_DEV_NOTIFY_REQ,        // 0x0C46
    ZORV_MODIFY_EXTERN_DEV_NOTIFY_REQ,     // 0x0C47
    ZORV_DELETE_EXTERN_DEV_NOTIFY_REQ,     // 0x0C48
    ZORV_EXTERN_DEVICE_REPORT_REQ,         // 0x0C54
    ZORV_SEND_EXTERN_DEVICE_REQ,           // 0x0C55
    ZORV_ADD_EXTERN_DEV_LIST_NOTIFY_REQ,   // 0x0C59
    ZORV_CLUSTER_FIND_MAIN_DEV_BATCH_RSP,  // 0x9F52
    ZORV_VIDEO_ABILITY_NOTIFY_RSP,         // 0x9170
    ZORV_DVR_VIDEO_CHANNEL_SYNC_REQ,       // 0x019A
    ZORV_CLUSTER_DISABLE_CG_REQ,           // 0x2005
    ZORV_CLUSTER_SET_CG_REQ,               // 0x2003
    ZORV_QUERY_VUZ_TYPE_RSP,               // 0x9E30
    ZORV_UNBIND_SUB_DEV_ID_AND_REACTOR,    // 0xFFFB
    ZORV_RELEASE_SUB_DEV_NOTIFY,           // 0xFFFA
};

// BP::CDeviceConfigSession
const unsigned short kTypesConfig[] = {
    ZORV_SET_LINKAGE_SWITCH_REQ,              // 0x02B9
    ZORV_SET_DEV_TIME_CFG_REQ,                // 0x010B
    ZORV_GET_DEV_TIME_CFG_REQ,                // 0x015D
    ZORV_SET_DEV_NET_CFG_REQ,                 // 0x010C
    ZORV_GET_DEV_NET_CFG_REQ,                 // 0x015C
    ZORV_CONF_VOICE_CHAN_REQ,                 // 0x0119
    ZORV_GET_VOICE_INFO_REQ,                  // 0x011B
    ZORV_CONF_SERIAL_CHAN_REQ,                // 0x0127
    ZORV_GET_SERIAL_INFO_REQ,                 // 0x0128
    ZORV_SET_CAMERA_STREAM_CFG_REQ,           // 0x0113
    ZORV_GET_CAMERA_STREAM_CFG_REQ,           // 0x0114
    ZORV_SET_IMAGING_PARA_REQ,                // 0x0115
    ZORV_GET_BASIC_IMAGING_PARA_REQ,          // 0x0158
    ZORV_SET_EXTENDED_IMAGING_PARA_REQ,       // 0x0157
    ZORV_GET_EXTENDED_IMAGING_PARA_REQ,       // 0x0159
    ZORV_SET_OSD_PARA_REQ,                    // 0x0138
    ZORV_GET_MULTY_OSD_PARA_REQ,              // 0x0198
    ZORV_GET_DEV_LOG_REQ,                     // 0x0162
    ZORV_SET_WATERMARK_REQ,                   // 0x0145
    ZORV_DEV_UPGRADE_REQ,                     // 0x1059
    ZORV_SET_DEV_PWD_REQ,                     // 0x0186
    ZORV_EXPORT_DEV_CFG_FILE_REQ,             // 0x0A71
    ZORV_SET_FEC_PARA_REQ,                    // 0x018E
    ZORV_GET_FEC_PARA_REQ,                    // 0x018D
    ZORV_GET_CAMERA_ENCODE_CAPABILITIES_REQ,  // 0x0143
    ZORV_SET_CACHERECORD_REQ,                 // 0x0203
    ZORV_GET_VISUAL_AREA_INFO_REQ,            // 0x01A0
    ZORV_SET_VISUAL_AREA_INFO_REQ,            // 0x01A1
    ZORV_DEVICE_CONFIG_REQ,                   // 0x01AC
    ZORV_CONFIG_DOWNLOAD_REQ,                 // 0x01AD
    ZORV_MODIFY_GB35114_CONF_REQ,             // 0x0AD4
    ZORV_SET_DEV_TRANSPARENT_PARAMETER_REQ,   // 0x01AE
    ZORV_NOTIFY_LINK_PORT_TO_VUZ_RSP,         // 0x92D4
    ZORV_IPC_TASK_SEND_REQ,                   // 0x014B
    ZORV_GET_DEVICE_ABILITY_REQ,              // 0x02D6
    ZORV_ADD_IPC_COORDINATE_COMMUNITY_REQ,    // 0x0282
    ZORV_DEL_IPC_COORDINATE_COMMUNITY_REQ,    // 0x0283
    ZORV_EXDOMAIN_SET_OSD_PARA_REQ,           // 0x01B3
    ZORV_EXDOMAIN_GET_OSD_PARA_REQ,           // 0x01B4
    ZORV_DEVICE_REQUEST_SEND_REQ,             // 0x014C
    ZORV_DEVICE_FUNC_VUZ_REQ,                 // 0x02E2
    ZORV_SET_VUZ_PLUGIN_CONFIG_REQ,           // 0x0BA9
    ZORV_BATCH_MOD_DEV_WEB_PWD_REQ,           // 0x014D
    ZORV_BATCH_SET_DEV_8021X_REQ,             // 0x014E
    ZORV_BATCH_GET_DEV_8021X_REQ,             // 0x014F
};

// BP::CReactorStreamSession
const unsigned short kTypesStream[] = {
    ZORV_START_STREAM_REQ,  // 0x0501
    ZORV_START_STREAM_ACK,  // 0x0502
    ZORV_STOP_STREAM_REQ,   // 0x0503
    ZORV_GET_IFRAME_REQ,    // 0x0504
    ZORV_STREAM_CTRL_REQ,   // 0x0507
};

// BP::CDeviceAlarmSession
const unsigned short kTypesAlarm[] = {
    ZORV_FIX_MANUAL_TRACE_REQ,                 // 0x02C1
    ZORV_FIX_MANUAL_POS_REQ,                   // 0x02C2
    ZORV_PANORAMIC_MANUAL_TRACE_REQ,           // 0x02BB
    ZORV_PANORAMIC_MANUAL_POS_REQ,             // 0x02BC
    ZORV_CONF_ALARM_IN_CHAN_REQ,               // 0x011E
    ZORV_GET_ALARM_IN_INFO_REQ,                // 0x011F
    ZORV_CONF_ALARM_OUT_CHAN_REQ,              // 0x0120
    ZORV_GET_ALARM_OUT_INFO_REQ,               // 0x0121
    ZORV_ADD_ALARM_LINKAGE_REQ,                // 0x0C1C
    ZORV_SET_AUTO_TRACE_PARAM_REQ,             // 0x0DA2
    ZORV_GUARD_SET_REQ,                        // 0x0146
    ZORV_SET_MOTION_DETECTION_ALARM_REQ,       // 0x0134
    ZORV_SET_HIDE_ALARM_REQ,                   // 0x0136
    ZORV_GET_HIDE_ALARM_REQ,                   // 0x0137
    ZORV_SET_VIDEO_MASK_PARA_REQ,              // 0x0132
    ZORV_GET_VIDEO_MASK_PARA_REQ,              // 0x0133
    ZORV_GET_MOTION_DETECTION_ALARM_REQ,       // 0x0135
    ZORV_SET_ALARM_OUT_STATE_REQ,              // 0x0C30
    ZORV_SET_PU_CAMERA_RULE_REQ,               // 0x0840
    ZORV_GET_PU_CAMERA_RULE_REQ,               // 0x0841
    ZORV_VUZ_ALALM_TYPE_REPORT_NOTIFY,         // 0xDC11
    ZORV_ADD_VUZ_ALARM_TYPE_REPORT_RSP,        // 0x9C90
    ZORV_SET_AUDIO_ALARM_PARA_REQ,             // 0x0C74
    ZORV_GET_AUDIO_ALARM_PARA_REQ,             // 0x0C73
    ZORV_SET_VIDEO_TRAPEZIFORM_MASK_PARA_REQ,  // 0x0272
    ZORV_GET_VIDEO_TRAPEZIFORM_MASK_PARA_REQ,  // 0x0273
    ZORV_MOBILE_POSITION_SUBSCRIBE_REQ,        // 0x019F
    ZORV_ALARM_CONTRON_REQ,                    // 0x0DA9
    ZORV_ALARM_CONTRON_RSP,                    // 0x9DA9
};

// BP::CVuzOmuSession
const unsigned short kTypesOmu[] = {
    ZORV_CREATE_TRACE_REQ,           // 0x0A0D
    ZORV_CLOSE_TRACE_REQ,            // 0x0A0E
    ZORV_LOCALCFG_IPCHANGE_REQ,      // 0x0A12
    ZORV_CONFIG_QUERY_REQ,           // 0x0A10
    ZORV_CONFIG_EDIT_REQ,            // 0x0A11
    ZORV_SET_LOG_LEVEL_REQ,          // 0x0A35
    ZORV_PERFORMACE_NEXT_QUERY_REQ,  // 0x1033
    ZORV_START_IPCA_REQ,             // 0x0256
    ZORV_STOP_IPCA_REQ,              // 0x0257
    ZORV_GET_GB35114_CONF_RSP,       // 0x9AD5
};

// BP::CDevicePtzSession
const unsigned short kTypesPtz[] = {
    ZORV_SET_PTZ_PARA_REQ,               // 0x012F
    ZORV_GET_PTZ_PARA_REQ,               // 0x0130
    ZORV_PTZ_CONTROL_REQ,                // 0x0131
    ZORV_SET_PRESET_REQ,                 // 0x013A
    ZORV_GET_PRESET_REQ,                 // 0x013B
    ZORV_DEL_PRESET_REQ,                 // 0x013C
    ZORV_SET_GUARD_POSITION_REQ,         // 0x013D
    ZORV_GET_GUARD_POSITION_REQ,         // 0x013E
    ZORV_GET_GUARD_INFO_RSP,             // 0x9181
    ZORV_SET_CRUISE_TRACK_REQ,           // 0x013F
    ZORV_GET_CRUISE_TRACK_REQ,           // 0x0140
    ZORV_DEL_CRUISE_TRACK_REQ,           // 0x0141
    ZORV_PTZ_SET_AUTOSCAN_BOUNDARY_REQ,  // 0x020C
    ZORV_GET_PTZ_ABS_POSITION_REQ,       // 0x0195
};

// BP::CDeviceRecordSession
const unsigned short kTypesRecord[] = {
    ZORV_ADD_RECORD_PLAN_REQ,        // 0x0A15
    ZORV_GET_RECORD_PLAN_REQ,        // 0x0A18
    ZORV_START_RECORD_REQ,           // 0x0505
    ZORV_STOP_RECORD_REQ,            // 0x0506
    ZORV_GET_RECORD_LIST_REQ,        // 0x0A20
    ZORV_GET_RECORD_STATE_REQ,       // 0x0A19
    ZORV_ADD_SNAPSHOT_PLAN_REQ,      // 0x0A55
    ZORV_GET_SNAPSHOT_PLAN_REQ,      // 0x0A57
    ZORV_SNAPSHOT_REQ,               // 0x0A5A
    ZORV_SNAPSHOT_RSP,               // 0x9A5A
    ZORV_GET_UPLOAD_IMAGE_URL_REQ,   // 0x0A43
    ZORV_GET_UPLOAD_IMAGE_URL_RSP,   // 0x9A43
    ZORV_IMAGE_UPLOAD_COMPLETE_REQ,  // 0x0A5D
    ZORV_IMAGE_UPLOAD_COMPLETE_RSP,  // 0x9A5D
    ZORV_SET_LAYER_CODE_REQ,         // 0x015A
    ZORV_GET_RECORD_TASK_REQ,        // 0x0A37
    ZORV_GET_FILE_UPLOAD_URL_RSP,    // 0x9A5F
    ZORV_SET_RECORD_STREAM_REQ,      // 0x0A76
};

struct SessionList {
    enVuzSessionKind kind;
    const unsigned short* types;
    size_t count;
};

#define VUZ_SESSION_LIST(kind, arr) \
    { kind, arr, sizeof(arr) / sizeof(arr[0]) }

// Checked in this order; a type belongs to one list at most.
const SessionList kSessionLists[] = {
    VUZ_SESSION_LIST(VUZ_SESSION_MANAGE, kTypesManage), VUZ_SESSION_LIST(VUZ_SESSION_CONFIG, kTypesConfig),
    VUZ_SESSION_LIST(VUZ_SESSION_STREAM, kTypesStream), VUZ_SESSION_LIST(VUZ_SESSION_ALARM, kTypesAlarm),
    VUZ_SESSION_LIST(VUZ_SESSION_OMU, kTypesOmu),       VUZ_SESSION_LIST(VUZ_SESSION_PTZ, kTypesPtz),
    VUZ_SESSION_LIST(VUZ_SESSION_RECORD, kTypesRecord),
};

#undef VUZ_SESSION_LIST

const SessionList* FindList(enVuzSessionKind kind) {
    for (const SessionList& list : kSessionLists) {
        if (list.kind == kind) return &list;
    }
    return nullptr;
}

}  // namespace

enVuzSessionKind GetVuzSessionKind(unsigned int uiCmdType) {
    for (const SessionList& list : kSessionLists) {
        for (size_t i = 0; i < list.count; ++i) {
            if (list.types[i] == uiCmdType) return list.kind;
        }
    }
    return VUZ_SESSION_NONE;
}

size_t GetVuzSessionTypeCount(enVuzSessionKind kind) {
    if (kind == VUZ_SESSION_NONE) {
        size_t total = 0;
        for (const SessionList& list : kSessionLists) total += list.count;
        return total;
    }
    const SessionList* list = FindList(kind);
    return list != nullptr ? list->count : 0;
}

const unsigned short* GetVuzSessionTypes(enVuzSessionKind kind) {
    const SessionList* list = FindList(kind);
    return list != nullptr ? list->types : nullptr;
}

namespace {
std::atomic<VuzSessionMaker> g_makers[VUZ_SESSION_RECORD + 1];
}

void VuzSetSessionMaker(enVuzSessionKind kind, VuzSessionMaker maker) {
    if (kind > VUZ_SESSION_NONE && kind <= VUZ_SESSION_RECORD) {
        g_makers[kind].store(maker);
    }
}

BP::CVuzSessionBase* NewVuzSession(enVuzSessionKind kind) {
    BP::CVuzSessionBase* session = nullptr;
    const VuzSessionMaker maker =
        kind > VUZ_SESSION_NONE && kind <= VUZ_SESSION_RECORD ? g_makers[kind].load() : nullptr;
    switch (maker != nullptr ? VUZ_SESSION_NONE : kind) {
        case VUZ_SESSION_MANAGE:
            session = new (std::nothrow) BP::CReactorBoundSession();
            break;
        case VUZ_SESSION_CONFIG:
            session = new (std::nothrow) BP::CDeviceConfigSession();
            break;
        case VUZ_SESSION_STREAM:
            session = new (std::nothrow) BP::CReactorStreamSession();
            break;
        case VUZ_SESSION_ALARM:
            session = new (std::nothrow) BP::CDeviceAlarmSession();
            break;
        case VUZ_SESSION_PTZ:
            session = new (std::nothrow) BP::CDevicePtzSession();
            break;
        case VUZ_SESSION_RECORD:
            session = new (std::nothrow) BP::CDeviceRecordSession();
            break;
        default:
            break;
    }
    if (maker != nullptr) {
        session = maker();
    }
    if (session != nullptr) {
        BP_MemInc(BP_MEM_ID_MAX);
    }
    return session;
}

void DeleteVuzSession(BP::CVuzSessionBase* pSession) {
    if (pSession != nullptr) {
        delete pSession;
        BP_MemDec(BP_MEM_ID_MAX);
    }
}
