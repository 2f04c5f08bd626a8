#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "AlarmMsgStorage.h"
#include "Cmd.h"
#include "DBExceptionAlarm.h"

namespace {

std::vector<int> g_codes;
bool g_accept = true;
bool record(int code, const char* user, const char* server) {
    EXPECT_STREQ(user, "kep");
    EXPECT_STREQ(server, "db1");
    g_codes.push_back(code);
    return g_accept;
}

int64_t g_now = 1000;
int64_t fakeClock() { return g_now; }

class DBAlarmTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_codes.clear();
        g_accept = true;
        g_now = 1000;
        for (int center : {0, 1}) {
            alarm.SetUser("kep", center);
            alarm.SetServer("db1", center);
        }
        alarm.SetClock(&fakeClock);
        alarm.SetExceptionCallBack(&record);
    }
    CDBExceptionAlarm alarm;
};

TEST_F(DBAlarmTest, ConnectionAlarmNeedsCheckTimesFailuresWithinAMinute) {
    struct Step {
        int64_t at;
        bool fail;  // false: a successful log-on
    };
    struct Case {
        const char* name;
        int checkTimes;
        std::vector<Step> steps;
        std::vector<int> codes;
    } cases[] = {
        {"three within 59 s, then a fourth", 3, {{0, true}, {30, true}, {59, true}, {60, true}}, {600}},
        {"first one left the window", 3, {{0, true}, {30, true}, {61, true}, {62, true}}, {600}},
        {"two of three in the window", 3, {{0, true}, {30, true}, {61, true}}, {}},
        {"resume after alarm, twice", 1, {{0, true}, {1, false}, {2, false}}, {600, 602}},
        {"first successful log-on clears", 1, {{0, false}}, {602}},
        {"resume empties the window", 2, {{0, true}, {1, false}, {2, true}}, {602}},
    };
    for (const Case& c : cases) {
        CDBExceptionAlarm a;
        a.SetUser("kep", 1);
        a.SetServer("db1", 1);
        a.SetClock(&fakeClock);
        a.SetExceptionCallBack(&record);
        a.SetAlarmCheckTimes(c.checkTimes, 1);
        g_codes.clear();
        for (const Step& s : c.steps) {
            g_now = 1000 + s.at;
            if (s.fail) {
                a.DBConnectFailAlarm(1);
            } else {
                a.DBConnectResumeAlarm(1);
            }
        }
        EXPECT_EQ(g_codes, c.codes) << c.name;
    }
}

TEST_F(DBAlarmTest, ExceptionAlarmFilterForceAndRetry) {
    alarm.DBExceptionFailAlarm(1, false, 0);
    EXPECT_TRUE(g_codes.empty());
    alarm.DBExceptionFailAlarm(1, true, 0);
    alarm.DBExceptionFailAlarm(10060, false, 0);
    EXPECT_EQ(g_codes, std::vector<int>({601}));
    alarm.DBExceptionResumeAlarm(0);
    alarm.DBExceptionResumeAlarm(0);
    EXPECT_EQ(g_codes, std::vector<int>({601, 603}));

    // A refused callback leaves the state: the next report tries again.
    g_codes.clear();
    g_accept = false;
    alarm.DBExceptionFailAlarm(5, false, 1);
    g_accept = true;
    alarm.DBExceptionFailAlarm(5, false, 1);
    alarm.DBExceptionFailAlarm(5, false, 1);
    EXPECT_EQ(g_codes, std::vector<int>({601, 601}));

    // Without a callback nothing is reported.
    CDBExceptionAlarm silent;
    silent.DBConnectFailAlarm(0);
    silent.DBExceptionFailAlarm(5, true, 0);
}

TEST(DBCallBackTest, NoticeIsHeldWhileTheStorageStores) {
    CAlarmMsgStorage& storage = CAlarmMsgStorage::GetInstance();
    storage.Init();
    std::list<BP::CCmd*> before;
    storage.GetAlarmMsg(before);
    for (BP::CCmd* c : before) delete c;

    std::string server(300, 's');
    EXPECT_FALSE(DBCallBack(600, nullptr, server.c_str()));
    ASSERT_TRUE(DBCallBack(600, "user-with-a-name-longer-than-thirty-one-chars", server.c_str()));
    std::list<BP::CCmd*> held;
    storage.GetAlarmMsg(held);
    ASSERT_EQ(held.size(), 1u);
    BP::CCmd* cmd = held.front();
    EXPECT_EQ(cmd->GetReqID(), 0x8004u);
    EXPECT_EQ(cmd->GetCmdType(), BP::CMD_RECEIVE);
    ASSERT_NE(cmd->GetMsgBlock(), nullptr);
    ASSERT_EQ(cmd->GetMsgBlock()->length(), sizeof(DBAlarmInfo));
    DBAlarmInfo info;
    memcpy(&info, cmd->GetMsgBlock()->rd_ptr(), sizeof(info));
    EXPECT_EQ(info.uiErrorCode, 600u);
    EXPECT_EQ(std::string(info.szUser), std::string("user-with-a-name-longer-than-thirty-one-chars").substr(0, 31));
    EXPECT_EQ(std::string(info.szServer), server.substr(0, 255));
    delete cmd;
}

}  // namespace
