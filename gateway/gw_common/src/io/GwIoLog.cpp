#include "GwIoLog.h"

#include <cstdarg>
#include <cstdio>

namespace gwio {

void LogErr(const char* file, int line, const char* func, const char* title, int code, const char* fmt, ...)
{
    char text[512] = {0};
    va_list ap;
    va_start(ap, fmt);
    (void)vsnprintf(text, sizeof(text), fmt, ap);
    va_end(ap);
    char err[512] = {0};
    (void)KEP_LogFormatErrCode(err, sizeof(err), code, text);
    OMAdapter::getInstance()->getLogger()->logRun(3, title, file, line, func, "%s", err);
}

void LogRun(const char* file, int line, const char* func, int level, const char* title, const char* fmt, ...)
{
    Logger* logger = OMAdapter::getInstance()->getLogger();
    if (!logger->isEnabled(TYPE_RUN, level)) return;
    char text[1024] = {0};
    va_list ap;
    va_start(ap, fmt);
    (void)vsnprintf(text, sizeof(text), fmt, ap);
    va_end(ap);
    logger->logRun(level, title, file, line, func, "%s", text);
}

void LogDbg(const char* file, int line, const char* func, const char* fmt, ...)
{
    Logger* logger = OMAdapter::getInstance()->getLogger();
    if (!logger->isEnabled(TYPE_DBG, 7)) return;
    char text[1024] = {0};
    va_list ap;
    va_start(ap, fmt);
    (void)vsnprintf(text, sizeof(text), fmt, ap);
    va_end(ap);
    logger->logDebug(file, line, func, "%s", text);
}

}  // namespace gwio
