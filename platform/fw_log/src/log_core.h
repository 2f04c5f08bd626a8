// Internal state of the logging library: files, levels, extra outputs.
#pragma once

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "OMAdapter.h"

namespace kep_log {

struct LogFile {
    std::mutex mutex;
    std::string path;  // full path of the current file
    FILE* fp = nullptr;
    unsigned long size = 0;     // bytes in the current file
    unsigned long maxSize = 0;  // rotate before a line would pass it
    unsigned int number = 1;    // files kept, the current one included
    bool alarmed = false;       // alarm sent, not cleared by a good write yet
};

struct LevelOverride {
    bool set = false;
    int level = 0;
    time_t begin = 0;  // 0: open
    time_t end = 0;    // 0: open
};

class LogCore {
public:
    static LogCore& instance();

    int init(const FW_LOG_CONF* conf, KEP_LOG_ALARM_CALLBACK cb);
    void clean();
    bool inited() const;

    bool enabled(int type, int level) const;
    void write(int type, const std::string& line);

    int addOutput(ILogOutput* out);
    void clearOutputs();
    template <typename F>
    void forEachOutput(F f) {
        std::lock_guard<std::mutex> g(m_outMutex);
        for (ILogOutput* o : m_outputs) f(o);
    }

    int setLevel(int type, int level, time_t begin, time_t end);
    std::string moduleType() const;
    std::string nodeCode() const;

    int setSftp(const FW_LOG_SFTP_INFO* info);
    int getSftp(FW_LOG_SFTP_INFO* info) const;

private:
    LogCore();
    bool openLocked(LogFile& f, std::string& failedPath);
    // Recomputes the type's ceiling; m_mutex held.
    void updateCeilingLocked(int type);
    void rotateLocked(LogFile& f);

    mutable std::mutex m_mutex;  // guards the fields below but not the files
    bool m_inited = false;
    KEP_LOG_ALARM_CALLBACK m_callback = nullptr;
    int m_levels[TYPE_LOG_MAX];
    LevelOverride m_override[TYPE_LOG_MAX];
    // Per type, the highest level any setting may let through (the level or a
    // set override): a line above it is refused without taking m_mutex.
    // Written under m_mutex, read without it.
    std::atomic<int> m_ceiling[TYPE_LOG_MAX];
    std::string m_moduleType = "BP";
    std::string m_nodeCode;
    bool m_hasSftp = false;
    FW_LOG_SFTP_INFO m_sftp{};

    LogFile m_files[TYPE_LOG_MAX];

    std::mutex m_outMutex;
    std::vector<ILogOutput*> m_outputs;

    std::mutex m_stderrMutex;
};

// Local time text "YYYY-MM-DD hh:mm:ss.mmm".
std::string nowText();
// "YYYYMMDDhhmmss" local time to time_t; false when the text is not such a time.
bool parseLocalTime(const char* text, time_t& out);

}  // namespace kep_log
