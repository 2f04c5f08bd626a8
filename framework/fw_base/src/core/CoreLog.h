// Log lines of the service framework core (process logger, fw_log).
#pragma once

namespace BP {
namespace core_log {

enum { kFrameworkError = 979199001, kNullPointer = 1 };

// One run-log line; lines at level 3 or below carry `code` in their detail.
void Line(int level, int code, const char* title, const char* file, int line, const char* function,
          const char* format, ...) __attribute__((format(printf, 7, 8)));
// One debug line (formatted only when the debug log is on).
void Debug(const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
bool DebugEnabled();

}  // namespace core_log
}  // namespace BP

#define CORE_LOG_ERR(title, ...) \
    BP::core_log::Line(3, BP::core_log::kFrameworkError, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define CORE_LOG_NULL(title) \
    BP::core_log::Line(3, BP::core_log::kNullPointer, title, __FILE__, __LINE__, __FUNCTION__, "%s", \
                       "Make sure there is something wrong")
#define CORE_LOG_WARN(title, ...) BP::core_log::Line(4, 0, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define CORE_LOG_INFO(title, ...) BP::core_log::Line(6, 0, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define CORE_LOG_DEBUG(...)                                                        \
    do {                                                                           \
        if (BP::core_log::DebugEnabled())                                          \
            BP::core_log::Debug(__FILE__, __LINE__, __FUNCTION__, __VA_ARGS__);    \
    } while (0)
