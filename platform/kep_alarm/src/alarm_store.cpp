#include "KepAlarmStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "alarm_store_format.h"

namespace {

struct Store {
    std::mutex mutex;
    bool open = false;
    std::string path;
    std::vector<VESK::Alarm_Item> items;
};

Store& TheStore() {
    static Store store;
    return store;
}

const size_t kMaxFileSize = 8 + 4 + 1000000u * sizeof(VESK::Alarm_Item) + 4;

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Writes the items to "<path>.tmp", then renames it over the file.
bool SaveItems(const std::string& path, const std::vector<VESK::Alarm_Item>& items) {
    const std::string image = kepalarm::EncodeStore(items);
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, image) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

enum LoadResult { LOAD_OK, LOAD_MISSING, LOAD_BAD };

LoadResult LoadItems(const std::string& path, std::vector<VESK::Alarm_Item>& items) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? LOAD_MISSING : LOAD_BAD;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) > kMaxFileSize) {
        ::close(fd);
        return LOAD_BAD;
    }
    std::string data(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd, &data[done], data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done != data.size()) {
        return LOAD_BAD;
    }
    return kepalarm::DecodeStore(reinterpret_cast<const uint8_t*>(data.data()), data.size(), items) ? LOAD_OK
                                                                                                    : LOAD_BAD;
}

bool SameItem(const VESK::Alarm_Item& a, const VESK::Alarm_Item& b) {
    return std::strcmp(a.AlarmType, b.AlarmType) == 0 && std::strcmp(a.AlarmInfo, b.AlarmInfo) == 0;
}

// A clean copy: the texts up to their terminators, zero after them.
VESK::Alarm_Item Normalised(const VESK::Alarm_Item& item) {
    VESK::Alarm_Item clean;
    std::memset(&clean, 0, sizeof(clean));
    std::memcpy(clean.AlarmType, item.AlarmType, std::strlen(item.AlarmType));
    std::memcpy(clean.AlarmInfo, item.AlarmInfo, std::strlen(item.AlarmInfo));
    return clean;
}

}  // namespace

int KEP_AlarmInit(const char* path) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.mutex);
    store.open = false;
    store.path.clear();
    store.items.clear();
    if (path == nullptr || path[0] == '\0' || std::strlen(path) >= PATH_MAX - 8) {
        return 1;
    }
    std::vector<VESK::Alarm_Item> items;
    switch (LoadItems(path, items)) {
        case LOAD_OK:
            break;
        case LOAD_MISSING:
            if (!SaveItems(path, items)) {
                return 1;
            }
            break;
        case LOAD_BAD:
            return 1;
    }
    store.path = path;
    store.items.swap(items);
    store.open = true;
    return 0;
}

int KEP_AddAlarmItem(const VESK::Alarm_Item* item) {
    if (item == nullptr || !kepalarm::ItemIsTerminated(*item)) {
        return 1;
    }
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.mutex);
    if (!store.open) {
        return 1;
    }
    std::vector<VESK::Alarm_Item> items = store.items;
    items.push_back(Normalised(*item));
    if (!SaveItems(store.path, items)) {
        return 1;
    }
    store.items.swap(items);
    return 0;
}

int KEP_DelAlarmItem(const VESK::Alarm_Item* item) {
    if (item == nullptr || !kepalarm::ItemIsTerminated(*item)) {
        return 1;
    }
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.mutex);
    if (!store.open) {
        return 1;
    }
    std::vector<VESK::Alarm_Item> items = store.items;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (SameItem(*it, *item)) {
            items.erase(it);
            if (!SaveItems(store.path, items)) {
                return 1;
            }
            store.items.swap(items);
            return 0;
        }
    }
    return 0;
}

int KEP_GetAllAlarmItem(VESK::Alarm_Item* items, int* count) {
    if (count == nullptr) {
        return 1;
    }
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.mutex);
    if (!store.open || (items != nullptr && *count < 0)) {
        *count = 0;
        return 1;
    }
    const size_t stored = store.items.size();
    if (items == nullptr) {
        *count = static_cast<int>(stored);
        return 0;
    }
    const size_t room = static_cast<size_t>(*count);
    const size_t copied = room < stored ? room : stored;
    for (size_t i = 0; i < copied; ++i) {
        items[i] = store.items[i];
    }
    *count = static_cast<int>(copied);
    return 0;
}

void KEP_AlarmUninit() {
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.mutex);
    store.open = false;
    store.path.clear();
    store.items.clear();
}
