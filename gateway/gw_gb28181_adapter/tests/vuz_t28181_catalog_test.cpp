// Catalog answers and notices: completion over several messages, invalid
// items, GB2312 names cut at a character boundary, and the SIP path.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "SipTestPeer.h"
#include "kep_process_test_util.h"
#include "t28181_test_fixture.h"

namespace {

std::mutex g_mutex;
std::vector<std::string> g_completed;  // chDevId of each exception-type-21 message

void OnCommonMessage(ADAPTER_COMMON_MESSAGE& message) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (message.ExceptionType == 21) g_completed.push_back(message.chDevId);
}

size_t Completed() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_completed.size();
}

struct Item {
    std::string id;
    std::string name;
    std::string status;  // "-" for no Status element
};

std::string Catalog(const char* root, int sumNum, const std::vector<Item>& items, bool gb2312 = false) {
    std::string body = std::string("<?xml version=\"1.0\" encoding=\"") + (gb2312 ? "GB2312" : "UTF-8") + "\"?>\r\n<" +
                       root +
                       ">\r\n<CmdType>Catalog</CmdType>\r\n<SN>7</SN>\r\n<DeviceID>34020000001320000001</DeviceID>\r\n";
    if (sumNum >= 0) body += "<SumNum>" + std::to_string(sumNum) + "</SumNum>\r\n";
    body += "<DeviceList Num=\"" + std::to_string(items.size()) + "\">\r\n";
    for (const Item& i : items) {
        body += "<Item>\r\n<DeviceID>" + i.id + "</DeviceID>\r\n<Name>" + i.name + "</Name>\r\n";
        if (i.status != "-") body += "<Status>" + i.status + "</Status>\r\n";
        body += "</Item>\r\n";
    }
    body += "</DeviceList>\r\n</" + std::string(root) + ">\r\n";
    return body;
}

std::string Channel(int n) { return "3402000000131000000" + std::to_string(n); }

class CatalogTest : public T28181AdapterTest {
protected:
    void SetUp() override {
        T28181AdapterTest::SetUp();
        m_sdk->SetCommonMessageCallback(&OnCommonMessage);
        std::lock_guard<std::mutex> lock(g_mutex);
        g_completed.clear();
    }
};

}  // namespace

TEST_F(CatalogTest, AnswerSplitOverTwoMessagesCompletesOnce) {
    ASSERT_EQ(0, m_sdk->ParseSipCatalogAndSendXml(
                     Catalog("Response", 4, {{Channel(1), "a", "ON"}, {Channel(2), "b", "OFF"}}), m_dev, true));
    EXPECT_EQ(0u, Completed());
    EXPECT_EQ(2u, m_dev->GetMapCatalogNotifySize());
    ASSERT_EQ(0, m_sdk->ParseSipCatalogAndSendXml(
                     Catalog("Response", 4, {{Channel(3), "c", "ONLINE"}, {Channel(4), "d", "NODEV"}}), m_dev, true));
    ASSERT_EQ(1u, Completed());
    EXPECT_EQ("MAINDEV001", g_completed[0]);
    EXPECT_EQ(0u, m_dev->GetMapCatalogNotifySize());
    const auto search = m_dev->GetCatalogSearch();
    ASSERT_EQ(4u, search.size());
    EXPECT_EQ(catalog_dev_Status_Offline, search.at(Channel(2)));
    EXPECT_EQ(catalog_dev_Status_Nodev, search.at(Channel(4)));
    const auto channels = m_dev->GetChannelList();
    ASSERT_EQ(4u, channels.size());
    EXPECT_EQ(1u, channels[3].getCameraStatus()) << "NODEV is online in the channel list";
    EXPECT_EQ(4u, channels[1].getCameraStatus());
}

TEST_F(CatalogTest, InvalidItemsLowerTheCount) {
    struct Case {
        const char* name;
        Item bad;
    };
    const Case cases[] = {{"19-character id", {"3402000000131000009", "x", "ON"}},
                          {"no status", {Channel(9), "x", "-"}},
                          {"empty status", {Channel(9), "x", ""}}};
    for (const Case& c : cases) {
        const size_t before = Completed();
        ASSERT_EQ(0,
                  m_sdk->ParseSipCatalogAndSendXml(
                      Catalog("Response", 3, {{Channel(1), "a", "ON"}, c.bad, {Channel(2), "b", "ON"}}), m_dev, true))
            << c.name;
        EXPECT_EQ(before + 1, Completed()) << c.name << ": two valid items complete a SumNum of 3";
        EXPECT_EQ(0u, m_dev->GetCatalogParseInvalidNum()) << c.name;
    }
}

TEST_F(CatalogTest, StructuralFailuresReadNoItem) {
    EXPECT_EQ(1, m_sdk->ParseSipCatalogAndSendXml(Catalog("Response", -1, {{Channel(1), "a", "ON"}}), m_dev, true));
    EXPECT_EQ(1, m_sdk->ParseSipCatalogAndSendXml("<Response><SumNum>1</SumNum>", m_dev, true));
    EXPECT_EQ(1, m_sdk->ParseSipCatalogAndSendXml(Catalog("Response", 1, {}), m_dev, true));
    EXPECT_EQ(1, m_sdk->ParseSipCatalogAndSendXml(Catalog("Response", 1, {{Channel(1), "a", "ON"}}), nullptr, true));
    EXPECT_EQ(0u, m_dev->GetMapCatalogNotifySize());
    EXPECT_EQ(0u, Completed());
}

TEST_F(CatalogTest, NoticeThatCompletesAsksForTheFullCatalog) {
    ASSERT_EQ(0, m_sdk->ParseSipCatalogAndSendXml(Catalog("Notify", 1, {{Channel(1), "a", "OFF"}}), m_dev, false));
    EXPECT_EQ(0u, Completed()) << "a notice completes with a new query, not a report";
    EXPECT_EQ(0u, m_dev->GetMapCatalogNotifySize());
    EXPECT_TRUE(m_dev->GetChannelList().empty()) << "notices do not build the channel list";
}

TEST_F(CatalogTest, Gb2312NamesAreCutAtACharacterBoundary) {
    const std::string zhong = "\xD6\xD0";  // GB2312 for U+4E2D
    const std::string zhongUtf8 = "\xE4\xB8\xAD";
    std::string even, odd = "A";
    for (int i = 0; i < 20; ++i) {
        even += zhong;
        odd += zhong;
    }
    EXPECT_EQ(32u, CT28181SDK::CutGb2312(even, 32).size());
    EXPECT_EQ(31u, CT28181SDK::CutGb2312(odd, 32).size()) << "the 32nd byte would split a character";
    EXPECT_EQ("abc", CT28181SDK::CutGb2312("abc", 32));
    EXPECT_EQ("", CT28181SDK::CutGb2312("\xD6", 32)) << "a lone lead byte is dropped";

    ASSERT_EQ(0, m_sdk->ParseSipCatalogAndSendXml(
                     Catalog("Response", 2, {{Channel(1), even, "ON"}, {Channel(2), odd, "ON"}}, true), m_dev, true));
    const auto channels = m_dev->GetChannelList();
    ASSERT_EQ(2u, channels.size());
    std::string evenUtf8, oddUtf8 = "A";
    for (int i = 0; i < 16; ++i) evenUtf8 += zhongUtf8;
    for (int i = 0; i < 15; ++i) oddUtf8 += zhongUtf8;
    EXPECT_EQ(evenUtf8, channels[0].getCamerName());
    EXPECT_EQ(oddUtf8, channels[1].getCamerName());
}

TEST_F(CatalogTest, AnswersArriveOverSip) {
    kep::test::SipTestPeer peer;
    for (int part = 0; part < 2; ++part) {
        const std::string body = Catalog("Response", 2, {{Channel(part + 1), "n", "ON"}});
        const std::string msg =
            "MESSAGE sip:34020000002000000001@3402000000 SIP/2.0\r\n"
            "Via: SIP/2.0/UDP 127.0.0.1:" +
            std::to_string(peer.port()) + ";branch=z9hG4bKcat" + std::to_string(part) + "\r\nFrom: <sip:" + kDevice +
            "@3402000000>;tag=c\r\n"
            "To: <sip:34020000002000000001@3402000000>\r\nCall-ID: cat-" +
            std::to_string(part) + "\r\nCSeq: 1 MESSAGE\r\nContent-Type: Application/MANSCDP+xml\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body;
        peer.Send(msg, m_port);
        const std::string answer = peer.RecvAnswer();
        EXPECT_EQ(0u, answer.find("SIP/2.0 200")) << answer;
    }
    EXPECT_TRUE(kep::test::Eventually([] { return Completed() == 1; }, 5));
    EXPECT_TRUE(m_dev->GetCatalogGotStatus());
}
