#include <unistd.h>
#include <sys/syscall.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "OMAdapter.h"
#include "log_core.h"

using kep_log::LogCore;

namespace {

const char* levelName(int level) {
    static const char* const names[] = {"EMERG", "ALERT", "CRIT", "ERR", "WARNING", "NOTICE", "INFO", "DEBUG"};
    if (level < 0 || level > 7) return "LEVEL?";
    return names[level];
}

const char* str(const char* s) { return s != nullptr ? s : ""; }

// The file name without its folders keeps lines short.
const char* baseName(const char* file) {
    if (file == nullptr) return "";
    const char* slash = strrchr(file, '/');
    return slash != nullptr ? slash + 1 : file;
}

std::string vformat(const char* format, va_list ap) {
    if (format == nullptr) return std::string();
    char small[1024];
    va_list copy;
    va_copy(copy, ap);
    int n = vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof(small)) return std::string(small, static_cast<size_t>(n));
    // Very long texts are cut at 64 KiB.
    size_t len = static_cast<size_t>(n) > 65536 ? 65536 : static_cast<size_t>(n);
    std::string big(len + 1, '\0');
    vsnprintf(&big[0], big.size(), format, ap);
    big.resize(len);
    return big;
}

// The finished line: control characters from outside data must not forge extra log lines.
std::string finished(std::string s) {
    for (char& c : s) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return s + "\n";
}

// "file:line|function"
std::string position(const char* file, int line, const char* function) {
    return std::string(baseName(file)) + ":" + std::to_string(line) + "|" + str(function);
}

std::string header(int level) {
    char buf[64];
    snprintf(buf, sizeof(buf), "|%s|%d:%ld|", levelName(level), static_cast<int>(getpid()),
             static_cast<long>(syscall(SYS_gettid)));
    return kep_log::nowText() + buf;
}

void occurTime(char* out, size_t size, long& utcOffset) {
    time_t now = time(nullptr);
    struct tm utc;
    struct tm local;
    gmtime_r(&now, &utc);
    localtime_r(&now, &local);
    if (strftime(out, size, "%Y%m%dT%H%M%SZ", &utc) == 0 && size > 0) out[0] = '\0';
    utcOffset = local.tm_gmtoff / 60;  // minutes east of UTC
}

// The fields an operation or security record hands to the extra outputs.
struct RecordFields {
    std::string module;
    std::string node;
    char occur[32];
    long utcOffset = 0;
    std::string code;
    std::string info;  // "operation: text", or the text alone

    RecordFields(const LogCore& core, const char* operation, int errCode, const std::string& text)
        : module(core.moduleType()), node(core.nodeCode()), code(std::to_string(errCode)) {
        occurTime(occur, sizeof(occur), utcOffset);
        info = operation != nullptr && *operation != '\0' ? std::string(operation) + ": " + text : text;
    }
};

}  // namespace

Logger::Logger() = default;
Logger::~Logger() = default;

bool Logger::isEnabled(int type, int level) const { return LogCore::instance().enabled(type, level); }

void Logger::writeLine(int type, int /*level*/, const std::string& line) { LogCore::instance().write(type, line); }

void Logger::logRun(int level, const char* description, const char* file, int line, const char* function,
                    const char* format, ...) {
    if (!isEnabled(TYPE_RUN, level)) return;
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    writeLine(TYPE_RUN, level,
              finished(header(level) + str(description) + "|" + position(file, line, function) + "|" + text));
}

void Logger::logDevice(int level, const char* description, const char* file, int line, const char* function,
                       const char* format, ...) {
    if (!isEnabled(TYPE_DEVICE, level)) return;
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    writeLine(TYPE_DEVICE, level,
              finished(header(level) + str(description) + "|" + position(file, line, function) + "|" + text));
}

void Logger::logDebug(const char* file, int line, const char* function, const char* format, ...) {
    if (!isEnabled(TYPE_DBG, KEP_LOG_DEBUG)) return;
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    writeLine(TYPE_DBG, KEP_LOG_DEBUG, finished(header(KEP_LOG_DEBUG) + position(file, line, function) + "|" + text));
}

void Logger::logOperation(int level, const char* user, const char* ip, const char* operObject, const char* opcode,
                          const char* operation, const char* result, const char* file, int line, const char* function,
                          int errCode, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);

    LogCore& core = LogCore::instance();
    const RecordFields f(core, operation, errCode, text);
    core.forEachOutput([&](ILogOutput* o) {
        o->OperationOutput(str(user), str(ip), level, f.module.c_str(), f.module.c_str(), f.node.c_str(), str(opcode),
                           str(operObject), f.occur, f.utcOffset, str(result), f.code.c_str(), f.info.c_str());
    });

    if (!isEnabled(TYPE_OPR, level)) return;
    writeLine(TYPE_OPR, level,
              finished(header(level) + str(user) + "|" + str(ip) + "|" + str(operObject) + "|" + str(opcode) + "|" +
                       str(operation) + "|" + str(result) + "|" + f.code + "|" + position(file, line, function) + "|" +
                       text));
}

void Logger::logSecurity(int level, const char* user, const char* ip, const char* opcode, const char* operation,
                         const char* result, const char* file, int line, const char* function, int errCode,
                         const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);

    LogCore& core = LogCore::instance();
    const RecordFields f(core, operation, errCode, text);
    core.forEachOutput([&](ILogOutput* o) {
        o->SecurityOutput(str(user), str(ip), level, f.module.c_str(), f.module.c_str(), f.node.c_str(), str(opcode),
                          f.occur, f.utcOffset, str(result), f.code.c_str(), f.info.c_str());
    });

    if (!isEnabled(TYPE_SEC, level)) return;
    writeLine(TYPE_SEC, level,
              finished(header(level) + str(user) + "|" + str(ip) + "|" + str(opcode) + "|" + str(operation) + "|" +
                       str(result) + "|" + f.code + "|" + position(file, line, function) + "|" + text));
}

void Logger::logInterface(int level, const char* protocol, const char* message, const char* source,
                          const char* destination, const char* transId, const char* description, const char* result,
                          const char* file, int line, const char* function) {
    if (!isEnabled(TYPE_ITF, level)) return;
    writeLine(
        TYPE_ITF, level,
        finished(header(level) + str(protocol) + "|" + str(message) + "|" + str(source) + "|" + str(destination) + "|" +
                 str(transId) + "|" + str(description) + "|" + str(result) + "|" + position(file, line, function)));
}

OMAdapter& OMAdapter::getInstance() {
    static OMAdapter* adapter = new OMAdapter();
    return *adapter;
}

Logger* OMAdapter::getLogger() {
    static KEPLogger* fallback = new KEPLogger();
    Logger* l = __atomic_load_n(&m_pLogger, __ATOMIC_ACQUIRE);
    return l != nullptr ? l : fallback;
}

void OMAdapter::registerLogger(Logger* logger) { __atomic_store_n(&m_pLogger, logger, __ATOMIC_RELEASE); }

extern "C" {

int KEP_LogInit(const FW_LOG_CONF* conf, KEP_LOG_ALARM_CALLBACK callback) {
    return LogCore::instance().init(conf, callback);
}

int KEP_LogInitOutput(ILogOutput* output) { return LogCore::instance().addOutput(output); }

int KEP_LogCleanOutput() {
    LogCore::instance().clearOutputs();
    return 0;
}

int KEP_LogClean() {
    LogCore::instance().clean();
    return 0;
}

const char* KEP_GetLogTypeName(int type) {
    switch (type) {
        case TYPE_SEC:
            return "Security";
        case TYPE_OPR:
            return "Operation";
        case TYPE_RUN:
            return "Run";
        case TYPE_ITF:
            return "Interface";
        case TYPE_DBG:
            return "Debug";
        case TYPE_DEVICE:
            return "Device";
        default:
            return "";
    }
}

int KEP_LogSetSftp(const FW_LOG_SFTP_INFO* info) { return LogCore::instance().setSftp(info); }

int KEP_LogGetSftp(FW_LOG_SFTP_INFO* info) { return LogCore::instance().getSftp(info); }

int KEP_SetLogConf(int type, int level, const char* begin, const char* end) {
    time_t b = 0;
    time_t e = 0;
    if (begin != nullptr && *begin != '\0' && !kep_log::parseLocalTime(begin, b)) return -1;
    if (end != nullptr && *end != '\0' && !kep_log::parseLocalTime(end, e)) return -1;
    return LogCore::instance().setLevel(type, level, b, e);
}

int KEP_LogFormatErrCode(char* buffer, size_t size, int code, const char* text) {
    if (buffer == nullptr || size == 0) return -1;
    int n = snprintf(buffer, size, "[%d] %s", code, text != nullptr ? text : "");
    if (n < 0) {
        buffer[0] = '\0';
        return -1;
    }
    if (static_cast<size_t>(n) >= size) n = static_cast<int>(size - 1);
    return n;
}

int KEP_DesensitizeIPAddress(const char* ip, char* out, size_t outSize) {
    if (ip == nullptr || out == nullptr || outSize == 0) return -1;
    std::string masked = KEP_DesensitizeIPAddress(std::string(ip));
    if (masked.size() >= outSize) {
        out[0] = '\0';
        return -1;
    }
    memcpy(out, masked.c_str(), masked.size() + 1);
    return static_cast<int>(masked.size());
}

}  // extern "C"

std::string KEP_DesensitizeIPAddress(const std::string& ip) {
    if (ip.empty()) return ip;
    if (ip.find(':') != std::string::npos) {
        // IPv6: keep the first and the last group.
        size_t first = ip.find(':');
        size_t last = ip.rfind(':');
        if (first == last) return "*";
        return ip.substr(0, first) + ":*:" + ip.substr(last + 1);
    }
    size_t d1 = ip.find('.');
    size_t d3 = ip.rfind('.');
    if (d1 == std::string::npos || d1 == d3) return "*";
    return ip.substr(0, d1) + ".*.*" + ip.substr(d3);
}
