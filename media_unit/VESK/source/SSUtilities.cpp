#include "SSUtilities.h"

#include "BPOSTime.h"
#include "Base64.h"
#include "KepBaseUtil.h"
#include "KepLogLine.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ZORV_SS_UTILITIES {

time_t TimeNowSByFD() { return static_cast<time_t>(BP::OSTime::Time()); }

time_t get_midnight(long tmSrc, int& weekDay) {
    time_t t = static_cast<time_t>(tmSrc);
    struct tm local;
    localtime_r(&t, &local);
    weekDay = local.tm_wday;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return mktime(&local);
}

time_t get_midnight(int& weekDay) { return get_midnight(static_cast<long>(std::time(nullptr)), weekDay); }

int isDigitString(const char* str) {
    if (digit_check(str) == 0) return 0;
    KEP_LOGLINE_ERROR(0, "isDigitString", "Time string contains non-digit");
    return 1;
}

int checCmdPath(const char* cmdPath) {
    if (cmdPath == nullptr) {
        KEP_LOGLINE_ERROR(0, "checCmdPath", "the cmdPath is invalid.");
        return 1;
    }
    for (const char* p = cmdPath; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!std::isalnum(c) && std::strchr(" -./:_", c) == nullptr) {
            KEP_LOGLINE_ERROR(0, "checCmdPath", "KEP_UserShellCmd,Invalid input param, cmd contain invaild char.");
            return 1;
        }
    }
    return 0;
}

int run_program(const std::string& program, const std::vector<std::string>& args) {
    if (program.empty() || program[0] != '/' || checCmdPath(program.c_str()) != 0) {
        KEP_LOGLINE_ERROR(0, "run program", "program path [%s] is not an absolute clean path", program.c_str());
        return -1;
    }
    if (::access(program.c_str(), X_OK) != 0) {
        KEP_LOGLINE_ERROR(0, "run program", "program [%s] is missing or not executable, errno: %d", program.c_str(),
                          errno);
        return -1;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    ::close(fds[1]);
    std::string pending;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof(buf))) > 0 || (n < 0 && errno == EINTR)) {
        if (n < 0) continue;
        pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            KEP_LOGLINE_INFO("run program", "%s: %s", program.c_str(), pending.substr(0, nl).c_str());
            pending.erase(0, nl + 1);
        }
    }
    if (!pending.empty()) KEP_LOGLINE_INFO("run program", "%s: %s", program.c_str(), pending.c_str());
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string getLocalSessionIndex() {
    unsigned char random[24];
    if (GenerateRandom(random, sizeof(random)) != 0) return std::string();
    unsigned char text[64];
    int len = sizeof(text);
    if (!VESK::CBase64::EncodeBinary(random, sizeof(random), text, len)) return std::string();
    return std::string(reinterpret_cast<char*>(text), static_cast<size_t>(len));
}

int ioctl_get_ip(std::vector<std::string>& ips) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return -1;
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        if (i->ifa_name != nullptr && std::strncmp(i->ifa_name, "lo", 2) == 0) continue;
        char text[INET_ADDRSTRLEN];
        const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) != nullptr) ips.push_back(text);
    }
    freeifaddrs(list);
    return ips.empty() ? -1 : 0;
}

int check_local_ip(const std::string& ip) {
    std::vector<std::string> ips;
    if (ioctl_get_ip(ips) != 0) return -1;
    for (const std::string& i : ips) {
        if (i == ip) return 0;
    }
    return -1;
}

void SplitString(const std::string& src, const std::string& delimiter, std::vector<std::string>& infos) {
    if (delimiter.empty() || src.find(delimiter) == std::string::npos) return;
    size_t start = 0;
    size_t at;
    while ((at = src.find(delimiter, start)) != std::string::npos) {
        infos.push_back(src.substr(start, at - start));
        start = at + delimiter.size();
    }
    if (start < src.size()) infos.push_back(src.substr(start));
}

}  // namespace ZORV_SS_UTILITIES

int digit_check(const char* str) {
    if (str == nullptr) return -1;
    for (const char* p = str; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return -1;
    }
    return 0;
}

int float_check(const char* str) {
    if (str == nullptr) return 1;
    for (const char* p = str; *p != '\0'; ++p) {
        if ((*p < '0' || *p > '9') && *p != '.') return 1;
    }
    return 0;
}

void trimString(std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        s.clear();
        return;
    }
    s = s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool hasEnding(const std::string& fullString, const std::string& ending) {
    return ending.size() <= fullString.size() &&
           fullString.compare(fullString.size() - ending.size(), ending.size(), ending) == 0;
}

bool NeedReport(unsigned short msgType) { return msgType == 0x0277 || msgType == 0x0A16 || msgType == 0x1049; }

char* get_devid_for_bsm(char* pNewID, const char* pOldID, bool bUpload) {
    if (pOldID == nullptr || pNewID == nullptr) return nullptr;
    std::memset(pNewID, 0, 22);
    std::strncpy(pNewID, pOldID, 20);
    pNewID[20] = bUpload ? 'h' : 'n';
    pNewID[21] = '\0';
    return pNewID;
}
