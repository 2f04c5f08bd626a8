#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "KepLogLine.h"
#include "kep_test_util.h"

namespace {

class LogLineTest : public ::testing::Test {
protected:
    void start(int runLevel, bool debug) {
        FW_LOG_CONF conf;
        memset(&conf, 0, sizeof(conf));
        snprintf(conf.Path, sizeof(conf.Path), "%s", dir.path().c_str());
        snprintf(conf.ModuleType, sizeof(conf.ModuleType), "UT");
        for (auto& info : conf.LogInfo) {
            info.Size = 1 << 20;
            info.Number = 1;
            info.Level = 6;
        }
        conf.LogInfo[TYPE_RUN].Level = runLevel;
        conf.LogInfo[TYPE_DBG].Level = debug ? 7 : 0;
        conf.BackupToDebugLog = debug;
        ASSERT_EQ(KEP_LogInit(&conf, nullptr), 0);
    }
    void TearDown() override { KEP_LogClean(); }

    std::vector<std::string> lines(const char* name) {
        std::vector<std::string> out;
        std::ifstream in(dir.file(name));
        std::string l;
        while (std::getline(in, l)) out.push_back(l);
        return out;
    }
    // The detail: what follows the function field.
    static std::string detail(const std::string& line) { return line.substr(line.rfind('|') + 1); }

    kep::test::TempDir dir{"logline"};
};

TEST_F(LogLineTest, ErrorsCarryTheirCodeOtherLevelsTheTextAlone) {
    start(6, false);
    KEP_LOGLINE_ERROR(979199001, "Open file", "open %s fail", "a.xml");
    KEP_LOGLINE_ERROR(42, "Bind", "%s", "100% done");
    KEP_LOGLINE_NULLPTR("Point p is null.");
    KEP_LOGLINE_WARN("Retry", "retry %d", 3);
    KEP_LOGLINE_INFO("Start", "%s", "ready");
    auto l = lines("UT_Run.log");
    ASSERT_EQ(l.size(), 5u);
    const struct {
        const char* level;
        const char* title;
        const char* detail;
    } want[] = {{"|ERR|", "|Open file|", "[979199001] open a.xml fail"},
                {"|ERR|", "|Bind|", "[42] 100% done"},
                {"|ERR|", "|Point p is null.|", "[1] Make sure there is something wrong"},
                {"|WARNING|", "|Retry|", "retry 3"},
                {"|INFO|", "|Start|", "ready"}};
    for (size_t i = 0; i < l.size(); ++i) {
        EXPECT_NE(l[i].find(want[i].level), std::string::npos) << l[i];
        EXPECT_NE(l[i].find(want[i].title), std::string::npos) << l[i];
        EXPECT_NE(l[i].find("log_line_test.cpp:"), std::string::npos) << l[i];
        EXPECT_NE(l[i].find("|TestBody|"), std::string::npos) << l[i];
        EXPECT_EQ(detail(l[i]), want[i].detail);
    }
}

TEST_F(LogLineTest, LongDetailsAreCutAndLevelsAboveTheRunLevelAreDropped) {
    start(4, false);
    const std::string big(3000, 'x');
    KEP_LOGLINE_WARN("Long", "%s", big.c_str());
    KEP_LOGLINE_ERROR(7, "Long", "%s", big.c_str());
    KEP_LOGLINE_INFO("Dropped", "%s", "info");
    auto l = lines("UT_Run.log");
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(detail(l[0]), std::string(KEP_LOGLINE_DETAIL_SIZE - 1, 'x'));
    EXPECT_EQ(detail(l[1]), "[7] " + std::string(KEP_LOGLINE_DETAIL_SIZE - 5, 'x'));
}

TEST_F(LogLineTest, DebugArgumentsAreOnlyEvaluatedWhileTheDebugLogIsOn) {
    int calls = 0;
    auto count = [&calls]() { return ++calls; };
    start(6, false);
    EXPECT_FALSE(KEP_LogDebugEnabled());
    KEP_LOGLINE_DEBUG("call %d", count());
    EXPECT_EQ(calls, 0);

    KEP_LogClean();
    start(6, true);
    EXPECT_TRUE(KEP_LogDebugEnabled());
    KEP_LOGLINE_DEBUG("call %d", count());
    EXPECT_EQ(calls, 1);
    auto l = lines("UT_Debug.log");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(detail(l[0]), "call 1");
}

}  // namespace
