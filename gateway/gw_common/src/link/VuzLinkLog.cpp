#include "VuzLinkLog.h"

#include <cstdarg>
#include <cstdio>

#include "OMAdapter.h"

namespace vuzlink {

namespace {

void Format(char* out, size_t size, const char* format, va_list args) {
    if (format == nullptr) {
        out[0] = '\0';
        return;
    }
    const int n = std::vsnprintf(out, size, format, args);
    if (n < 0) {
        out[0] = '\0';
    }
}

}  // namespace

void Err(int code, const char* title, const char* file, int line, const char* function, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    Format(text, sizeof(text), format, args);
    va_end(args);
    char detail[1200] = {0};
    KEP_LogFormatErrCode(detail, sizeof(detail), code, text);
    OMAdapter::getInstance()->getLogger()->logRun(3, title, file, line, function, "%s", detail);
}

void Run(int level, const char* title, const char* file, int line, const char* function, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    Format(text, sizeof(text), format, args);
    va_end(args);
    OMAdapter::getInstance()->getLogger()->logRun(level, title, file, line, function, "%s", text);
}

void Debug(const char* file, int line, const char* function, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    Format(text, sizeof(text), format, args);
    va_end(args);
    OMAdapter::getInstance()->getLogger()->logDebug(file, line, function, "%s", text);
}

}  // namespace vuzlink
