// Run-log and debug lines through the process logger, the detail formatted here.
//
//   KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Open file", "open %s fail", name);  // "[979199001] open ... fail"
//   KEP_LOGLINE_CRIT(code, "Reactor", "loop ended: %d", rc);  // level 2, same form as errors
//   KEP_LOGLINE_NULLPTR("pCmd is null");                                // "[1] Make sure there is something wrong"
//   KEP_LOGLINE_WARN("Open file", "retry %d", n);
//   KEP_LOGLINE_INFO("Open file", "%s", "done");
//   KEP_LOGLINE_DEBUG("state %d", s);  // arguments left unevaluated while the debug log is off
//
// The detail is cut at KEP_LOGLINE_DETAIL_SIZE - 1 characters, the "[code] " prefix included.
#pragma once

#include "OMAdapter.h"

enum {
    KEP_LOGLINE_DETAIL_SIZE = 1024,
    KEP_LOGLINE_NULLPTR_CODE = 1,  // code of the null-pointer guard line
};

// One run-log line. At level 3 (error) or below the detail reads "[code] text";
// above it the text stands alone and the code is not used.
void KEP_LogRunLine(int level, int code, const char* title, const char* file, int line, const char* function,
                    const char* format, ...) KEP_LOG_PRINTF(7, 8);
// The null-pointer guard line: level 3, "[1] Make sure there is something wrong".
void KEP_LogNullptrLine(const char* title, const char* file, int line, const char* function);
// One debug-log line.
void KEP_LogDebugLine(const char* file, int line, const char* function, const char* format, ...) KEP_LOG_PRINTF(4, 5);
// Whether the debug log is written.
bool KEP_LogDebugEnabled();

#define KEP_LOGLINE_ERROR(code, title, ...) \
    KEP_LogRunLine(KEP_LOG_ERR, static_cast<int>(code), title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define KEP_LOGLINE_CRIT(code, title, ...) \
    KEP_LogRunLine(KEP_LOG_CRIT, static_cast<int>(code), title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define KEP_LOGLINE_NULLPTR(title) KEP_LogNullptrLine(title, __FILE__, __LINE__, __FUNCTION__)
#define KEP_LOGLINE_WARN(title, ...) \
    KEP_LogRunLine(KEP_LOG_WARNING, 0, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define KEP_LOGLINE_INFO(title, ...) \
    KEP_LogRunLine(KEP_LOG_INFO, 0, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define KEP_LOGLINE_DEBUG(...)                                                                      \
    do {                                                                                            \
        if (KEP_LogDebugEnabled()) KEP_LogDebugLine(__FILE__, __LINE__, __FUNCTION__, __VA_ARGS__); \
    } while (0)
