// Helpers for the project's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kep {
namespace test {

// A copy of a value: lets a test compare a field of a packed record without
// binding a reference to a misaligned address.
template <typename T>
T Val(T v) {
    return v;
}

// A fresh folder below $TMPDIR (or /tmp), removed with everything in it on destruction.
class TempDir {
public:
    explicit TempDir(const char* tag = "kep");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + "/" + rel
    std::string file(const std::string& rel) const;

private:
    std::string m_path;
};

// Sets KEP_ROOT to a fresh temporary folder for the lifetime of the object, so
// that the system's absolute paths ("/home/kep_common/...") land inside it.
class ScopedSystemRoot {
public:
    ScopedSystemRoot();
    ~ScopedSystemRoot();
    const std::string& path() const { return m_dir.path(); }
    // Creates the folders of `absPath` below the root and writes `content` to it.
    std::string writeFile(const std::string& absPath, const std::string& content) const;

private:
    TempDir m_dir;
    std::string m_old;
    bool m_hadOld;
};

// Writes a file (creating its folders); throws std::runtime_error on failure.
void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
void makeDirs(const std::string& path);

// Reads exactly `count` bytes from a socket into `into` within `seconds`;
// false on close, error or time-out.
bool readExactly(int fd, size_t count, std::string& into, int seconds);

// A TCP port on 127.0.0.1 that was free a moment ago.
int freeTcpPort();

// A port on 127.0.0.1 that was free a moment ago for both UDP and TCP (for
// peers such as SIPp that may listen on both); -1 when none was found.
int freeUdpTcpPort();

// Runs a shell-free command (argv[0] searched in PATH); returns its exit status or -1.
int runCommand(const std::vector<std::string>& argv, std::string* output = nullptr);

// PostgreSQL started by the test command: host, port, user, database.
struct PgServer {
    std::string host;
    int port = 0;
    std::string user;
    std::string database;
    // "host=... port=... user=... dbname=..."
    std::string conninfo() const;
};
// False when the test command started no server (KEP_TEST_PG_PORT unset).
bool pgServer(PgServer& out);

// True where a test that cannot run must fail rather than skip: under the
// test command (KEP_TEST_NO_SKIP=1) and in CI (CI=true).
bool skipIsFailure();

}  // namespace test
}  // namespace kep

// Skips the test, or fails it where skipIsFailure(). For a test body or SetUp.
#define KEP_TEST_SKIP(reason)                                                                             \
    do {                                                                                                  \
        if (::kep::test::skipIsFailure()) {                                                               \
            GTEST_FAIL() << (reason) << " (a skip counts as a failure under the test command and in CI)"; \
        }                                                                                                 \
        GTEST_SKIP() << (reason);                                                                         \
    } while (0)
