// Log helpers of the gateway's I/O classes (process logger, run log).
#pragma once

#include "OMAdapter.h"

namespace gwio {

// Error line at level 3: "[code] text" under a short title.
void LogErr(const char* file, int line, const char* func, const char* title, int code, const char* fmt, ...)
    __attribute__((format(printf, 6, 7)));
// Plain line at the given level (6 information, 4 warning).
void LogRun(const char* file, int line, const char* func, int level, const char* title, const char* fmt, ...)
    __attribute__((format(printf, 6, 7)));
// Debug line.
void LogDbg(const char* file, int line, const char* func, const char* fmt, ...) __attribute__((format(printf, 4, 5)));

}  // namespace gwio

#define GWIO_ERR(title, code, ...) ::gwio::LogErr(__FILE__, __LINE__, __FUNCTION__, title, code, __VA_ARGS__)
#define GWIO_INFO(title, ...) ::gwio::LogRun(__FILE__, __LINE__, __FUNCTION__, 6, title, __VA_ARGS__)
#define GWIO_WARN(title, ...) ::gwio::LogRun(__FILE__, __LINE__, __FUNCTION__, 4, title, __VA_ARGS__)
#define GWIO_DBG(...) ::gwio::LogDbg(__FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
