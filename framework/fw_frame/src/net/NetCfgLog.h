// Log lines of the network configuration loader, the network start-up and the
// network factory.
#pragma once

namespace BP {
namespace netcfg_log {

enum { kFrameworkError = 979199001, kNullPointer = 1, kNoCode = -1 };

// One run-log line. With a code other than kNoCode the detail is formatted
// under that result code.
void Line(int level, int code, const char* title, const char* file, int line, const char* function,
          const char* format, ...) __attribute__((format(printf, 7, 8)));

}  // namespace netcfg_log
}  // namespace BP

#define NETCFG_LOG_ERR(title, ...) \
    ::BP::netcfg_log::Line(3, ::BP::netcfg_log::kFrameworkError, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define NETCFG_LOG_ERR_CODE(code, title, ...) \
    ::BP::netcfg_log::Line(3, code, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define NETCFG_LOG_NULL(title)                                                                                    \
    ::BP::netcfg_log::Line(3, ::BP::netcfg_log::kNullPointer, title, __FILE__, __LINE__, __FUNCTION__, "%s", \
                           "Make sure there is something wrong")
#define NETCFG_LOG_WARN(title, ...) \
    ::BP::netcfg_log::Line(4, ::BP::netcfg_log::kNoCode, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define NETCFG_LOG_INFO(title, ...) \
    ::BP::netcfg_log::Line(6, ::BP::netcfg_log::kNoCode, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
