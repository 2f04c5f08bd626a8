#include "kep_test_util.h"

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kep {
namespace test {

TempDir::TempDir(const char* tag) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + tag + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed: " + std::string(strerror(errno)));
    }
    m_path = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& rel) const { return m_path + "/" + rel; }

ScopedSystemRoot::ScopedSystemRoot() : m_dir("kep-root") {
    const char* old = std::getenv("KEP_ROOT");
    m_hadOld = old != nullptr;
    if (old) m_old = old;
    setenv("KEP_ROOT", m_dir.path().c_str(), 1);
}

ScopedSystemRoot::~ScopedSystemRoot() {
    if (m_hadOld) {
        setenv("KEP_ROOT", m_old.c_str(), 1);
    } else {
        unsetenv("KEP_ROOT");
    }
}

std::string ScopedSystemRoot::writeFile(const std::string& absPath, const std::string& content) const {
    std::string p = m_dir.path() + absPath;
    test::writeFile(p, content);
    return p;
}

void makeDirs(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) throw std::runtime_error("cannot create " + path + ": " + ec.message());
}

void writeFile(const std::string& path, const std::string& content) {
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) makeDirs(parent.string());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << content;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool readExactly(int fd, size_t count, std::string& into, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    size_t got = 0;
    char buffer[4096];
    while (got < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        struct pollfd p = {fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof(buffer), count - got), 0);
        if (n <= 0) return false;
        into.append(buffer, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
    }
    return true;
}

int freeTcpPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int port = -1;
    socklen_t len = sizeof(addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    close(fd);
    return port;
}

int freeUdpTcpPort() {
    for (int attempt = 0; attempt < 64; ++attempt) {
        const int port = freeTcpPort();
        if (port <= 0) return -1;
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) return -1;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        close(fd);
        if (free) return port;
    }
    return -1;
}

int runCommand(const std::vector<std::string>& argv, std::string* output) {
    if (argv.empty()) return -1;
    int pipefd[2];
    if (pipe(pipefd) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) {
        close(pipefd[0]);
        close(pipefd[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(pipefd[1], STDOUT_FILENO);
        dup2(pipefd[1], STDERR_FILENO);
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipefd[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof(buf))) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) out.append(buf, static_cast<size_t>(n));
    }
    close(pipefd[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (output) *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PgServer::conninfo() const {
    std::ostringstream ss;
    ss << "host=" << host << " port=" << port << " user=" << user << " dbname=" << database;
    return ss.str();
}

bool pgServer(PgServer& out) {
    const char* port = std::getenv("KEP_TEST_PG_PORT");
    if (!port || !*port) return false;
    const char* host = std::getenv("KEP_TEST_PG_HOST");
    const char* user = std::getenv("KEP_TEST_PG_USER");
    const char* db = std::getenv("KEP_TEST_PG_DB");
    out.host = host && *host ? host : "127.0.0.1";
    out.port = std::atoi(port);
    out.user = user && *user ? user : "postgres";
    out.database = db && *db ? db : "postgres";
    return true;
}

bool skipIsFailure() {
    const char* noSkip = std::getenv("KEP_TEST_NO_SKIP");
    const char* ci = std::getenv("CI");
    return (noSkip != nullptr && std::string(noSkip) == "1") || (ci != nullptr && std::string(ci) == "true");
}

}  // namespace test
}  // namespace kep
