// Log configuration of a framework process: log.xml into FW_LOG_CONF, and the
// SFTP upload settings (the password stored only as cipher text).
#pragma once

#include "KepLogConf.h"

extern "C" {

// Reads the log.xml at `path`; false (with Path "../log/") when it does not load.
bool read_log_config(const char* path, FW_LOG_CONF* conf);
// Reads the SFTP settings of the configuration folder's log.xml.
bool read_log_sftp_conf(FW_LOG_SFTP_INFO* info);
// Hands the settings to the logging library and stores them in log.xml; a
// non-empty plain password is stored encrypted with the SFTP key of key.xml.
bool write_log_sftp_conf(FW_LOG_SFTP_INFO* info);

}  // extern "C"
