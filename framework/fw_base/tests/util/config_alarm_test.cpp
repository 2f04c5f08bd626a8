#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "AlarmMsgStorage.h"
#include "BPMemStat.h"
#include "CapabilityMgr.h"
#include "Cmd.h"
#include "ConfigAlarm.h"
#include "Thread.h"
#include "ThreadMgr.h"

namespace {

struct RecordedAlarm {
    int code;
    std::string file;
    std::string item;
    std::string invalidValue;
    std::string defaultValue;
};

std::vector<RecordedAlarm> g_recorded;

void RecordAlarm(int code, const char* file, const char* item, const char* invalidValue, const char* defaultValue) {
    g_recorded.push_back({code, file, item, invalidValue, defaultValue});
}

// A loader that meets every kind of fault.
class TestLoader : public CConfigAlarmer {
public:
    void LoadWithFaults() {
        SetConfigFile("/home/kep/config/db.xml");
        LoadFailAlarm();
        IntoFailAlarm("database");
        FindFailAlarm("database/poolsize", "10");
        InvalidValueAlarm("database/type", "mysql", "pgsql");
    }
    const CConfigAlarm& Alarm() const { return m_oConfigAlarm; }
};

// A service thread that is never started: commands queued on it stay there.
class IdleThread : public BP::CThread {
public:
    BP::CCmd* TakeCmd() { return GetQueueCmd(); }
};

ConfigAlarmInfo BodyOf(BP::CCmd* cmd) {
    ConfigAlarmInfo info;
    std::memset(&info, 0x7f, sizeof(info));
    ACE_Message_Block* block = cmd->GetMsgBlock();
    EXPECT_NE(nullptr, block);
    if (block != nullptr) {
        EXPECT_EQ(sizeof(ConfigAlarmInfo), block->length());
        std::memcpy(&info, block->rd_ptr(), sizeof(info));
    }
    return info;
}

class ConfigAlarmTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_recorded.clear();
        CAlarmMsgStorage::GetInstance().Release();
        CAlarmMsgStorage::GetInstance().Init();
        m_baseline = BP_MemGet(BP_MEM_ID_MAX);
    }
    void TearDown() override {
        CAlarmMsgStorage::GetInstance().Release();
        EXPECT_EQ(m_baseline, BP_MemGet(BP_MEM_ID_MAX));
    }

    int m_baseline = 0;
};

TEST_F(ConfigAlarmTest, AlarmNeedsEveryTextAndACallback) {
    CConfigAlarm alarm;
    alarm.SetConfigCallBack(&RecordAlarm);
    const char* texts[4] = {"/cfg/log.xml", "Log/LogBasePath", "NA", "../log/"};
    for (int missing = 0; missing < 4; ++missing) {
        const char* args[4] = {texts[0], texts[1], texts[2], texts[3]};
        args[missing] = nullptr;
        alarm.Alarm(701, args[0], args[1], args[2], args[3]);
    }
    EXPECT_TRUE(g_recorded.empty());

    alarm.Alarm(701, texts[0], texts[1], texts[2], texts[3]);
    ASSERT_EQ(1u, g_recorded.size());
    EXPECT_EQ(701, g_recorded[0].code);
    EXPECT_EQ("/cfg/log.xml", g_recorded[0].file);
    EXPECT_EQ("Log/LogBasePath", g_recorded[0].item);
    EXPECT_EQ("NA", g_recorded[0].invalidValue);
    EXPECT_EQ("../log/", g_recorded[0].defaultValue);

    alarm.SetConfigCallBack(nullptr);
    alarm.Alarm(700, "f", "", "", "");
    EXPECT_EQ(1u, g_recorded.size());
}

TEST_F(ConfigAlarmTest, LoaderHooksReportNothing) {
    TestLoader loader;
    loader.SetConfigCallBack(&RecordAlarm);
    loader.LoadWithFaults();
    EXPECT_EQ("/home/kep/config/db.xml", loader.GetConfigFile());
    EXPECT_TRUE(g_recorded.empty());
    std::list<BP::CCmd*> held;
    CAlarmMsgStorage::GetInstance().GetAlarmMsg(held);
    EXPECT_TRUE(held.empty());

    // The alarm object of the loader reaches the callback.
    loader.Alarm().Alarm(700, "db.xml", "", "", "");
    EXPECT_EQ(1u, g_recorded.size());
}

TEST_F(ConfigAlarmTest, NoticesRaisedWhileStoringAreHandedOverInOrder) {
    const std::string longItem(200, 'i');
    ConfigCallBack(700, "/home/kep/scu/config/log.xml", "", "", "");
    ConfigCallBack(701, "C:\\kep\\config\\log.xml", longItem.c_str(), "NA", "../log/");
    ConfigCallBack(701, "log.xml", "Log/RunLog/LogLevel", "9", "6");
    ConfigCallBack(701, nullptr, "x", "y", "z");          // incomplete: nothing raised
    EXPECT_EQ(m_baseline + 6, BP_MemGet(BP_MEM_ID_MAX));  // three commands, three blocks

    CAlarmMsgStorage::GetInstance().StopStoreAlarmMsg();
    std::list<BP::CCmd*> held;
    CAlarmMsgStorage::GetInstance().GetAlarmMsg(held);
    ASSERT_EQ(3u, held.size());

    const struct {
        unsigned code;
        const char* path;
        const char* file;
        std::string item;
        const char* invalidValue;
        const char* defaultValue;
    } expected[] = {
        {700, "/home/kep/scu/config/", "log.xml", "", "", ""},
        {701, "C:\\kep\\config\\", "log.xml", longItem.substr(0, 127), "NA", "../log/"},
        {701, "", "log.xml", "Log/RunLog/LogLevel", "9", "6"},
    };
    size_t i = 0;
    for (BP::CCmd* cmd : held) {
        EXPECT_EQ(BP::CMD_RECEIVE, cmd->GetCmdType());
        EXPECT_EQ(0x8005u, cmd->GetReqID());
        const ConfigAlarmInfo info = BodyOf(cmd);
        EXPECT_EQ(expected[i].code, info.uiErrorCode) << i;
        EXPECT_STREQ(expected[i].path, info.szPath) << i;
        EXPECT_STREQ(expected[i].file, info.szFile) << i;
        EXPECT_EQ(expected[i].item, info.szItem) << i;
        EXPECT_STREQ(expected[i].invalidValue, info.szInvalidValue) << i;
        EXPECT_STREQ(expected[i].defaultValue, info.szDefaultValue) << i;
        ++i;
        delete cmd;
    }
    held.clear();

    // Storing has ended: the next notice goes through the dispatcher to the
    // thread registered for 0x8005, not to the storage.
    IdleThread mainThread;
    const unsigned long threadId = static_cast<unsigned long>(mainThread.GetThreadID());
    ASSERT_EQ(0, BP::CThreadMgr::instance().AddThread(&mainThread));
    ASSERT_EQ(0, BP::CCapabilityMgr::instance().RegCapability(0x8005, 77, threadId, 0));
    ConfigCallBack(701, "/cfg/log.xml", "Log/LogBasePath", "NA", "../log/");
    CAlarmMsgStorage::GetInstance().GetAlarmMsg(held);
    EXPECT_TRUE(held.empty());
    BP::CCmd* delivered = mainThread.TakeCmd();
    ASSERT_NE(nullptr, delivered);
    EXPECT_EQ(0x8005u, delivered->GetReqID());
    EXPECT_EQ(77u, delivered->GetServiceID());
    const ConfigAlarmInfo info = BodyOf(delivered);
    EXPECT_STREQ("/cfg/", info.szPath);
    EXPECT_STREQ("Log/LogBasePath", info.szItem);
    delete delivered;
    EXPECT_EQ(nullptr, mainThread.TakeCmd());

    BP::CCapabilityMgr::instance().close();
    BP::CThreadMgr::instance().DelThread(threadId);
}

TEST_F(ConfigAlarmTest, FieldsAreCutToTheirWidth) {
    const std::string folder = "/" + std::string(300, 'd') + "/";
    const std::string file = folder + std::string(40, 'f') + ".xml";
    const std::string value(100, 'v');
    ConfigCallBack(701, file.c_str(), "item", value.c_str(), value.c_str());
    std::list<BP::CCmd*> held;
    CAlarmMsgStorage::GetInstance().GetAlarmMsg(held);
    ASSERT_EQ(1u, held.size());
    const ConfigAlarmInfo info = BodyOf(held.front());
    EXPECT_EQ(folder.substr(0, 255), info.szPath);
    EXPECT_EQ(std::string(31, 'f'), info.szFile);
    EXPECT_EQ(value.substr(0, 63), info.szInvalidValue);
    EXPECT_EQ(value.substr(0, 63), info.szDefaultValue);
    delete held.front();
}

TEST_F(ConfigAlarmTest, StorageLifecycle) {
    CAlarmMsgStorage& storage = CAlarmMsgStorage::GetInstance();
    BP::CCmd* none = nullptr;
    EXPECT_TRUE(storage.TryStoreAlarmMsg(none));  // accepted, nothing kept

    BP::CCmd* first = new BP::CCmd();
    first->SetReqID(0x8001);
    BP::CCmd* second = new BP::CCmd();
    second->CopyMsgBlockData("abc", 3);
    EXPECT_TRUE(storage.TryStoreAlarmMsg(first));
    EXPECT_EQ(nullptr, first);
    EXPECT_TRUE(storage.TryStoreAlarmMsg(second));
    EXPECT_EQ(nullptr, second);

    // Release discards what is held and stops storing.
    storage.Release();
    EXPECT_EQ(m_baseline, BP_MemGet(BP_MEM_ID_MAX));
    BP::CCmd* late = new BP::CCmd();
    BP::CCmd* kept = late;
    EXPECT_FALSE(storage.TryStoreAlarmMsg(late));
    EXPECT_EQ(kept, late);
    std::list<BP::CCmd*> held;
    storage.GetAlarmMsg(held);
    EXPECT_TRUE(held.empty());

    // Init starts storing again; CleanAlarmMsg empties without stopping.
    storage.Init();
    EXPECT_TRUE(storage.TryStoreAlarmMsg(late));
    storage.CleanAlarmMsg();
    storage.GetAlarmMsg(held);
    EXPECT_TRUE(held.empty());
    EXPECT_TRUE(storage.IsStoring());
}

}  // namespace
