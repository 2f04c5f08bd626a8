// The alarm-status store: items survive a reopen, removal, counting and
// copying, and files that are not stores.
#include "KepAlarmStore.h"
#include "kep_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

VESK::Alarm_Item Item(const std::string& id, const std::string& info) {
    VESK::Alarm_Item item;
    std::memset(&item, 0, sizeof(item));
    std::memcpy(item.AlarmType, id.data(), std::min(id.size(), sizeof(item.AlarmType) - 1));
    std::memcpy(item.AlarmInfo, info.data(), std::min(info.size(), sizeof(item.AlarmInfo) - 1));
    return item;
}

std::vector<std::pair<std::string, std::string>> All() {
    int count = 0;
    EXPECT_EQ(0, KEP_GetAllAlarmItem(nullptr, &count));
    std::vector<VESK::Alarm_Item> items(static_cast<size_t>(count) + 1);
    EXPECT_EQ(0, KEP_GetAllAlarmItem(items.data(), &count));
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < count; ++i) out.emplace_back(items[i].AlarmType, items[i].AlarmInfo);
    return out;
}

class AlarmStoreTest : public ::testing::Test {
protected:
    ~AlarmStoreTest() override { KEP_AlarmUninit(); }
    kep::test::TempDir m_dir{"kepalarm"};
    std::string m_path = m_dir.file("status.dat");
};

TEST_F(AlarmStoreTest, ItemsSurviveAReopenInOrderWithDuplicatesAndRemovalTakesOneCopy) {
    ASSERT_EQ(0, KEP_AlarmInit(m_path.c_str()));
    EXPECT_TRUE(All().empty());
    const VESK::Alarm_Item flow = Item("308521806", "Protocal=p,Msg Queue=q,FlowControlCode=[full]");
    const VESK::Alarm_Item config = Item("308521805", std::string(255, 'c'));
    ASSERT_EQ(0, KEP_AddAlarmItem(&flow));
    ASSERT_EQ(0, KEP_AddAlarmItem(&config));
    ASSERT_EQ(0, KEP_AddAlarmItem(&flow));

    KEP_AlarmUninit();
    EXPECT_EQ(1, KEP_AddAlarmItem(&flow));  // closed
    ASSERT_EQ(0, KEP_AlarmInit(m_path.c_str()));
    const auto reopened = All();
    ASSERT_EQ(3u, reopened.size());
    EXPECT_EQ("308521806", reopened[0].first);
    EXPECT_EQ(std::string(255, 'c'), reopened[1].second);

    ASSERT_EQ(0, KEP_DelAlarmItem(&flow));
    const VESK::Alarm_Item absent = Item("308521805", "other text");
    ASSERT_EQ(0, KEP_DelAlarmItem(&absent));  // not stored: nothing to do
    ASSERT_EQ(0, KEP_AlarmInit(m_path.c_str()));
    const auto after = All();
    ASSERT_EQ(2u, after.size());
    EXPECT_EQ("308521805", after[0].first);
    EXPECT_EQ("308521806", after[1].first);
}

TEST_F(AlarmStoreTest, CopiesNoMoreThanTheRoomGiven) {
    ASSERT_EQ(0, KEP_AlarmInit(m_path.c_str()));
    for (const char* id : {"1", "2", "3"}) {
        const VESK::Alarm_Item item = Item(id, "x");
        ASSERT_EQ(0, KEP_AddAlarmItem(&item));
    }
    VESK::Alarm_Item two[2];
    int count = 2;
    ASSERT_EQ(0, KEP_GetAllAlarmItem(two, &count));
    EXPECT_EQ(2, count);
    EXPECT_STREQ("2", two[1].AlarmType);
    count = -1;
    EXPECT_EQ(1, KEP_GetAllAlarmItem(two, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(1, KEP_GetAllAlarmItem(nullptr, nullptr));
}

TEST_F(AlarmStoreTest, RefusesItemsWhoseTextsRunPastTheirFields) {
    ASSERT_EQ(0, KEP_AlarmInit(m_path.c_str()));
    VESK::Alarm_Item item = Item("1", "x");
    std::memset(item.AlarmType, '9', sizeof(item.AlarmType));
    EXPECT_EQ(1, KEP_AddAlarmItem(&item));
    EXPECT_EQ(1, KEP_DelAlarmItem(&item));
    item = Item("1", "x");
    std::memset(item.AlarmInfo, 'i', sizeof(item.AlarmInfo));
    EXPECT_EQ(1, KEP_AddAlarmItem(&item));
    EXPECT_EQ(1, KEP_AddAlarmItem(nullptr));
    EXPECT_TRUE(All().empty());
}

TEST_F(AlarmStoreTest, AFileThatIsNotAStoreIsNeitherOpenedNorTouched) {
    ASSERT_EQ(0, KEP_AlarmInit(m_path.c_str()));
    const VESK::Alarm_Item item = Item("308521803", "FilePath=/a,FileName=b,ErrorCode=500");
    ASSERT_EQ(0, KEP_AddAlarmItem(&item));
    KEP_AlarmUninit();
    const std::string good = kep::test::readFile(m_path);

    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", std::string()},
        {"text", std::string("not an alarm store at all")},
        {"cut", good.substr(0, good.size() - 1)},
        {"longer", good + "x"},
        {"flipped",
         [&] {
             std::string s = good;
             s[20] ^= 0x01;
             return s;
         }()},
        {"magic",
         [&] {
             std::string s = good;
             s[0] = 'X';
             return s;
         }()},
    };
    for (const auto& c : cases) {
        kep::test::writeFile(m_path, c.second);
        EXPECT_EQ(1, KEP_AlarmInit(m_path.c_str())) << c.first;
        EXPECT_EQ(1, KEP_AddAlarmItem(&item)) << c.first;  // nothing is open
        EXPECT_EQ(c.second, kep::test::readFile(m_path)) << c.first;
    }
}

TEST_F(AlarmStoreTest, PathsThatCannotHoldAStoreFail) {
    EXPECT_EQ(1, KEP_AlarmInit(nullptr));
    EXPECT_EQ(1, KEP_AlarmInit(""));
    EXPECT_EQ(1, KEP_AlarmInit(m_dir.file("no/such/folder/status.dat").c_str()));
    EXPECT_EQ(1, KEP_AlarmInit(m_dir.path().c_str()));  // a folder
    int count = 5;
    EXPECT_EQ(1, KEP_GetAllAlarmItem(nullptr, &count));
    EXPECT_EQ(0, count);
}

}  // namespace
