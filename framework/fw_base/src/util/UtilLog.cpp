#include "UtilLog.h"

#include <cstdarg>
#include <cstdio>

#include "OMAdapter.h"

namespace BP {
namespace util_log {

void Line(int level, int code, const char* title, const char* file, int line, const char* function,
          const char* format, ...)
{
    char detail[512] = {0};
    va_list args;
    va_start(args, format);
    std::vsnprintf(detail, sizeof(detail), format, args);
    va_end(args);

    Logger* logger = OMAdapter::getInstance()->getLogger();
    if (level <= 3)
    {
        char err[512] = {0};
        KEP_LogFormatErrCode(err, sizeof(err), code, detail);
        logger->logRun(level, title, file, line, function, "%s", err);
        return;
    }
    logger->logRun(level, title, file, line, function, "%s", detail);
}

}  // namespace util_log
}  // namespace BP
