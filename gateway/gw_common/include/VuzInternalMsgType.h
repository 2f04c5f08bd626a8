// Command types that the gateway uses for its own commands, outside the zorv
// message catalogue.
#pragma once

#ifndef VUZ_INTERNAL_MSG_TYPE_DEFINED
#define VUZ_INTERNAL_MSG_TYPE_DEFINED

enum enVuzInternalMsgType {
    EXCEPTION_MSG = 0xFFFF,  // adapter event (_ADAPTER_COMMON_MESSAGE)
    RELEASE_DEVICE_MSG = 0xFFFE,
    ZORV_BIND_SUB_DEV_ID_AND_REACTOR = 0xFFFC,    // bind a channel to its device's reactor
    ZORV_UNBIND_SUB_DEV_ID_AND_REACTOR = 0xFFFB,  // unbind a channel (a deletion)
    ZORV_RELEASE_SUB_DEV_NOTIFY = 0xFFFA,         // release of a channel
    ZORV_VUZ_RESTART_MSG = 0xFFF9,
    PLUGIN_NOTIFY_KPI = 0xFFF8,
    PLUGIN_STATUS_REPORT_TO_KVO = 0xFFF7,
    ZORV_VUZ_PLUGIN_REGISTER_REQ = 0xDC10,
    ZORV_VUZ_ALALM_TYPE_REPORT_NOTIFY = 0xDC11  // the gateway's alarm-type report
};

#endif  // VUZ_INTERNAL_MSG_TYPE_DEFINED
