// Helpers for tests that start programs as real processes: a started child
// with its output captured, and a unit home folder laid out for it.
#pragma once

#include "kep_test_util.h"

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace kep {
namespace test {

// Polls `done` every `pollMs` until it holds or the time is up.
bool Eventually(const std::function<bool()>& done, int seconds, int pollMs = 20);

// One started process (no shell) with its standard output and error in one
// pipe; killed and reaped on destruction when still running.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }

    // Reads output until `text` appears, the output ends or the time is up.
    bool WaitForOutput(const std::string& text, int seconds);
    // The exit status (or 128 + signal), -1 when it does not end in time.
    int Wait(int seconds);
    // Everything read so far, with what is ready now.
    const std::string& Output();

private:
    // False at the end of the output or when nothing came within ms.
    bool ReadSome(int ms);

    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_reaped = false;
    std::string m_output;
};

// A unit home in a fresh temporary folder: the given subfolders (e.g. bin,
// config, lib/services, log), files copied in, configuration files edited.
class UnitHomeDir {
public:
    UnitHomeDir(const char* tag, const std::vector<std::string>& subfolders);

    const std::string& Dir() const { return m_dir.path(); }
    std::string Path(const std::string& rel) const { return m_dir.file(rel); }
    // Copies `source` to `rel` below the home.
    void CopyIn(const std::string& source, const std::string& rel) const;
    // Copies the regular files of `folder` (not its subfolders) into config/.
    void CopyConfigFolder(const std::string& folder) const;

    std::string Config(const std::string& name) const;
    void SetConfig(const std::string& name, const std::string& text) const;
    // Replaces the first occurrence of `from` in a configuration file; a
    // test failure when there is none.
    void EditConfig(const std::string& name, const std::string& from, const std::string& to) const;

private:
    TempDir m_dir;
};

}  // namespace test
}  // namespace kep
