#include "bpInotifyEventWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

InotifyConfigHandler::InotifyConfigHandler() {}
InotifyConfigHandler::~InotifyConfigHandler() {}

void InotifyConfigHandler::setFullFilePath(const std::string& path) { m_path = path; }

void InotifyConfigHandler::setCallback(std::function<void()> callback) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_callback = std::move(callback);
}

void InotifyConfigHandler::HandleEvent() {
    std::function<void()> callback;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        callback = m_callback;
    }
    if (callback) callback();
}

bpInotifyEventWatcher::bpInotifyEventWatcher() : m_inotifyFd(-1), m_wakeFd(-1) {}

bpInotifyEventWatcher::~bpInotifyEventWatcher() { close(); }

int bpInotifyEventWatcher::open(void* /*arg*/) {
    if (m_thread.joinable()) return 1;
    m_inotifyFd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (m_inotifyFd < 0) return 1;
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        ::close(m_inotifyFd);
        m_inotifyFd = -1;
        return 1;
    }
    try {
        m_thread = std::thread(&bpInotifyEventWatcher::Run, this);
    } catch (...) {
        ::close(m_inotifyFd);
        ::close(m_wakeFd);
        m_inotifyFd = m_wakeFd = -1;
        return 1;
    }
    return 0;
}

int bpInotifyEventWatcher::AddWatch(InotifyConfigHandler* handler) {
    if (handler == nullptr || handler->getFullFilePath().empty() || m_inotifyFd < 0) return 1;
    const std::string folder = FolderOf(handler->getFullFilePath());
    const int wd = inotify_add_watch(m_inotifyFd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    if (wd < 0) return 1;
    std::lock_guard<std::mutex> guard(m_mutex);
    m_watches[wd].push_back(handler);
    return 0;
}

void bpInotifyEventWatcher::close() {
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        ssize_t n = ::write(m_wakeFd, &one, sizeof(one));
        (void)n;
        m_thread.join();
    }
    if (m_inotifyFd >= 0) ::close(m_inotifyFd);
    if (m_wakeFd >= 0) ::close(m_wakeFd);
    m_inotifyFd = m_wakeFd = -1;
    std::lock_guard<std::mutex> guard(m_mutex);
    m_watches.clear();
}

void bpInotifyEventWatcher::Dispatch(int wd, const std::string& name) {
    std::vector<InotifyConfigHandler*> matching;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_watches.find(wd);
        if (it == m_watches.end()) return;
        for (InotifyConfigHandler* handler : it->second) {
            if (NameOf(handler->getFullFilePath()) == name) matching.push_back(handler);
        }
    }
    for (InotifyConfigHandler* handler : matching) handler->HandleEvent();
}

void bpInotifyEventWatcher::Run() {
    alignas(struct inotify_event) char buffer[8192];
    for (;;) {
        struct pollfd fds[2] = {{m_inotifyFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const ssize_t length = ::read(m_inotifyFd, buffer, sizeof(buffer));
        if (length <= 0) continue;
        for (ssize_t offset = 0; offset < length;) {
            const struct inotify_event* event = reinterpret_cast<const struct inotify_event*>(buffer + offset);
            if (event->len > 0) Dispatch(event->wd, std::string(event->name));
            offset += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
    }
}
