// Text dump of a process whose thread got stuck: what a person needs to see
// why (threads and their kernel state, the stuck thread's stack, the memory
// map, the writer's stack).
#include "ThreadMonitor.h"

#include "ThreadMgr.h"

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace BP {

namespace {

const char* const kDumpFolder = "Bug";
const unsigned kDumpsKept = 5;
const size_t kMaxCopiedFile = 1024 * 1024;

void WriteAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
}

void WriteText(int fd, const std::string& text) { WriteAll(fd, text.data(), text.size()); }

// Copies a (proc) file into the dump, at most kMaxCopiedFile bytes.
void CopyFile(int fd, const std::string& path) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        WriteText(fd, "(not readable: " + path + ")\n");
        return;
    }
    char buffer[4096];
    size_t copied = 0;
    while (copied < kMaxCopiedFile) {
        const ssize_t n = ::read(in, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        WriteAll(fd, buffer, static_cast<size_t>(n));
        copied += static_cast<size_t>(n);
    }
    ::close(in);
}

std::string ReadSmallFile(const std::string& path) {
    std::string text;
    FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr) {
        return text;
    }
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() < 65536) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

std::string StatusField(const std::string& status, const char* field) {
    const std::string key = std::string(field) + ":";
    size_t at = status.find(key);
    if (at == std::string::npos) {
        return std::string();
    }
    at += key.size();
    while (at < status.size() && (status[at] == ' ' || status[at] == '\t')) {
        ++at;
    }
    const size_t end = status.find('\n', at);
    return status.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

void WriteThreads(int fd) {
    WriteText(fd, "\n== threads ==\n");
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) {
        WriteText(fd, "(thread list not readable)\n");
        return;
    }
    std::vector<long> ids;
    while (struct dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') {
            ids.push_back(std::strtol(entry->d_name, nullptr, 10));
        }
    }
    ::closedir(tasks);
    std::sort(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string base = "/proc/self/task/" + std::to_string(ids[i]);
        const std::string status = ReadSmallFile(base + "/status");
        const std::string wchan = Trimmed(ReadSmallFile(base + "/wchan"));
        WriteText(fd, "tid=" + std::to_string(ids[i]) + " name=" + StatusField(status, "Name") +
                          " state=" + StatusField(status, "State") + " wchan=" + (wchan.empty() ? "-" : wchan) + "\n");
        const std::string stack = ReadSmallFile(base + "/stack");
        if (!stack.empty()) {
            WriteText(fd, stack);
        }
    }
}

// The stuck thread writes its own backtrace from this signal's handler.
int StackSignal() { return SIGRTMIN + 3; }
const int kStackWaitSeconds = 2;

std::atomic<int> g_stackFd{-1};  // where the handler writes; -1: nowhere
sem_t g_stackDone;

void WriteOwnStack(int) {
    const int savedErrno = errno;
    const int fd = g_stackFd.exchange(-1);
    if (fd >= 0) {
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::sem_post(&g_stackDone);
    }
    errno = savedErrno;
}

// Asks the thread to write its stack into fd; false when it is not a thread
// of the manager or does not answer in time. The handler stays installed (a
// signal still pending must not end the process) and writes nothing once the
// wait is over.
bool WriteStackOfThread(int fd, unsigned long threadId, std::string& why) {
    if (threadId == 0 || !CThreadMgr::instance().HasThread(threadId)) {
        why = "not a thread of the thread manager";
        return false;
    }
    void* warm[4];
    ::backtrace(warm, 4);  // loads the unwinder here, not inside the handler
    if (::sem_init(&g_stackDone, 0, 0) != 0) {
        why = std::string("sem_init: ") + std::strerror(errno);
        return false;
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = WriteOwnStack;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(StackSignal(), &action, nullptr) != 0) {
        why = std::string("sigaction: ") + std::strerror(errno);
        return false;
    }
    g_stackFd.store(fd);
    const int sent = ::pthread_kill(static_cast<pthread_t>(threadId), StackSignal());
    if (sent != 0) {
        g_stackFd.store(-1);
        why = std::string("pthread_kill: ") + std::strerror(sent);
        return false;
    }
    struct timespec deadline;
    ::clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += kStackWaitSeconds;
    int waited = 0;
    while ((waited = ::sem_timedwait(&g_stackDone, &deadline)) != 0 && errno == EINTR) {
    }
    if (waited != 0 && g_stackFd.exchange(-1) >= 0) {
        why = "no answer within 2 s (signals blocked?)";
        return false;
    }
    if (waited != 0) {
        // The handler took the descriptor just now: give it as long again.
        ::clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += kStackWaitSeconds;
        while ((waited = ::sem_timedwait(&g_stackDone, &deadline)) != 0 && errno == EINTR) {
        }
        if (waited != 0) {
            why = "the stack was not finished within 4 s";
            return false;
        }
    }
    return true;
}

}  // namespace

void PruneDumpFolder(const std::string& folder, unsigned keep) {
    for (;;) {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) {
            return;
        }
        std::vector<std::pair<struct timespec, std::string> > dumps;
        while (struct dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".dmp") != 0) {
                continue;
            }
            const std::string path = folder + "/" + name;
            struct stat info;
            if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
                continue;
            }
            dumps.push_back(std::make_pair(info.st_mtim, path));
        }
        ::closedir(dir);
        if (dumps.size() <= keep) {
            return;
        }
        std::vector<std::pair<struct timespec, std::string> >::iterator oldest = dumps.begin();
        for (std::vector<std::pair<struct timespec, std::string> >::iterator it = dumps.begin(); it != dumps.end();
             ++it) {
            const bool older =
                it->first.tv_sec < oldest->first.tv_sec ||
                (it->first.tv_sec == oldest->first.tv_sec && it->first.tv_nsec < oldest->first.tv_nsec) ||
                (it->first.tv_sec == oldest->first.tv_sec && it->first.tv_nsec == oldest->first.tv_nsec &&
                 it->second < oldest->second);
            if (older) {
                oldest = it;
            }
        }
        if (::unlink(oldest->second.c_str()) != 0) {
            return;  // never loop on a file that cannot go
        }
    }
}

std::string WriteProcessDump(const std::string& stuckThreadName, unsigned long stuckThreadId) {
    struct stat info;
    if (::stat(kDumpFolder, &info) != 0 || !S_ISDIR(info.st_mode)) {
        if (::mkdir(kDumpFolder, 0750) != 0 && errno != EEXIST) {
            std::printf("Create Directory Fail\n");
            std::fflush(stdout);
            return std::string();
        }
    }
    const time_t now = std::time(nullptr);
    struct tm local;
    std::memset(&local, 0, sizeof(local));
    localtime_r(&now, &local);
    const long pid = static_cast<long>(::getpid());
    const long tid = static_cast<long>(::syscall(SYS_gettid));
    char path[64] = {0};
    std::snprintf(path, sizeof(path), "%s/%04d%02d%02d%02d%02d%02d-%ld-%ld.dmp", kDumpFolder, local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, pid, tid);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0640);
    if (fd < 0) {
        std::printf("Create DumpFile Fail\n");
        std::fflush(stdout);
        return std::string();
    }

    char exe[1024] = {0};
    const ssize_t exeLength = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (exeLength > 0) {
        exe[exeLength] = '\0';
    }
    char stuckId[32] = {0};
    std::snprintf(stuckId, sizeof(stuckId), "0x%0lX", stuckThreadId);
    char when[32] = {0};
    std::strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", &local);
    WriteText(fd, std::string("process dump\n") + "time: " + when + "\n" + "pid: " + std::to_string(pid) + "\n" +
                      "program: " + exe + "\n" + "stuck thread: " + stuckThreadName + " (" + stuckId + ")\n" +
                      "writer thread: " + std::to_string(tid) + "\n");
    WriteThreads(fd);
    WriteText(fd, "\n== stack of the stuck thread ==\n");
    std::string why;
    if (!WriteStackOfThread(fd, stuckThreadId, why)) {
        WriteText(fd, "(not available: " + why + ")\n");
    }
    WriteText(fd, "\n== stack of the writer ==\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    WriteText(fd, "\n== status ==\n");
    CopyFile(fd, "/proc/self/status");
    WriteText(fd, "\n== memory map ==\n");
    CopyFile(fd, "/proc/self/maps");
    ::close(fd);

    PruneDumpFolder(kDumpFolder, kDumpsKept);
    return path;
}

}  // namespace BP
