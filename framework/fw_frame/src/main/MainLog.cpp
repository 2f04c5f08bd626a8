#include "MainLog.h"

#include "OMAdapter.h"

#include <cstdarg>
#include <cstdio>

namespace BP {
namespace main_log {

void Line(int level, int code, const char* title, const char* file, int line, const char* function,
          const char* format, ...) {
    Logger* logger = OMAdapter::getInstance()->getLogger();
    if (logger == nullptr || !logger->isEnabled(TYPE_RUN, level)) {
        return;
    }
    char detail[512] = {0};
    va_list args;
    va_start(args, format);
    vsnprintf(detail, sizeof(detail), format, args);
    va_end(args);
    if (level <= KEP_LOG_ERR) {
        char err[512] = {0};
        KEP_LogFormatErrCode(err, sizeof(err), code, detail);
        logger->logRun(level, title, file, line, function, "%s", err);
    } else {
        logger->logRun(level, title, file, line, function, "%s", detail);
    }
}

bool DebugEnabled() {
    Logger* logger = OMAdapter::getInstance()->getLogger();
    return logger != nullptr && logger->isEnabled(TYPE_DBG, KEP_LOG_DEBUG);
}

void Debug(const char* file, int line, const char* function, const char* format, ...) {
    Logger* logger = OMAdapter::getInstance()->getLogger();
    if (logger == nullptr) {
        return;
    }
    char detail[512] = {0};
    va_list args;
    va_start(args, format);
    vsnprintf(detail, sizeof(detail), format, args);
    va_end(args);
    logger->logDebug(file, line, function, "%s", detail);
}

}  // namespace main_log
}  // namespace BP
