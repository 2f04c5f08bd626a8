#include "BPDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const char kSeparator = '/';

std::mutex& HomeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& HomeFolder() {
    static std::string home;
    return home;
}

// The home folder from the executable's path: cut at the last separator twice.
int HomeFromExecutable(std::string& dir) {
    char path[1024] = {0};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        std::printf("Can't get directory in which process is.\n");
        return 1;
    }
    std::string text(path, static_cast<size_t>(length));

    const size_t fileCut = text.rfind(kSeparator);
    const size_t folderCut =
        (fileCut == std::string::npos || fileCut == 0) ? std::string::npos : text.rfind(kSeparator, fileCut - 1);
    if (fileCut == std::string::npos || folderCut == std::string::npos) {
        std::printf("Program no directory.\n");
        std::printf("Can't get exe parent directory in which process is.\n");
        return 1;
    }
    if (folderCut == 0) {
        std::printf("Program in root directory.\n");
        std::printf("Can't get exe parent directory in which process is.\n");
        return 1;
    }
    dir = text.substr(0, folderCut);
    return 0;
}

int HomeWith(std::string& dir, const char* sub) {
    std::string home;
    if (get_home_directory(home) != 0) {
        return 1;
    }
    dir = home + kSeparator + sub;
    return 0;
}

}  // namespace

extern "C" {

void set_home_directory(const std::string& dir) {
    std::lock_guard<std::mutex> lock(HomeMutex());
    HomeFolder() = dir;
}

int get_home_directory(std::string& dir) {
    {
        std::lock_guard<std::mutex> lock(HomeMutex());
        if (!HomeFolder().empty()) {
            dir = HomeFolder();
            return 0;
        }
    }
    return HomeFromExecutable(dir);
}

int get_bin_directory(std::string& dir) { return HomeWith(dir, "bin"); }

int get_config_directory(std::string& dir) { return HomeWith(dir, "config"); }

int get_lib_directory(std::string& dir) { return HomeWith(dir, "lib"); }

int get_log_directory(std::string& dir) { return HomeWith(dir, "log"); }

int get_service_directory(std::string& dir) { return HomeWith(dir, "lib/services"); }

int get_protocol_directory(std::string& dir) {
    const char* env = std::getenv("BP_POTOCOL");
    if (env != nullptr && *env != '\0') {
        dir = env;
        return 0;
    }
    return HomeWith(dir, "lib/protocols");
}

int set_open_files_limits(unsigned long limit) {
    struct rlimit current;
    if (::getrlimit(RLIMIT_NOFILE, &current) != 0) {
        return 1;
    }
    rlim_t wanted = static_cast<rlim_t>(limit);
    if (current.rlim_max != RLIM_INFINITY && wanted > current.rlim_max) {
        wanted = current.rlim_max;
    }
    current.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &current) == 0 ? 0 : 1;
}

int get_open_files_limits(unsigned long& limit) {
    struct rlimit current;
    if (::getrlimit(RLIMIT_NOFILE, &current) != 0) {
        return 1;
    }
    limit = static_cast<unsigned long>(current.rlim_cur);
    return 0;
}

}  // extern "C"
