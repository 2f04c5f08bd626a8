#include "kep_process_test_util.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace kep {
namespace test {

namespace fs = std::filesystem;

bool Eventually(const std::function<bool()>& done, int seconds, int pollMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    m_fd = fds[0];
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        Wait(10);
    }
    if (m_fd >= 0) ::close(m_fd);
}

bool ChildProcess::WaitForOutput(const std::string& text, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (m_output.find(text) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) {
            return m_output.find(text) != std::string::npos;
        }
    }
    return true;
}

int ChildProcess::Wait(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            while (ReadSome(100)) {
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        ReadSome(50);
    }
}

const std::string& ChildProcess::Output() {
    while (ReadSome(0)) {
    }
    return m_output;
}

bool ChildProcess::ReadSome(int ms) {
    if (m_fd < 0) return false;
    struct pollfd p = {m_fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(m_fd, buffer, sizeof(buffer));
    if (n <= 0) return false;
    m_output.append(buffer, static_cast<size_t>(n));
    return true;
}

UnitHomeDir::UnitHomeDir(const char* tag, const std::vector<std::string>& subfolders) : m_dir(tag) {
    for (const std::string& sub : subfolders) makeDirs(m_dir.file(sub));
}

void UnitHomeDir::CopyIn(const std::string& source, const std::string& rel) const {
    fs::copy_file(source, m_dir.file(rel));
}

void UnitHomeDir::CopyConfigFolder(const std::string& folder) const {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        fs::copy_file(entry.path(), m_dir.file("config/" + entry.path().filename().string()));
    }
}

std::string UnitHomeDir::Config(const std::string& name) const { return readFile(Path("config/" + name)); }

void UnitHomeDir::SetConfig(const std::string& name, const std::string& text) const {
    writeFile(Path("config/" + name), text);
}

void UnitHomeDir::EditConfig(const std::string& name, const std::string& from, const std::string& to) const {
    std::string text = Config(name);
    const size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
    SetConfig(name, text);
}

}  // namespace test
}  // namespace kep
