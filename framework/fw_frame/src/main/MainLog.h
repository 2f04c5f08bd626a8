// Log lines of the main control, the service loader and the watchdog.
#pragma once

namespace BP {
namespace main_log {

enum { kFrameworkError = 979199001, kNullPointer = 1 };

// One run-log line; lines at level 3 or below carry `code` in their detail.
void Line(int level, int code, const char* title, const char* file, int line, const char* function,
          const char* format, ...) __attribute__((format(printf, 7, 8)));
// One debug line.
void Debug(const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
bool DebugEnabled();

}  // namespace main_log
}  // namespace BP

#define MAIN_LOG_ERR(title, ...) \
    BP::main_log::Line(3, BP::main_log::kFrameworkError, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define MAIN_LOG_ERR_CODE(code, title, ...) \
    BP::main_log::Line(3, code, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define MAIN_LOG_NULL(title) \
    BP::main_log::Line(3, BP::main_log::kNullPointer, title, __FILE__, __LINE__, __FUNCTION__, "%s", \
                       "Make sure there is something wrong")
#define MAIN_LOG_WARN(title, ...) BP::main_log::Line(4, 0, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define MAIN_LOG_INFO(title, ...) BP::main_log::Line(6, 0, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define MAIN_LOG_DEBUG(...)                                                     \
    do {                                                                        \
        if (BP::main_log::DebugEnabled())                                       \
            BP::main_log::Debug(__FILE__, __LINE__, __FUNCTION__, __VA_ARGS__); \
    } while (0)
