// Thread watchdog: dumps into "Bug" (at most 5 kept), the check rhythm, and
// the end of a process whose thread got stuck.
#include "Thread.h"
#include "ThreadMgr.h"
#include "ThreadMonitor.h"
#include "kep_test_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

using namespace BP;

namespace {

std::set<std::string> Dumps(const std::string& folder) {
    std::set<std::string> names;
    if (!std::filesystem::exists(folder)) {
        return names;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

void SetModified(const std::string& path, int secondsAgo) {
    const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(secondsAgo);
    std::filesystem::last_write_time(path, when);
}

// Runs the test body with the working folder inside a temporary folder.
class InTempFolder {
public:
    InTempFolder() : m_dir("fwdump"), m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(m_dir.path());
    }
    ~InTempFolder() { std::filesystem::current_path(m_old); }
    const kep::test::TempDir& Dir() const { return m_dir; }

private:
    kep::test::TempDir m_dir;
    std::filesystem::path m_old;
};

TEST(ProcessDumpTest, PruningKeepsTheFiveNewestDumpsAndLeavesOtherFiles) {
    kep::test::TempDir dir("fwprune");
    for (int i = 0; i < 7; ++i) {
        const std::string path = dir.file("d" + std::to_string(i) + ".dmp");
        kep::test::writeFile(path, "x");
        SetModified(path, 100 - i);  // d0 is the oldest
    }
    kep::test::writeFile(dir.file("notes.txt"), "keep");
    SetModified(dir.file("notes.txt"), 1000);
    PruneDumpFolder(dir.path(), 5);
    EXPECT_EQ((std::set<std::string>{"d2.dmp", "d3.dmp", "d4.dmp", "d5.dmp", "d6.dmp", "notes.txt"}),
              Dumps(dir.path()));
}

TEST(ProcessDumpTest, DumpIsNamedByTimeProcessAndThreadAndTheSixthRemovesTheOldest) {
    InTempFolder cwd;
    kep::test::makeDirs(cwd.Dir().file("Bug"));
    for (int i = 0; i < 5; ++i) {
        const std::string path = cwd.Dir().file("Bug/old" + std::to_string(i) + ".dmp");
        kep::test::writeFile(path, "x");
        SetModified(path, 100 - i);
    }
    const std::string dump = WriteProcessDump("Worker", 0x1234);
    ASSERT_FALSE(dump.empty());
    const std::string name = std::filesystem::path(dump).filename().string();
    // YYYYMMDDhhmmss-pid-tid.dmp
    const std::string pidPart = "-" + std::to_string(::getpid()) + "-";
    EXPECT_EQ(14u, name.find(pidPart)) << name;
    EXPECT_EQ(".dmp", name.substr(name.size() - 4));
    EXPECT_LE(dump.size(), 40u);

    const std::string text = kep::test::readFile(dump);
    EXPECT_NE(std::string::npos, text.find("stuck thread: Worker (0x1234)"));
    EXPECT_NE(std::string::npos, text.find("== threads =="));
    EXPECT_NE(std::string::npos, text.find("== memory map =="));

    const std::set<std::string> left = Dumps(cwd.Dir().file("Bug"));
    EXPECT_EQ(5u, left.size());
    EXPECT_EQ(0u, left.count("old0.dmp"));
    EXPECT_EQ(1u, left.count(name));
}

TEST(ProcessDumpTest, NoDumpWhenTheFolderCannotBeMade) {
    InTempFolder cwd;
    kep::test::writeFile(cwd.Dir().file("Bug"), "a file where the folder should be");
    EXPECT_TRUE(WriteProcessDump("Worker", 1).empty());
}

TEST(ThreadMonTest, DueCheckWithoutThreadTableFailsAndIsRetried) {
    CThreadMon& monitor = CThreadMon::Instance();
    monitor.SetThreadMgr(nullptr);
    monitor.SetCheckInterval(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(1, monitor.CheckMonitor());
    EXPECT_EQ(1, monitor.CheckMonitor());  // the time was not stored
    monitor.SetThreadMgr(&CThreadMgr::instance());
    EXPECT_EQ(0, monitor.CheckMonitor());
    const time_t checked = monitor.GetLastCheckTime();
    EXPECT_EQ(0, monitor.CheckMonitor());  // not due again yet
    EXPECT_EQ(checked, monitor.GetLastCheckTime());
}

std::atomic<bool> g_release{false};
std::atomic<bool> g_releaseNamed{false};

}  // namespace

// Where the named stuck thread waits; exported (with C linkage) so that its
// name shows in a backtrace.
extern "C" __attribute__((noinline)) void WatchdogTestStuckInHere() {
    while (!g_releaseNamed.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    __asm__ volatile("");  // keeps the frame a frame of its own
}

namespace {

class StuckInNamedFunction : public IService {
public:
    int HandleCmd(CCmd*) override { return 0; }
    unsigned Routing() override {
        WatchdogTestStuckInHere();
        return 0;
    }
};

// A service whose pass does not end until the test releases it.
class HangingService : public IService {
public:
    int HandleCmd(CCmd*) override { return 0; }
    unsigned Routing() override {
        while (!g_release.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }
};

class IdleService : public IService {
public:
    int HandleCmd(CCmd*) override { return 0; }
    unsigned Routing() override { return 0; }
};

// Counts what reaches the handler instead of ending the process.
class CountingHandle : public CThreadEventHandle {
public:
    explicit CountingHandle(int* count) : m_count(count) {}
    void OnThreadTimeOut(CThread*& thread) override {
        if (thread != nullptr) ++*m_count;
    }

private:
    int* m_count;
};

CThread* StartThread(const char* name, unsigned timeout, IService* service) {
    CThread* thread = new CThread();
    thread->setTimeout(timeout);
    service->SetServiceID(1);
    thread->AddService(service);
    EXPECT_EQ(0, thread->open(name, true));
    EXPECT_EQ(0, CThreadMgr::instance().AddThread(thread));
    return thread;
}

TEST(ThreadMonTest, OnlyAThreadWithATimeOutThatStoppedRefreshingIsReported) {
    int reported = 0;
    CThreadMon& monitor = CThreadMon::Instance();
    monitor.SetThreadMgr(&CThreadMgr::instance());
    monitor.SetEventHandle(new CountingHandle(&reported));
    monitor.SetCheckInterval(1);
    StartThread("HungNoTimeout", 0, new HangingService());
    StartThread("Hung", 1, new HangingService());
    StartThread("Alive", 1, new IdleService());
    // The hung thread's time is older than 1 s after 2 s at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reported == 0 && std::chrono::steady_clock::now() < deadline) {
        monitor.CheckMonitor();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(1, reported);
    monitor.SetEventHandle(new CThreadEventHandle());
    g_release = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    CThreadMgr::instance().close();
}

std::string Section(const std::string& text, const std::string& title) {
    const size_t at = text.find(title);
    if (at == std::string::npos) {
        return std::string();
    }
    const size_t end = text.find("\n== ", at + title.size());
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(ProcessDumpTest, DumpHoldsTheStackOfTheStuckThreadItself) {
    InTempFolder cwd;
    g_releaseNamed = false;
    CThread* stuck = StartThread("NamedStuck", 0, new StuckInNamedFunction());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string dump = WriteProcessDump("NamedStuck", static_cast<unsigned long>(stuck->GetThreadID()));
    g_releaseNamed = true;
    CThreadMgr::instance().close();
    ASSERT_FALSE(dump.empty());
    const std::string text = kep::test::readFile(dump);
    const std::string own = Section(text, "== stack of the stuck thread ==");
    EXPECT_NE(std::string::npos, own.find("WatchdogTestStuckInHere")) << own;
    EXPECT_EQ(std::string::npos, own.find("not available")) << own;
    // The writer's stack is the test's, not the stuck thread's.
    EXPECT_EQ(std::string::npos, Section(text, "== stack of the writer ==").find("WatchdogTestStuckInHere"));

    // A thread the manager does not know is not signalled.
    const std::string other = WriteProcessDump("Stranger", 0x1234);
    EXPECT_NE(std::string::npos,
              Section(kep::test::readFile(other), "== stack of the stuck thread ==").find("not available"));
}

TEST(ThreadMonDeathTest, StuckThreadEndsTheProcessWithElevenAfterADump) {
    kep::test::TempDir dir("fwstuck");
    const std::string folder = dir.path();
    EXPECT_EXIT(
        {
            std::filesystem::current_path(folder);
            CThreadMon& monitor = CThreadMon::Instance();
            monitor.SetThreadMgr(&CThreadMgr::instance());
            monitor.SetEventHandle(new CThreadEventHandle());
            monitor.SetCheckInterval(1);
            StartThread("StuckWorker", 1, new HangingService());
            for (int i = 0; i < 400; ++i) {
                monitor.CheckMonitor();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(11), "");
    const std::set<std::string> dumps = Dumps(dir.file("Bug"));
    ASSERT_EQ(1u, dumps.size());
    const std::string text = kep::test::readFile(dir.file("Bug/" + *dumps.begin()));
    EXPECT_NE(std::string::npos, text.find("stuck thread: StuckWorker"));
    const std::string own = Section(text, "== stack of the stuck thread ==");
    EXPECT_FALSE(own.empty());
    EXPECT_EQ(std::string::npos, own.find("not available")) << own;
}

}  // namespace
