#include "NetLog.h"

#include "OMAdapter.h"

#include <cstdio>

namespace BP {
namespace netlog {

void Write(int level, int code, const char* title, const char* file, int line, const char* function,
           const char* format, ...) {
    char text[1024] = {0};
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof(text), format, ap);
    va_end(ap);
    Logger* logger = OMAdapter::getInstance()->getLogger();
    if (code != NO_CODE) {
        char detail[512] = {0};
        KEP_LogFormatErrCode(detail, sizeof(detail), code, text);
        logger->logRun(level, title, file, line, function, "%s", detail);
    } else {
        logger->logRun(level, title, file, line, function, "%s", text);
    }
}

void Debug(const char* file, int line, const char* function, const char* format, ...) {
    Logger* logger = OMAdapter::getInstance()->getLogger();
    if (!logger->isEnabled(TYPE_DBG, KEP_LOG_DEBUG)) {
        return;
    }
    char text[1024] = {0};
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof(text), format, ap);
    va_end(ap);
    logger->logDebug(file, line, function, "%s", text);
}

}  // namespace netlog
}  // namespace BP
