// Alarm and mobile-position notices and query answers from a device played
// over raw UDP: MANSCDP answers and reset commands sent back, alarm reports
// through the mapping, positions and preset answers through the callbacks.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kep_test_util.h"
#include "BPOSTime.h"
#include "SipTestPeer.h"
#include "VuzAlarmRecords.h"
#include "kep_process_test_util.h"
#include "t28181_test_fixture.h"

namespace {

std::mutex g_mutex;
std::vector<KEP_ALARM_REPORT> g_reports;
std::vector<_VUZ_PU_MOBILE_POS_INFO_STRU> g_positions;
std::vector<std::pair<int, std::string>> g_sipMessages;  // type, id

void OnAlarm(KEP_ALARM_REPORT& report) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_reports.push_back(report);
}

void OnSipMessage(const char* id, SIP_MESSGE_TYPE type, const void* data) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (type == SIP_MSG_MOBILE_POSITION_NOTIFY) {
        g_positions.push_back(*static_cast<const _VUZ_PU_MOBILE_POS_INFO_STRU*>(data));
    }
    g_sipMessages.emplace_back(static_cast<int>(type), id);
}

template <class T>
size_t Count(const std::vector<T>& v) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return v.size();
}

const char kAlarmMap[] =
    "<AlarmInfoList>"
    "<AlarmInfo><AlarmCode>5_6</AlarmCode><AlarmType>ALARM_INTRUSION</AlarmType><AlarmDetailEn>x</AlarmDetailEn>"
    "<ExtParam>e</ExtParam><AlarmSubDevType>01</AlarmSubDevType><ACTION><ACTIVE>ON</ACTIVE><INACTIVE>OFF</INACTIVE>"
    "</ACTION></AlarmInfo>"
    "<AlarmInfo><AlarmCode>2</AlarmCode><AlarmType>ALARM_TYPE_DI</AlarmType><AlarmDetailEn>x</AlarmDetailEn>"
    "<ExtParam>e</ExtParam><AlarmSubDevType>01</AlarmSubDevType><ACTION><ACTIVE>ON</ACTIVE><INACTIVE>OFF</INACTIVE>"
    "</ACTION></AlarmInfo>"
    "</AlarmInfoList>";
const char kAlarmDesc[] =
    "<AlarmInfoList>"
    "<AlarmInfo><AlarmType>ALARM_INTRUSION</AlarmType><AlarmDetailEn>intrusion</AlarmDetailEn>"
    "<AlarmMode>Business</AlarmMode></AlarmInfo>"
    "<AlarmInfo><AlarmType>ALARM_TYPE_DI</AlarmType><AlarmDetailEn>digital input</AlarmDetailEn></AlarmInfo>"
    "</AlarmInfoList>";

class NoticeTest : public T28181AdapterTest {
protected:
    void PrepareConfig() override {
        kep::test::writeFile(ConfigDir() + "/alarm/vantor_t28181_alarm_config.xml", kAlarmMap);
        kep::test::writeFile(ConfigDir() + "/alarm/desc.xml", kAlarmDesc);
        ASSERT_EQ(0, CVuzConfigMgr::Instance()->LoadAlarmDescriptionConfig((ConfigDir() + "/alarm/desc.xml").c_str()));
    }
    void SetUp() override {
        T28181AdapterTest::SetUp();
        m_sdk->SetAlarmMessageCallback(&OnAlarm);
        m_sdk->SetSipMessageCallback(&OnSipMessage);
        m_dev->SetPort(m_peer.port());
        m_dev->SetLoginStatus(true);
        m_dev->SetAlarmGuard(true);
        std::lock_guard<std::mutex> lock(g_mutex);
        g_reports.clear();
        g_positions.clear();
        g_sipMessages.clear();
    }
    void TearDown() override {
        CVuzConfigMgr::Instance()->ClearAlarmInfoDesccription();
        T28181AdapterTest::TearDown();
    }
    // Sends a MESSAGE with the body from the device; every datagram that
    // comes back within a second.
    std::vector<std::string> Send(const std::string& body, const char* method = "MESSAGE") {
        const std::string n = std::to_string(++m_seq);
        m_peer.Send(std::string(method) +
                        " sip:34020000002000000001@3402000000 SIP/2.0\r\n"
                        "Via: SIP/2.0/UDP 127.0.0.1:" +
                        std::to_string(m_peer.port()) + ";branch=z9hG4bKn" + n + "\r\nFrom: <sip:" + kDevice +
                        "@3402000000>;tag=n\r\nTo: <sip:34020000002000000001@3402000000>\r\n"
                        "Call-ID: notice-" +
                        n + "\r\nCSeq: " + n + " " + method +
                        "\r\nContent-Type: Application/MANSCDP+xml\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\n\r\n" + body,
                    m_port);
        std::vector<std::string> got;
        for (std::string d = m_peer.Recv(1000); !d.empty(); d = m_peer.Recv(300)) got.push_back(d);
        return got;
    }
    static bool Has(const std::vector<std::string>& got, const std::string& text) {
        for (const std::string& d : got) {
            if (d.find(text) != std::string::npos) return true;
        }
        return false;
    }
    kep::test::SipTestPeer m_peer;
    int m_seq = 0;
};

std::string Alarm(const std::string& deviceId, const std::string& method, const std::string& type,
                  const std::string& event) {
    std::string body = "<?xml version=\"1.0\"?>\r\n<Notify>\r\n<CmdType>Alarm</CmdType>\r\n<SN>77</SN>\r\n<DeviceID>" +
                       deviceId + "</DeviceID>\r\n<AlarmPriority>1</AlarmPriority>\r\n";
    if (!method.empty()) body += "<AlarmMethod>" + method + "</AlarmMethod>\r\n";
    body += "<AlarmTime>2026-12-17T10:20:30</AlarmTime>\r\n";
    if (!type.empty()) {
        body += "<Info>\r\n<AlarmType>" + type + "</AlarmType>\r\n<AlarmTypeParam><EventType>" + event +
                "</EventType></AlarmTypeParam>\r\n</Info>\r\n";
    }
    return body + "</Notify>\r\n";
}

}  // namespace

TEST_F(NoticeTest, IntrusionAlarmIsAnsweredResetAndReported) {
    const std::vector<std::string> got = Send(Alarm("34020000001320000001", "5", "6", "2"));
    EXPECT_TRUE(Has(got, "SIP/2.0 200 OK")) << "the notice's transaction is answered";
    EXPECT_TRUE(Has(got, "<Result>OK</Result>"));
    EXPECT_TRUE(Has(got, "<DeviceID>34020000001320000001</DeviceID>")) << "answer and reset carry the id as sent";
    EXPECT_TRUE(Has(got, "<AlarmCmd>ResetAlarm</AlarmCmd>"));
    ASSERT_TRUE(kep::test::Eventually([] { return Count(g_reports) == 1; }, 5));
    const KEP_ALARM_REPORT r = g_reports[0];
    EXPECT_STREQ("34020000001310000001", r.cAlarmInCode) << "a camera's id becomes its first video channel's";
    EXPECT_STREQ("77", r.cAlarmID);
    EXPECT_STREQ("20261217102030", r.cOccurTime);
    EXPECT_EQ(1, kep::test::Val(r.bAction));
    EXPECT_NE(nullptr, std::strstr(r.cAlarmDesc, "(Leave)")) << r.cAlarmDesc;
}

TEST_F(NoticeTest, RefusedAndUnreportedAlarms) {
    std::vector<std::string> got = Send(Alarm("34020000001320000001", "", "", ""));
    EXPECT_TRUE(Has(got, "<Result>ERROR</Result>")) << "no AlarmMethod";
    got = Send(Alarm("3402000000132000000", "2", "", ""));
    EXPECT_TRUE(Has(got, "<Result>ERROR</Result>")) << "a 19-character id";

    m_dev->SetAlarmGuard(false);
    got = Send(Alarm("34020000001340000001", "2", "", ""));
    EXPECT_TRUE(Has(got, "<Result>OK</Result>")) << "a disarmed device is still answered";
    m_dev->SetAlarmGuard(true);
    got = Send(Alarm("34020000001340000001", "9", "", ""));
    EXPECT_TRUE(Has(got, "<Result>OK</Result>")) << "an unmapped type is answered but not reported";
    got = Send(Alarm("34020000001340000001", "2", "", ""));
    ASSERT_TRUE(kep::test::Eventually([] { return Count(g_reports) == 1; }, 5)) << "only the last one is reported";
    EXPECT_STREQ("34020000001340000001", g_reports[0].cAlarmInCode);
}

TEST_F(NoticeTest, MobilePositionReachesTheService) {
    const std::string head =
        "<?xml version=\"1.0\"?>\r\n<Notify>\r\n<CmdType>MobilePosition</CmdType>\r\n<SN>5</SN>"
        "\r\n<DeviceID>34020000001320000001</DeviceID>\r\n<Time>2026-12-17T10:20:30</Time>\r\n"
        "<Longitude>116.5</Longitude>\r\n";
    Send(head + "<Speed>3.5</Speed>\r\n</Notify>\r\n", "NOTIFY");
    Send(head + "<Latitude>39.25</Latitude>\r\n</Notify>\r\n");
    ASSERT_TRUE(kep::test::Eventually([] { return Count(g_positions) == 1; }, 5)) << "one without Latitude is dropped";
    const _VUZ_PU_MOBILE_POS_INFO_STRU p = g_positions[0];
    EXPECT_STREQ("MAINDEV001", p.DeviceID);
    EXPECT_EQ(5u, kep::test::Val(p.SN));
    EXPECT_STREQ("2026-12-17T10:20:30", p.NotifyTime);
    EXPECT_DOUBLE_EQ(116.5, kep::test::Val(p.Longitude));
    EXPECT_DOUBLE_EQ(39.25, kep::test::Val(p.Latitude));
    EXPECT_DOUBLE_EQ(0.0, kep::test::Val(p.Speed));
}

TEST_F(NoticeTest, PresetAnswerIsAcknowledgedAndPassedOn) {
    std::vector<std::string> got = Send(
        "<?xml version=\"1.0\"?>\r\n<Response>\r\n<CmdType>PresetQuery</CmdType>\r\n<SN>3</SN>\r\n"
        "<DeviceID>34020000001310000001</DeviceID>\r\n<PresetList Num=\"0\"></PresetList>\r\n</Response>\r\n");
    EXPECT_TRUE(Has(got, "SIP/2.0 200 OK"));
    got = Send(
        "<?xml version=\"1.0\"?>\r\n<Notify>\r\n<CmdType>PresetQuery</CmdType>\r\n<DeviceID>x</DeviceID>\r\n"
        "</Notify>\r\n");
    EXPECT_TRUE(Has(got, "SIP/2.0 200 OK")) << "acknowledged, then dropped";
    ASSERT_TRUE(kep::test::Eventually([] { return Count(g_sipMessages) == 1; }, 5));
    EXPECT_EQ(SIP_MSG_PRESET_QUERY, g_sipMessages[0].first);
    EXPECT_EQ("34020000001310000001", g_sipMessages[0].second);
}

namespace {

std::mutex g_holdMutex;
std::condition_variable g_holdCv;
bool g_hold = false;
std::vector<std::pair<std::string, std::string>> g_mediaStatus;

// Holds the SIP worker until the test lets it go.
void OnMediaStatus(std::string serviceId, std::string deviceId) {
    std::unique_lock<std::mutex> lock(g_holdMutex);
    g_mediaStatus.emplace_back(serviceId, deviceId);
    g_holdCv.wait(lock, [] { return !g_hold; });
}

class QueueBoundTest : public NoticeTest {
protected:
    void PrepareConfig() override {
        NoticeTest::PrepareConfig();
        CVuzConfigMgr::Instance()->SetConfValue("SIP_QUEUE_SIZE", "1");
    }
    void TearDown() override {
        Release();
        NoticeTest::TearDown();
    }
    void Release() {
        std::lock_guard<std::mutex> lock(g_holdMutex);
        g_hold = false;
        g_holdCv.notify_all();
    }
};

}  // namespace

TEST_F(QueueBoundTest, FullQueueRefusesWithServiceUnavailable) {
    {
        std::lock_guard<std::mutex> lock(g_holdMutex);
        g_hold = true;
        g_mediaStatus.clear();
    }
    m_sdk->SetMedisStatusMessageCallback(&OnMediaStatus);
    const std::string media =
        "<?xml version=\"1.0\"?>\r\n<Notify>\r\n<CmdType>MediaStatus</CmdType>\r\n<SN>1</SN>\r\n"
        "<DeviceID>34020000001310000001</DeviceID>\r\n<NotifyType>121</NotifyType>\r\n</Notify>\r\n";
    Send(media);  // now the worker waits in the callback
    ASSERT_TRUE(kep::test::Eventually(
        [] {
            std::lock_guard<std::mutex> lock(g_holdMutex);
            return g_mediaStatus.size() == 1;
        },
        5));
    const std::string keepalive =
        "<?xml version=\"1.0\"?>\r\n<Notify>\r\n<CmdType>Keepalive</CmdType>\r\n<SN>2</SN>\r\n"
        "<DeviceID>34020000001320000001</DeviceID>\r\n</Notify>\r\n";
    std::vector<std::string> got = Send(keepalive);  // queued (the bound is one message)
    EXPECT_FALSE(Has(got, "SIP/2.0 503"));
    got = Send(keepalive);
    EXPECT_TRUE(Has(got, "SIP/2.0 503")) << "over the bound";
    Release();
    EXPECT_TRUE(kep::test::Eventually([&] { return BP::OSTime::Time() - m_dev->GetKeepaliveTime() < 10; }, 5))
        << "the queued keep-alive is handled once the worker is free";
    EXPECT_EQ("notice-1", g_mediaStatus[0].first) << "the service ID is the Call-ID before any @";
    EXPECT_EQ("34020000001310000001", g_mediaStatus[0].second);
}
