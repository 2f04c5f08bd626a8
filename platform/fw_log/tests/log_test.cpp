#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "KepLogLine.h"
#include "OMAdapter.h"
#include "kep_test_util.h"

namespace fs = std::filesystem;

namespace {

FW_LOG_CONF makeConf(const std::string& dir, unsigned long size, unsigned int number, int runLevel = 6,
                     bool debug = false) {
    FW_LOG_CONF conf;
    memset(&conf, 0, sizeof(conf));
    snprintf(conf.Path, sizeof(conf.Path), "%s", dir.c_str());
    snprintf(conf.ModuleType, sizeof(conf.ModuleType), "UT");
    for (auto& info : conf.LogInfo) {
        info.Size = size;
        info.Number = number;
        info.Level = 6;
    }
    conf.LogInfo[TYPE_RUN].Level = runLevel;
    conf.BackupToDebugLog = debug;
    conf.LogInfo[TYPE_DBG].Level = debug ? 7 : 0;
    return conf;
}

std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

class LogTest : public ::testing::Test {
protected:
    void TearDown() override {
        KEP_LogCleanOutput();
        KEP_LogClean();
    }
    kep::test::TempDir dir{"fwlog"};
    Logger* log = OMAdapter::getInstance()->getLogger();
};

TEST_F(LogTest, RotatesBySizeAndKeepsTheConfiguredCount) {
    struct Case {
        unsigned int number;
        int expectFiles;
    } cases[] = {{1, 1}, {3, 3}};
    for (const Case& c : cases) {
        std::string sub = dir.file("n" + std::to_string(c.number));
        FW_LOG_CONF conf = makeConf(sub, 2000, c.number);
        ASSERT_EQ(KEP_LogInit(&conf, nullptr), 0);
        for (int i = 0; i < 300; ++i) log->logRun(6, "t", __FILE__, __LINE__, __FUNCTION__, "line %04d", i);
        KEP_LogClean();
        std::string base = sub + "/UT_Run.log";
        int files = 0;
        for (unsigned int k = 0; k <= c.number + 1; ++k) {
            std::string p = k == 0 ? base : base + "." + std::to_string(k);
            if (!fs::exists(p)) continue;
            ++files;
            EXPECT_LE(fs::file_size(p), 2000u) << p;
        }
        EXPECT_EQ(files, c.expectFiles) << "number " << c.number;
        // The newest line is in the current file, the oldest ones are gone.
        std::vector<std::string> cur = lines(base);
        ASSERT_FALSE(cur.empty());
        EXPECT_NE(cur.back().find("line 0299"), std::string::npos);
        std::string all;
        for (unsigned int k = 1; k < c.number; ++k) {
            for (auto& l : lines(base + "." + std::to_string(k))) all += l + "\n";
        }
        EXPECT_EQ(all.find("line 0000"), std::string::npos);
    }
}

TEST_F(LogTest, LevelsAndDebugSwitch) {
    FW_LOG_CONF conf = makeConf(dir.path(), 1 << 20, 2, 4, false);
    ASSERT_EQ(KEP_LogInit(&conf, nullptr), 0);
    log->logRun(3, "t", __FILE__, __LINE__, __FUNCTION__, "error-line");
    log->logRun(4, "t", __FILE__, __LINE__, __FUNCTION__, "warning-line");
    log->logRun(6, "t", __FILE__, __LINE__, __FUNCTION__, "info-line");
    log->logDebug(__FILE__, __LINE__, __FUNCTION__, "debug-line");
    std::string run = kep::test::readFile(dir.file("UT_Run.log"));
    EXPECT_NE(run.find("error-line"), std::string::npos);
    EXPECT_NE(run.find("|ERR|"), std::string::npos);
    EXPECT_NE(run.find("warning-line"), std::string::npos);
    EXPECT_EQ(run.find("info-line"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("UT_Debug.log")));

    // A level change through KEP_SetLogConf applies at once; bad arguments are refused.
    EXPECT_EQ(KEP_SetLogConf(TYPE_RUN, 6, nullptr, nullptr), 0);
    log->logRun(6, "t", __FILE__, __LINE__, __FUNCTION__, "info-after");
    EXPECT_NE(kep::test::readFile(dir.file("UT_Run.log")).find("info-after"), std::string::npos);
    EXPECT_EQ(KEP_SetLogConf(TYPE_RUN, 8, nullptr, nullptr), -1);
    EXPECT_EQ(KEP_SetLogConf(9, 6, nullptr, nullptr), -1);
    EXPECT_EQ(KEP_SetLogConf(TYPE_RUN, 6, "2024-01-01", nullptr), -1);
    EXPECT_EQ(KEP_SetLogConf(TYPE_RUN, 6, "20250101000000", "20240101000000"), -1);
    // A window in the past leaves the configured level.
    EXPECT_EQ(KEP_SetLogConf(TYPE_DBG, 7, "20000101000000", "20000102000000"), 0);
    log->logDebug(__FILE__, __LINE__, __FUNCTION__, "debug-window");
    EXPECT_FALSE(fs::exists(dir.file("UT_Debug.log")));

    conf = makeConf(dir.path(), 1 << 20, 2, 6, true);
    ASSERT_EQ(KEP_LogInit(&conf, nullptr), 0);
    log->logDebug(__FILE__, __LINE__, __FUNCTION__, "debug-on %d", 7);
    EXPECT_NE(kep::test::readFile(dir.file("UT_Debug.log")).find("debug-on 7"), std::string::npos);
}

// The quick refusal of lines above every setting must follow each change at once.
TEST_F(LogTest, DebugSwitchFollowsEveryLevelChange) {
    FW_LOG_CONF conf = makeConf(dir.path(), 1 << 20, 2, 6, false);
    ASSERT_EQ(KEP_LogInit(&conf, nullptr), 0);
    struct Step {
        const char* name;
        int level;
        const char* begin;
        const char* end;
        bool debugOn;
    };
    const Step steps[] = {
        {"configured off", -1, nullptr, nullptr, false},
        {"open window", 7, "20000101000000", "29991231235959", true},
        {"window over", 7, "20000101000000", "20000102000000", false},
        {"plain level on", 7, nullptr, nullptr, true},
        {"plain level off", 0, nullptr, nullptr, false},
        {"future window", 7, "29990101000000", nullptr, false},
    };
    for (const Step& step : steps) {
        if (step.level >= 0) {
            ASSERT_EQ(KEP_SetLogConf(TYPE_DBG, step.level, step.begin, step.end), 0) << step.name;
        }
        EXPECT_EQ(step.debugOn, KEP_LogDebugEnabled()) << step.name;
        EXPECT_EQ(step.debugOn, log->isEnabled(TYPE_DBG, KEP_LOG_DEBUG)) << step.name;
    }
    // A new configuration replaces what the steps left.
    conf = makeConf(dir.path(), 1 << 20, 2, 6, true);
    ASSERT_EQ(KEP_LogInit(&conf, nullptr), 0);
    EXPECT_TRUE(KEP_LogDebugEnabled());
    conf = makeConf(dir.path(), 1 << 20, 2, 6, false);
    ASSERT_EQ(KEP_LogInit(&conf, nullptr), 0);
    EXPECT_FALSE(KEP_LogDebugEnabled());
}

TEST_F(LogTest, StderrBeforeInitAndAfterClean) {
    testing::internal::CaptureStderr();
    log->logRun(3, "early", __FILE__, __LINE__, __FUNCTION__, "before init %s", "x");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("before init x"), std::string::npos);

    FW_LOG_CONF conf = makeConf(dir.path(), 1 << 20, 1);
    ASSERT_EQ(KEP_LogInit(&conf, nullptr), 0);
    testing::internal::CaptureStderr();
    log->logRun(3, "t", __FILE__, __LINE__, __FUNCTION__, "to file");
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("to file"), std::string::npos);
    KEP_LogClean();
    testing::internal::CaptureStderr();
    log->logRun(3, "t", __FILE__, __LINE__, __FUNCTION__, "after clean");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("after clean"), std::string::npos);
}

TEST_F(LogTest, OutsideTextCannotForgeLines) {
    FW_LOG_CONF conf = makeConf(dir.path(), 1 << 20, 1);
    ASSERT_EQ(KEP_LogInit(&conf, nullptr), 0);
    log->logRun(3, "t", __FILE__, __LINE__, __FUNCTION__, "user=%s", "bob\n2024-01-01 00:00:00.000|ERR|forged");
    auto l = lines(dir.file("UT_Run.log"));
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NE(l[0].find("forged"), std::string::npos);
}

std::atomic<int> g_alarms{0};
std::string g_alarmPath;
bool onAlarm(int code, const char* path) {
    EXPECT_EQ(code, KEP_LOG_ALARM_OPEN_FAIL);
    g_alarmPath = path;
    ++g_alarms;
    return true;
}

TEST_F(LogTest, UnwritableFileRaisesOneAlarmAndFallsBackToStderr) {
    // A folder where the log file should be: it cannot be opened as a file.
    kep::test::makeDirs(dir.file("UT_Run.log"));
    FW_LOG_CONF conf = makeConf(dir.path(), 1 << 20, 1);
    ASSERT_EQ(KEP_LogInit(&conf, &onAlarm), 0);
    g_alarms = 0;
    testing::internal::CaptureStderr();
    log->logRun(3, "t", __FILE__, __LINE__, __FUNCTION__, "lost?");
    log->logRun(3, "t", __FILE__, __LINE__, __FUNCTION__, "lost again?");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_alarms.load(), 1);
    EXPECT_EQ(g_alarmPath, dir.file("UT_Run.log"));
    EXPECT_NE(err.find("lost again?"), std::string::npos);
}

struct Captured {
    std::string account, ip, opcode, object, result, err, info, module;
    int grade = 0;
    int calls = 0;
};

class CaptureOutput : public ILogOutput {
public:
    int OperationOutput(const char* account, const char* client_ip, int grade, const char*, const char* module_type,
                        const char*, const char* operation_code, const char* operated_object_code, const char*, long,
                        const char* result, const char* err_code, const char* additional_info) override {
        op.account = account;
        op.ip = client_ip;
        op.grade = grade;
        op.module = module_type;
        op.opcode = operation_code;
        op.object = operated_object_code;
        op.result = result;
        op.err = err_code;
        op.info = additional_info;
        ++op.calls;
        return op.calls;
    }
    int SecurityOutput(const char* account, const char*, int grade, const char*, const char*, const char*,
                       const char* operation_code, const char*, long, const char* result, const char* err_code,
                       const char* additional_info) override {
        sec.account = account;
        sec.grade = grade;
        sec.opcode = operation_code;
        sec.result = result;
        sec.err = err_code;
        sec.info = additional_info;
        ++sec.calls;
        return 0;
    }
    Captured op, sec;
};

TEST_F(LogTest, OperationAndSecurityRecordsReachTheExtraOutputs) {
    FW_LOG_CONF conf = makeConf(dir.path(), 1 << 20, 1);
    ASSERT_EQ(KEP_LogInit(&conf, nullptr), 0);
    CaptureOutput out;
    ASSERT_EQ(KEP_LogInitOutput(&out), 0);
    EXPECT_EQ(KEP_LogInitOutput(nullptr), -1);
    log->logOperation(6, "alice", "10.1.2.3", "camera-7", "0101", "modify", "successful", __FILE__, __LINE__,
                      __FUNCTION__, 1, "%s", "with %s inside");
    log->logSecurity(3, "bob", "10.1.2.4", "0202", "login", "failed", __FILE__, __LINE__, __FUNCTION__, 109100001,
                     "bad password");
    EXPECT_EQ(out.op.calls, 1);
    EXPECT_EQ(out.op.account, "alice");
    EXPECT_EQ(out.op.ip, "10.1.2.3");
    EXPECT_EQ(out.op.object, "camera-7");
    EXPECT_EQ(out.op.opcode, "0101");
    EXPECT_EQ(out.op.result, "successful");
    EXPECT_EQ(out.op.err, "1");
    EXPECT_EQ(out.op.module, "UT");
    EXPECT_NE(out.op.info.find("with %s inside"), std::string::npos);
    EXPECT_EQ(out.sec.calls, 1);
    EXPECT_EQ(out.sec.grade, 3);
    EXPECT_EQ(out.sec.err, "109100001");
    EXPECT_NE(kep::test::readFile(dir.file("UT_Operation.log")).find("alice"), std::string::npos);
    EXPECT_NE(kep::test::readFile(dir.file("UT_Security.log")).find("bob"), std::string::npos);

    KEP_LogCleanOutput();
    log->logOperation(6, "carol", "", "", "", "", "", __FILE__, __LINE__, __FUNCTION__, 1, "x");
    EXPECT_EQ(out.op.calls, 1);
}

TEST_F(LogTest, ConcurrentWritersLoseNoLine) {
    FW_LOG_CONF conf = makeConf(dir.path(), 1 << 24, 1);
    ASSERT_EQ(KEP_LogInit(&conf, nullptr), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, this] {
            for (int i = 0; i < 200; ++i) log->logRun(6, "mt", __FILE__, __LINE__, __FUNCTION__, "T%d-%d-end", t, i);
        });
    }
    for (auto& th : threads) th.join();
    auto l = lines(dir.file("UT_Run.log"));
    ASSERT_EQ(l.size(), 1600u);
    for (const auto& s : l) {
        size_t t = s.rfind("|T");
        ASSERT_NE(t, std::string::npos) << s;
        ASSERT_EQ(s.compare(s.size() - 4, 4, "-end"), 0) << s;
        ASSERT_EQ(s.find('|', t + 1), std::string::npos) << s;
    }
}

TEST(LogFormat, ErrCodeAndMaskedAddresses) {
    char buf[512];
    EXPECT_EQ(KEP_LogFormatErrCode(nullptr, 512, 1, "x"), -1);
    EXPECT_EQ(KEP_LogFormatErrCode(buf, 0, 1, "x"), -1);
    int n = KEP_LogFormatErrCode(buf, sizeof(buf), 979199001, "Open %s fail");
    EXPECT_STREQ(buf, "[979199001] Open %s fail");
    EXPECT_EQ(n, static_cast<int>(strlen(buf)));
    char small[8];
    EXPECT_EQ(KEP_LogFormatErrCode(small, sizeof(small), 12345, "long text"), 7);
    EXPECT_STREQ(small, "[12345]");

    struct {
        const char* in;
        const char* out;
    } cases[] = {{"192.168.1.10", "192.*.*.10"}, {"fe80::1:2", "fe80:*:2"}, {"host", "*"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(KEP_DesensitizeIPAddress(std::string(c.in)), c.out) << c.in;
    char out[8];
    EXPECT_EQ(KEP_DesensitizeIPAddress("192.168.100.100", out, sizeof(out)), -1);
    EXPECT_STREQ(KEP_GetLogTypeName(TYPE_RUN), "Run");
    EXPECT_STREQ(KEP_GetLogTypeName(42), "");
}

TEST(LogSftp, PasswordIsNotKept) {
    FW_LOG_SFTP_INFO info;
    memset(&info, 0, sizeof(info));
    EXPECT_EQ(KEP_LogGetSftp(&info), -1);
    snprintf(info.szRemoteAddr, sizeof(info.szRemoteAddr), "10.0.0.1");
    snprintf(info.szPassword, sizeof(info.szPassword), "secret");
    info.usPort = 2222;
    ASSERT_EQ(KEP_LogSetSftp(&info), 0);
    FW_LOG_SFTP_INFO got;
    ASSERT_EQ(KEP_LogGetSftp(&got), 0);
    EXPECT_STREQ(got.szRemoteAddr, "10.0.0.1");
    EXPECT_EQ(+got.usPort, 2222);
    EXPECT_STREQ(got.szPassword, "");
}

TEST(OMAdapterTest, AlwaysGivesALoggerAndTakesTheRegisteredOne) {
    Logger* builtIn = OMAdapter::getInstance()->getLogger();
    ASSERT_NE(builtIn, nullptr);
    KEPLogger mine;
    OMAdapter::getInstance().registerLogger(&mine);
    EXPECT_EQ(OMAdapter::getInstance()->getLogger(), &mine);
    OMAdapter::getInstance().registerLogger(nullptr);
    EXPECT_EQ(OMAdapter::getInstance()->getLogger(), builtIn);
}

}  // namespace
