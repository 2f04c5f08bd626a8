// File watcher over Linux inotify. The watcher watches the folder of each
// handler's file, so a file that is written in place (closed after writing)
// or replaced by a rename is noticed alike; the handler's callback runs on the
// watcher's own thread, once per such change.
//
// Threads: open, AddWatch and close are called by the owner (not from a
// callback); the callbacks run on the watcher thread, one at a time.
// Ownership: the watcher does not own the handlers; the owner keeps each
// handler alive until close() has returned (or the watcher is destroyed).
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A watch of one file.
class InotifyConfigHandler {
public:
    InotifyConfigHandler();
    virtual ~InotifyConfigHandler();

    void setFullFilePath(const std::string& path);
    const std::string& getFullFilePath() const { return m_path; }

    // The change callback; its result (if any) is not used.
    virtual void setCallback(std::function<void()> callback);
    // Runs the callback (the watcher calls this on a change).
    virtual void HandleEvent();

private:
    std::string m_path;
    std::mutex m_mutex;
    std::function<void()> m_callback;  // guarded by m_mutex
};

class bpInotifyEventWatcher {
public:
    bpInotifyEventWatcher();
    ~bpInotifyEventWatcher();
    bpInotifyEventWatcher(const bpInotifyEventWatcher&) = delete;
    bpInotifyEventWatcher& operator=(const bpInotifyEventWatcher&) = delete;

    // Starts the watcher thread; the argument is not used. 0, or 1 when the
    // inotify instance or the thread cannot be had (or it is already open).
    int open(void* arg);
    // Adds a watch on the handler's file (its folder must exist). 0; 1 for a
    // null handler, an empty path, a watcher that is not open or a folder
    // that cannot be watched.
    int AddWatch(InotifyConfigHandler* handler);
    // Stops the thread and drops every watch. Safe to call twice.
    void close();

private:
    void Run();
    void Dispatch(int wd, const std::string& name);

    int m_inotifyFd;
    int m_wakeFd;
    std::thread m_thread;
    std::mutex m_mutex;
    // folder watch descriptor -> handlers of files in that folder; guarded by m_mutex
    std::map<int, std::vector<InotifyConfigHandler*>> m_watches;
};
