// Helpers of the gateway I/O tests.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OMAdapter.h"

namespace gwio_test {

// Keeps the log lines of the process (and prints nothing). Threads may log at
// any time, so the logger, once registered, is never destroyed: use capture().
class CaptureLog : public Logger {
public:
    // The process's capturing logger, emptied.
    static CaptureLog& capture() {
        static CaptureLog* log = [] {
            CaptureLog* l = new CaptureLog;
            OMAdapter::getInstance()->registerLogger(l);
            return l;
        }();
        log->clear();
        return *log;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    size_t count(const std::string& needle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const auto& l : m_lines) n += l.find(needle) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string find(const std::string& needle) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& l : m_lines)
            if (l.find(needle) != std::string::npos) return l;
        return std::string();
    }

protected:
    void writeLine(int, int, const std::string& line) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Polls `done` until it holds or a generous limit passes.
template <typename Pred>
bool waitFor(Pred done, int limitMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace gwio_test
