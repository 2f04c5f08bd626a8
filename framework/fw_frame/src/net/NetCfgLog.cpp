#include "NetCfgLog.h"

#include "OMAdapter.h"

#include <cstdarg>
#include <cstdio>

namespace BP {
namespace netcfg_log {

void Line(int level, int code, const char* title, const char* file, int line, const char* function,
          const char* format, ...) {
    Logger* logger = OMAdapter::getInstance()->getLogger();
    char text[1024] = {0};
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof(text), format, ap);
    va_end(ap);
    if (code != kNoCode) {
        char detail[512] = {0};
        KEP_LogFormatErrCode(detail, sizeof(detail), code, text);
        logger->logRun(level, title, file, line, function, "%s", detail);
    } else {
        logger->logRun(level, title, file, line, function, "%s", text);
    }
}

}  // namespace netcfg_log
}  // namespace BP
