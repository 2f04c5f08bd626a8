#include "KepLogLine.h"

#include "log_core.h"

#include <cstdarg>
#include <cstdio>

void KEP_LogRunLine(int level, int code, const char* title, const char* file, int line, const char* function,
                    const char* format, ...) {
    Logger* logger = OMAdapter::getInstance()->getLogger();
    if (!logger->isEnabled(TYPE_RUN, level)) return;
    char text[KEP_LOGLINE_DETAIL_SIZE] = {0};
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof(text), format, ap);
    va_end(ap);
    if (level > KEP_LOG_ERR) {
        logger->logRun(level, title, file, line, function, "%s", text);
        return;
    }
    char detail[KEP_LOGLINE_DETAIL_SIZE] = {0};
    KEP_LogFormatErrCode(detail, sizeof(detail), code, text);
    logger->logRun(level, title, file, line, function, "%s", detail);
}

void KEP_LogNullptrLine(const char* title, const char* file, int line, const char* function) {
    KEP_LogRunLine(KEP_LOG_ERR, KEP_LOGLINE_NULLPTR_CODE, title, file, line, function, "%s",
                   "Make sure there is something wrong");
}

void KEP_LogDebugLine(const char* file, int line, const char* function, const char* format, ...) {
    Logger* logger = OMAdapter::getInstance()->getLogger();
    if (!logger->isEnabled(TYPE_DBG, KEP_LOG_DEBUG)) return;
    char text[KEP_LOGLINE_DETAIL_SIZE] = {0};
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof(text), format, ap);
    va_end(ap);
    logger->logDebug(file, line, function, "%s", text);
}

// Every logger decides through the library's levels (Logger::isEnabled), so
// the question goes there at once: a refused debug line costs one atomic read.
bool KEP_LogDebugEnabled() { return kep_log::LogCore::instance().enabled(TYPE_DBG, KEP_LOG_DEBUG); }
