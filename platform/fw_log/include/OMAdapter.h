// The process logger and the logging library's C interface.
//
//   Logger* log = OMAdapter::getInstance()->getLogger();
//   char err[512] = {0};
//   KEP_LogFormatErrCode(err, 512, 979199001, "Open file %s fail");
//   log->logRun(3, "Open file", __FILE__, __LINE__, __FUNCTION__, err, name);
//
// Until KEP_LogInit succeeds (and again after KEP_LogClean) lines go to stderr.
#pragma once

#include <cstddef>
#include <string>

#include "KepLogConf.h"

#if defined(__GNUC__)
#define KEP_LOG_PRINTF(fmtIdx, argIdx) __attribute__((format(printf, fmtIdx, argIdx)))
#else
#define KEP_LOG_PRINTF(fmtIdx, argIdx)
#endif

// Extra output that receives every operation-log and security-log record as fields.
class ILogOutput {
public:
    virtual ~ILogOutput() {}
    virtual int OperationOutput(const char* account, const char* client_ip, int grade, const char* service_code,
                                const char* module_type, const char* node_code, const char* operation_code,
                                const char* operated_object_code, const char* occur_time, long utc_offset,
                                const char* result, const char* err_code, const char* additional_info) = 0;
    virtual int SecurityOutput(const char* account, const char* client_ip, int grade, const char* service_code,
                               const char* module_type, const char* node_code, const char* operation_code,
                               const char* occur_time, long utc_offset, const char* result, const char* err_code,
                               const char* additional_info) = 0;
};

// A process logger. All operations are thread-safe; null texts are written as empty.
class Logger {
public:
    Logger();
    virtual ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Run log: level 0..7, a short title, the source position, then printf-style text.
    void logRun(int level, const char* description, const char* file, int line, const char* function,
                const char* format, ...) KEP_LOG_PRINTF(7, 8);
    // Debug log (level 7), written only when the debug log is switched on.
    void logDebug(const char* file, int line, const char* function, const char* format, ...) KEP_LOG_PRINTF(5, 6);
    // Device log, as the run log.
    void logDevice(int level, const char* description, const char* file, int line, const char* function,
                   const char* format, ...) KEP_LOG_PRINTF(7, 8);
    // Operation log record of a user's action.
    void logOperation(int level, const char* user, const char* ip, const char* operObject, const char* opcode,
                      const char* operation, const char* result, const char* file, int line, const char* function,
                      int errCode, const char* format, ...) KEP_LOG_PRINTF(13, 14);
    // Security log record.
    void logSecurity(int level, const char* user, const char* ip, const char* opcode, const char* operation,
                     const char* result, const char* file, int line, const char* function, int errCode,
                     const char* format, ...) KEP_LOG_PRINTF(12, 13);
    // Interface log: one message exchanged with a peer.
    void logInterface(int level, const char* protocol, const char* message, const char* source, const char* destination,
                      const char* transId, const char* description, const char* result, const char* file, int line,
                      const char* function);

    // Whether a line of this kind and level would be written.
    bool isEnabled(int type, int level) const;

protected:
    // Writes one finished line of a kind; the default goes to the library's files.
    virtual void writeLine(int type, int level, const std::string& line);
};

// The framework's process logger.
class KEPLogger : public Logger {};
// The process logger of the media side.
class KVOLogger : public Logger {};

// Holds the process logger. getInstance() works with both "->" and ".".
class OMAdapter {
public:
    static OMAdapter& getInstance();
    OMAdapter* operator->() { return this; }

    // The registered logger, or a built-in one when none is registered: never null.
    Logger* getLogger();
    // Registers the process logger (not owned); null goes back to the built-in one.
    void registerLogger(Logger* logger);

private:
    OMAdapter() = default;
    Logger* m_pLogger = nullptr;
};

extern "C" {

// Called when a log file cannot be written (code, path of the file).
typedef bool (*KEP_LOG_ALARM_CALLBACK)(int code, const char* path);

// Codes handed to the alarm callback.
enum { KEP_LOG_ALARM_OPEN_FAIL = 1, KEP_LOG_ALARM_WRITE_FAIL = 2 };

// Starts writing files under conf->Path with the configured sizes, counts and levels.
// 0 on success, -1 on bad arguments or a folder that cannot be created.
int KEP_LogInit(const FW_LOG_CONF* conf, KEP_LOG_ALARM_CALLBACK callback);
// Adds an extra output for operation-log and security-log records (not owned). 0 or -1.
int KEP_LogInitOutput(ILogOutput* output);
// Removes every extra output.
int KEP_LogCleanOutput();
// Closes the files; later lines go to stderr again.
int KEP_LogClean();
// "Security", "Operation", "Run", "Interface", "Debug", "Device"; "" for an unknown kind.
const char* KEP_GetLogTypeName(int type);
// Keeps the upload settings (the password is not kept). Logs are not uploaded. 0 or -1.
int KEP_LogSetSftp(const FW_LOG_SFTP_INFO* info);
// The kept upload settings, password empty. 0, or -1 when none were set.
int KEP_LogGetSftp(FW_LOG_SFTP_INFO* info);
// Sets the level of one log kind, for the window [begin, end] ("YYYYMMDDhhmmss" local time,
// empty or null for open-ended). -1 on a bad kind, level or time text.
int KEP_SetLogConf(int type, int level, const char* begin, const char* end);
// Writes "[code] text" into buffer; the text is copied, not formatted.
// Returns the length written, or -1 for a null or empty buffer.
int KEP_LogFormatErrCode(char* buffer, size_t size, int code, const char* text);
// Masks an address for log lines ("10.1.2.3" -> "10.*.*.3"). Returns the length or -1.
int KEP_DesensitizeIPAddress(const char* ip, char* out, size_t outSize);

}  // extern "C"

// The same masking as a string.
std::string KEP_DesensitizeIPAddress(const std::string& ip);
