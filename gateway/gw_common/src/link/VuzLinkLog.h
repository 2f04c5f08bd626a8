// Log lines of the gateway's link manager, alarm reports, emergency
// protection and error reports (process logger).
#pragma once

namespace vuzlink {

// Error line (level 3): the detail is "[code] text" under a short title.
void Err(int code, const char* title, const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
// Plain run-log line (6 information, 4 warning).
void Run(int level, const char* title, const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
// Debug line.
void Debug(const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace vuzlink

#define LINK_ERR(code, title, ...) ::vuzlink::Err(code, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define LINK_NULL(title) \
    ::vuzlink::Err(1, title, __FILE__, __LINE__, __FUNCTION__, "%s", "Make sure there is something wrong")
#define LINK_WARN(title, ...) ::vuzlink::Run(4, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define LINK_INFO(title, ...) ::vuzlink::Run(6, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define LINK_DEBUG(...) ::vuzlink::Debug(__FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
