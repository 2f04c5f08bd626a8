#include "log_core.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace kep_log {

namespace {

const unsigned long kDefaultSize = 10UL * 1024 * 1024;

bool makeDirs(const std::string& path) {
    if (path.empty()) return false;
    std::string cur;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        cur = path.substr(0, next);
        if (!cur.empty() && cur != "." && cur != "..") {
            if (mkdir(cur.c_str(), 0750) != 0 && errno != EEXIST) return false;
        }
        pos = next + 1;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string safeText(const char* s, size_t max) {
    std::string out;
    if (s == nullptr) return out;
    size_t n = strnlen(s, max);
    out.assign(s, n);
    return out;
}

}  // namespace

std::string nowText() {
    using namespace std::chrono;
    auto now = system_clock::now();
    time_t t = system_clock::to_time_t(now);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    struct tm tmv;
    localtime_r(&t, &tmv);
    char buf[64];
    size_t n = strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M:%S", &tmv);
    snprintf(buf + n, sizeof(buf) - n, ".%03d", ms);
    return buf;
}

bool parseLocalTime(const char* text, time_t& out) {
    if (text == nullptr || strlen(text) != 14) return false;
    for (int i = 0; i < 14; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    auto num = [&](int from, int len) {
        int v = 0;
        for (int i = 0; i < len; ++i) v = v * 10 + (text[from + i] - '0');
        return v;
    };
    struct tm tmv;
    memset(&tmv, 0, sizeof(tmv));
    tmv.tm_year = num(0, 4) - 1900;
    tmv.tm_mon = num(4, 2) - 1;
    tmv.tm_mday = num(6, 2);
    tmv.tm_hour = num(8, 2);
    tmv.tm_min = num(10, 2);
    tmv.tm_sec = num(12, 2);
    tmv.tm_isdst = -1;
    if (tmv.tm_mon < 0 || tmv.tm_mon > 11 || tmv.tm_mday < 1 || tmv.tm_mday > 31 || tmv.tm_hour > 23 ||
        tmv.tm_min > 59 || tmv.tm_sec > 60) {
        return false;
    }
    time_t t = mktime(&tmv);
    if (t == static_cast<time_t>(-1)) return false;
    out = t;
    return true;
}

LogCore& LogCore::instance() {
    // Never destroyed: loggers may write from static destructors of other libraries.
    static LogCore* core = new LogCore();
    return *core;
}

LogCore::LogCore() {
    for (int i = 0; i < TYPE_LOG_MAX; ++i) m_levels[i] = KEP_LOG_INFO;
    m_levels[TYPE_DBG] = 0;
    for (int i = 0; i < TYPE_LOG_MAX; ++i) m_ceiling[i].store(m_levels[i], std::memory_order_relaxed);
}

void LogCore::updateCeilingLocked(int type) {
    int ceiling = m_levels[type];
    if (m_override[type].set && m_override[type].level > ceiling) ceiling = m_override[type].level;
    m_ceiling[type].store(ceiling, std::memory_order_relaxed);
}

bool LogCore::inited() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_inited;
}

int LogCore::init(const FW_LOG_CONF* conf, KEP_LOG_ALARM_CALLBACK cb) {
    if (conf == nullptr) return -1;
    std::string base = safeText(conf->Path, sizeof(conf->Path));
    if (base.empty()) base = "../log/";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (!makeDirs(base)) return -1;

    std::string module = safeText(conf->ModuleType, sizeof(conf->ModuleType));
    if (module.empty()) module = "BP";
    // The module type becomes part of a file name: keep it to a plain name.
    std::string fileTag;
    for (char c : module) {
        fileTag += (isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
    }

    clean();

    std::lock_guard<std::mutex> g(m_mutex);
    for (int i = 0; i < TYPE_LOG_MAX; ++i) {
        LogFile& f = m_files[i];
        std::lock_guard<std::mutex> fg(f.mutex);
        f.path = base + "/" + fileTag + "_" + KEP_GetLogTypeName(i) + ".log";
        f.maxSize = conf->LogInfo[i].Size != 0 ? conf->LogInfo[i].Size : kDefaultSize;
        f.number = conf->LogInfo[i].Number != 0 ? conf->LogInfo[i].Number : 1;
        f.size = 0;
        f.alarmed = false;
        int lv = conf->LogInfo[i].Level;
        m_levels[i] = lv < 0 ? 0 : (lv > KEP_LOG_DEBUG ? KEP_LOG_DEBUG : lv);
        m_override[i] = LevelOverride();
    }
    if (!conf->BackupToDebugLog) m_levels[TYPE_DBG] = 0;
    for (int i = 0; i < TYPE_LOG_MAX; ++i) updateCeilingLocked(i);
    m_moduleType = module;
    m_nodeCode = safeText(conf->NodeCode, sizeof(conf->NodeCode));
    m_callback = cb;
    m_inited = true;
    return 0;
}

void LogCore::clean() {
    std::lock_guard<std::mutex> g(m_mutex);
    for (auto& f : m_files) {
        std::lock_guard<std::mutex> fg(f.mutex);
        if (f.fp != nullptr) fclose(f.fp);
        f.fp = nullptr;
        f.path.clear();
        f.size = 0;
    }
    m_inited = false;
    m_callback = nullptr;
}

bool LogCore::enabled(int type, int level) const {
    if (type < 0 || type >= TYPE_LOG_MAX) return false;
    if (level > m_ceiling[type].load(std::memory_order_relaxed)) return false;
    std::lock_guard<std::mutex> g(m_mutex);
    int limit = m_levels[type];
    const LevelOverride& o = m_override[type];
    if (o.set) {
        time_t now = time(nullptr);
        if ((o.begin == 0 || now >= o.begin) && (o.end == 0 || now <= o.end)) limit = o.level;
    }
    return level <= limit;
}

bool LogCore::openLocked(LogFile& f, std::string& failedPath) {
    if (f.fp != nullptr) return true;
    // Log files hold addresses and user names: not for everyone to read.
    int fd = open(f.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
    if (fd >= 0) {
        f.fp = fdopen(fd, "a");
        if (f.fp == nullptr) close(fd);
    }
    if (f.fp == nullptr) {
        failedPath = f.path;
        return false;
    }
    if (fseek(f.fp, 0, SEEK_END) == 0) {
        long pos = ftell(f.fp);
        f.size = pos > 0 ? static_cast<unsigned long>(pos) : 0;
    }
    return true;
}

void LogCore::rotateLocked(LogFile& f) {
    if (f.fp != nullptr) {
        fclose(f.fp);
        f.fp = nullptr;
    }
    if (f.number <= 1) {
        remove(f.path.c_str());
    } else {
        std::string last = f.path + "." + std::to_string(f.number - 1);
        remove(last.c_str());
        for (unsigned int i = f.number - 1; i > 1; --i) {
            std::string from = f.path + "." + std::to_string(i - 1);
            std::string to = f.path + "." + std::to_string(i);
            rename(from.c_str(), to.c_str());
        }
        rename(f.path.c_str(), (f.path + ".1").c_str());
    }
    f.size = 0;
}

void LogCore::write(int type, const std::string& line) {
    if (type < 0 || type >= TYPE_LOG_MAX) return;
    LogFile& f = m_files[type];
    std::string failedPath;
    int alarmCode = 0;
    bool toStderr = false;
    {
        std::lock_guard<std::mutex> fg(f.mutex);
        if (f.path.empty()) {
            toStderr = true;
        } else {
            if (f.fp != nullptr && f.size > 0 && f.size + line.size() > f.maxSize) rotateLocked(f);
            if (!openLocked(f, failedPath)) {
                alarmCode = KEP_LOG_ALARM_OPEN_FAIL;
            } else if (fwrite(line.data(), 1, line.size(), f.fp) != line.size() || fflush(f.fp) != 0) {
                failedPath = f.path;
                alarmCode = KEP_LOG_ALARM_WRITE_FAIL;
                fclose(f.fp);
                f.fp = nullptr;
            } else {
                f.size += line.size();
                f.alarmed = false;
            }
            if (alarmCode != 0) {
                if (f.alarmed) {
                    alarmCode = 0;  // reported already
                } else {
                    f.alarmed = true;
                }
                toStderr = true;
            }
        }
    }
    if (toStderr) {
        std::lock_guard<std::mutex> g(m_stderrMutex);
        fwrite(line.data(), 1, line.size(), stderr);
        fflush(stderr);
    }
    if (alarmCode != 0) {
        KEP_LOG_ALARM_CALLBACK cb;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            cb = m_callback;
        }
        if (cb != nullptr) cb(alarmCode, failedPath.c_str());
    }
}

int LogCore::addOutput(ILogOutput* out) {
    if (out == nullptr) return -1;
    std::lock_guard<std::mutex> g(m_outMutex);
    for (ILogOutput* o : m_outputs) {
        if (o == out) return 0;
    }
    m_outputs.push_back(out);
    return 0;
}

void LogCore::clearOutputs() {
    std::lock_guard<std::mutex> g(m_outMutex);
    m_outputs.clear();
}

int LogCore::setLevel(int type, int level, time_t begin, time_t end) {
    if (type < 0 || type >= TYPE_LOG_MAX || level < 0 || level > KEP_LOG_DEBUG) return -1;
    if (begin != 0 && end != 0 && end < begin) return -1;
    std::lock_guard<std::mutex> g(m_mutex);
    if (begin == 0 && end == 0) {
        m_levels[type] = level;
        m_override[type] = LevelOverride();
    } else {
        m_override[type].set = true;
        m_override[type].level = level;
        m_override[type].begin = begin;
        m_override[type].end = end;
    }
    updateCeilingLocked(type);
    return 0;
}

std::string LogCore::moduleType() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_moduleType;
}

std::string LogCore::nodeCode() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_nodeCode;
}

int LogCore::setSftp(const FW_LOG_SFTP_INFO* info) {
    if (info == nullptr) return -1;
    std::lock_guard<std::mutex> g(m_mutex);
    m_sftp = *info;
    // The password is not needed here (nothing is uploaded): do not keep it.
    volatile char* p = m_sftp.szPassword;
    for (size_t i = 0; i < sizeof(m_sftp.szPassword); ++i) p[i] = 0;
    m_hasSftp = true;
    return 0;
}

int LogCore::getSftp(FW_LOG_SFTP_INFO* info) const {
    if (info == nullptr) return -1;
    std::lock_guard<std::mutex> g(m_mutex);
    if (!m_hasSftp) return -1;
    *info = m_sftp;
    return 0;
}

}  // namespace kep_log
