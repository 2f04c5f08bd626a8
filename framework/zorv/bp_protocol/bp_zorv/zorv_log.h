// Log lines of the zorv library: error details are formatted under a result code.
#pragma once

#include "KepErrorCode.h"

#if defined(__GNUC__)
#define ZORV_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define ZORV_PRINTF(a, b)
#endif

namespace BP {
namespace zorvlog {

// Level 3 line whose detail is "[code] text".
void Error(int iCode, const char* pszTitle, const char* pszFile, int iLine, const char* pszFunc,
           const char* pszFormat, ...) ZORV_PRINTF(6, 7);
// Run line at the given level (4 warning, 6 info) with the text as formatted.
void Run(int iLevel, const char* pszTitle, const char* pszFile, int iLine, const char* pszFunc,
         const char* pszFormat, ...) ZORV_PRINTF(6, 7);
void Debug(const char* pszFile, int iLine, const char* pszFunc, const char* pszFormat, ...) ZORV_PRINTF(4, 5);

}  // namespace zorvlog
}  // namespace BP

#define ZORV_LOG_ERR(title, ...) \
    BP::zorvlog::Error(KEP_BP_ERROR, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define ZORV_LOG_ERR_CODE(code, title, ...) \
    BP::zorvlog::Error(static_cast<int>(code), title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define ZORV_LOG_WARN(title, ...) BP::zorvlog::Run(4, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define ZORV_LOG_INFO(title, ...) BP::zorvlog::Run(6, title, __FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
#define ZORV_LOG_DEBUG(...) BP::zorvlog::Debug(__FILE__, __LINE__, __FUNCTION__, __VA_ARGS__)
