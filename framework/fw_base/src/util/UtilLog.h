// Log lines of the framework's utilities (process logger, fw_log).
#pragma once

namespace BP {
namespace util_log {

enum { kFrameworkError = 979199001, kNullPointer = 1 };

// One run-log line. Lines at level 3 or below carry the code in their detail.
void Line(int level, int code, const char* title, const char* file, int line, const char* function,
          const char* format, ...) __attribute__((format(printf, 7, 8)));

}  // namespace util_log
}  // namespace BP

#define UTIL_LOG_ERR(title, ...) \
    BP::util_log::Line(3, BP::util_log::kFrameworkError, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define UTIL_LOG_NULL(title) \
    BP::util_log::Line(3, BP::util_log::kNullPointer, title, __FILE__, __LINE__, __FUNCTION__, "%s", \
                       "Make sure there is something wrong")
#define UTIL_LOG_WARN(title, ...) BP::util_log::Line(4, 0, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define UTIL_LOG_INFO(title, ...) BP::util_log::Line(6, 0, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
