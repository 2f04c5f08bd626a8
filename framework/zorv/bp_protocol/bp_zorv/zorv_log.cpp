#include "zorv_log.h"

#include <cstdarg>
#include <cstdio>

#include "OMAdapter.h"

namespace BP {
namespace zorvlog {

namespace {
const size_t kDetailSize = 512;
}

void Error(int iCode, const char* pszTitle, const char* pszFile, int iLine, const char* pszFunc,
           const char* pszFormat, ...)
{
    char szText[kDetailSize] = {0};
    va_list args;
    va_start(args, pszFormat);
    (void)vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    char szDetail[kDetailSize] = {0};
    (void)KEP_LogFormatErrCode(szDetail, sizeof(szDetail), iCode, szText);
    OMAdapter::getInstance()->getLogger()->logRun(3, pszTitle, pszFile, iLine, pszFunc, "%s", szDetail);
}

void Run(int iLevel, const char* pszTitle, const char* pszFile, int iLine, const char* pszFunc,
         const char* pszFormat, ...)
{
    Logger* pLogger = OMAdapter::getInstance()->getLogger();
    if (!pLogger->isEnabled(TYPE_RUN, iLevel)) {
        return;
    }
    char szText[kDetailSize] = {0};
    va_list args;
    va_start(args, pszFormat);
    (void)vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    pLogger->logRun(iLevel, pszTitle, pszFile, iLine, pszFunc, "%s", szText);
}

void Debug(const char* pszFile, int iLine, const char* pszFunc, const char* pszFormat, ...)
{
    Logger* pLogger = OMAdapter::getInstance()->getLogger();
    if (!pLogger->isEnabled(TYPE_DBG, KEP_LOG_DEBUG)) {
        return;
    }
    char szText[kDetailSize] = {0};
    va_list args;
    va_start(args, pszFormat);
    (void)vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    pLogger->logDebug(pszFile, iLine, pszFunc, "%s", szText);
}

}  // namespace zorvlog
}  // namespace BP
