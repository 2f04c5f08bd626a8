// Log kinds, levels and the configuration records handed to the logging library.
#pragma once

#include <cstdint>

// Log kinds; the value is the index of FW_LOG_CONF::LogInfo.
enum KEP_LOG_TYPE {
    TYPE_SEC = 0,     // security
    TYPE_OPR = 1,     // operation
    TYPE_RUN = 2,     // run
    TYPE_ITF = 3,     // interface
    TYPE_DBG = 4,     // debug
    TYPE_DEVICE = 5,  // device
    TYPE_LOG_MAX = 6
};

// Log levels (syslog order).
enum KEP_LOG_LEVEL {
    KEP_LOG_EMERG = 0,
    KEP_LOG_ALERT = 1,
    KEP_LOG_CRIT = 2,
    KEP_LOG_ERR = 3,
    KEP_LOG_WARNING = 4,
    KEP_LOG_NOTICE = 5,
    KEP_LOG_INFO = 6,
    KEP_LOG_DEBUG = 7
};

#pragma pack(push, 1)

struct FW_LOG_INFO {
    unsigned long Size;   // largest size of one log file, bytes
    unsigned int Number;  // number of log files kept
    int Level;            // highest level written
};

struct FW_LOG_SFTP_INFO {
    char szWorkSpace[768];
    char szRemoteAddr[64];
    uint16_t usPort;
    char szUsername[64];
    char szPassword[64];  // cipher text, or plain text on its way to write_log_sftp_conf
    char szIvSalt[64];
};

struct FW_LOG_CONF {
    char Path[768];
    char ModuleType[33];
    char NodeCode[33];
    FW_LOG_INFO LogInfo[TYPE_LOG_MAX];
    bool NeedOperationLog;
    bool NeedSecurityLog;
    bool BackupToDebugLog;
    bool BackupOperationLog;
    bool BackupSecurityLog;
    bool LogBufferEnable;
    bool IsBufferDebugLog;
    int BufferNumber;
    FW_LOG_SFTP_INFO SftpInfo;
};

#pragma pack(pop)

static_assert(sizeof(FW_LOG_SFTP_INFO) == 1026, "FW_LOG_SFTP_INFO layout");
