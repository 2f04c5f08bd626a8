// Log helpers of the network library (private).
#pragma once

#include <cstdarg>

namespace BP {
namespace netlog {

// Error lines carry a detail formatted under a result code; warnings and
// information lines carry their text as it is.
const int NO_CODE = -2147483647 - 1;

void Write(int level, int code, const char* title, const char* file, int line, const char* function,
           const char* format, ...) __attribute__((format(printf, 7, 8)));
void Debug(const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace netlog
}  // namespace BP

// Level 3 with code KEP_BP_ERROR (979199001).
#define NET_LOG_ERR(title, ...) \
    ::BP::netlog::Write(3, 979199001, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
// Level 3 with the given code.
#define NET_LOG_ERR_CODE(code, title, ...) \
    ::BP::netlog::Write(3, code, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define NET_LOG_WARN(title, ...) \
    ::BP::netlog::Write(4, ::BP::netlog::NO_CODE, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define NET_LOG_INFO(title, ...) \
    ::BP::netlog::Write(6, ::BP::netlog::NO_CODE, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define NET_LOG_DEBUG(...) ::BP::netlog::Debug(__FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
// Null-pointer guard line: level 3, code 1.
#define NET_LOG_NULL(title) NET_LOG_ERR_CODE(1, title, "%s", "Make sure there is something wrong")
