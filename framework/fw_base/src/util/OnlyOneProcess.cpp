#include "BPOnlyOneProcess.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kep_syspath.h"

namespace BP {

namespace {

uint64_t Fnv1a(const std::string& text) {
    uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// A file name that names the key alone: readable part plus a hash of the whole key.
std::string LockFileName(const std::string& key) {
    std::string readable;
    for (char c : key) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        readable += plain ? c : '_';
        if (readable.size() >= 96) {
            break;
        }
    }
    char hash[17] = {0};
    std::snprintf(hash, sizeof(hash), "%016llx", static_cast<unsigned long long>(Fnv1a(key)));
    return ".kep_onlyone_" + readable + "_" + hash + ".lock";
}

}  // namespace

bool Onlyone_Process::onlyone(const char* programPath) {
    if (programPath == nullptr) {
        std::printf("Only one Process:FileName is null\n");
        return false;
    }
    const char* name = std::strrchr(programPath, '\\');
    const std::string key = (name != nullptr) ? std::string(name + 1) : std::string(programPath);

    const std::string folder = VESK::SystemPath("/tmp");
    (void)::mkdir(folder.c_str(), 01777);
    const std::string path = folder + "/" + LockFileName(key);

    // The descriptor stays open (and locked) until the process ends.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::printf("A instance is running! lastError:%lu \n", static_cast<unsigned long>(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        std::printf("A instance is running! lastError:%lu \n", static_cast<unsigned long>(err));
        return false;
    }
    return true;
}

}  // namespace BP
