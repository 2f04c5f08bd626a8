// The event service against real clients: notifications POSTed with curl from
// 127.0.0.x addresses reach the alarm sink from known devices only, within the
// acceptance rate, with bodies and headers inside their limits; a client that
// sends slowly neither blocks the others nor stays past its time-out.
#include <ace/Message_Block.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "kep_process_test_util.h"
#include "vuz_onvif_event_service.h"

namespace {

class Timers : public IQfcTimerSource {
public:
    long RegistTimer(ACE_Event_Handler*, const void*, const ACE_Time_Value&, const ACE_Time_Value&) override {
        return ++m_id;
    }
    int UnRegistTimer(long, int) override { return 0; }

private:
    std::atomic<long> m_id{0};
};

class QfcAlarms : public IQfcAlarmSink {
public:
    void OnFluxControlWarn(std::string&, std::string&, std::string&) override {}
    void OnFluxControlResume(std::string&, std::string&, std::string&) override {}
};

struct Got {
    std::string ip, action, token, code;
};

class Sink : public IOnvifAlarmSink {
public:
    void DealAlarmMsgAndSend2SCU(ACE_Message_Block*& block) override {
        const char* b = block->rd_ptr();
        Got g{std::string(b, strnlen(b, 16)), std::string(b + 36, strnlen(b + 36, 32)),
              std::string(b + 68, strnlen(b + 68, 32)), std::string(b + 104)};
        block->release();
        block = nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_got.push_back(g);
    }
    std::vector<Got> Alarms() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_got;
    }
    bool HasToken(const std::string& token) {
        for (const Got& g : Alarms()) {
            if (g.token == token) return true;
        }
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<Got> m_got;
};

class Sources : public IOnvifEventSources {
public:
    bool IsKnownDevice(uint32_t ip) override { return known.count(ip) != 0; }
    std::set<uint32_t> known{0x7F000002u, 0x7F000003u};  // 127.0.0.2, 127.0.0.3
};

std::string Notify(const std::string& token) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/"
           "soap-envelope\"><env:Body><wsnt:Notify><wsnt:NotificationMessage><wsnt:Topic Dialect=\"http://"
           "www.onvif.org/ver10/tev/topicExpression/ConcreteSet\">tns1:RuleEngine/CellMotionDetector/Motion"
           "</wsnt:Topic><wsnt:Message><tt:Message UtcTime=\"2026-12-18T03:00:00Z\"><tt:Source><tt:SimpleItem "
           "Name=\"VideoSourceConfigurationToken\" Value=\"" +
           token +
           "\"/></tt:Source><tt:Data><tt:SimpleItem Name=\"IsMotion\" Value=\"true\"/></tt:Data></tt:Message>"
           "</wsnt:Message></wsnt:NotificationMessage></wsnt:Notify></env:Body></env:Envelope>";
}

class EventServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        CQueueFlowControl::SetTimerSource(&m_timers);
        CQueueFlowControl::SetAlarmSink(&m_qfcAlarms);
    }
    void TearDown() override {
        m_service.CloseService();
        CQueueFlowControl::SetTimerSource(nullptr);
        CQueueFlowControl::SetAlarmSink(nullptr);
    }
    void Open(OnvifEventSettings s) {
        s.port = 0;
        ASSERT_EQ(0, m_service.OpenService("127.0.0.1", s, &m_sink, &m_sources));
        ASSERT_NE(0, m_service.GetListenPort());
    }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(m_service.GetListenPort()) + "/onvif_notify_server/";
    }
    // One POST with curl from `from`; extra arguments go before the URL.
    void Post(const std::string& from, const std::string& body, const std::vector<std::string>& extra = {}) {
        const std::string file = m_dir.file("body-" + std::to_string(++m_posts) + ".xml");
        kep::test::writeFile(file, body);
        std::vector<std::string> argv = {"curl",          "-s",      "-m", "5",
                                         "--interface",   from,      "-H", "Content-Type: application/soap+xml",
                                         "--data-binary", "@" + file};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back(Url());
        kep::test::runCommand(argv);  // no answer comes: curl reports an empty reply
    }

    Timers m_timers;
    QfcAlarms m_qfcAlarms;
    Sink m_sink;
    Sources m_sources;
    COnvifEventHandleService m_service;
    kep::test::TempDir m_dir{"onvifevt"};
    int m_posts = 0;
};

TEST_F(EventServiceTest, AcceptedAndRefusedSources) {
    Open(OnvifEventSettings{});
    Post("127.0.0.4", Notify("from-unknown"));  // first: it would be parsed first
    Post("127.0.0.2", Notify("from-two"));
    Post("127.0.0.3", Notify("from-three"));
    ASSERT_TRUE(kep::test::Eventually([&] { return m_sink.Alarms().size() >= 2; }, 10));
    const std::vector<Got> got = m_sink.Alarms();
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("127.0.0.2", got[0].ip);
    EXPECT_EQ("from-two", got[0].token);
    EXPECT_EQ("true", got[0].action);
    EXPECT_EQ("RuleEngine/CellMotionDetector/Motion", got[0].code);
    EXPECT_EQ("127.0.0.3", got[1].ip);
    EXPECT_FALSE(m_sink.HasToken("from-unknown"));
}

TEST_F(EventServiceTest, RateLimitPerSecond) {
    std::atomic<long> seconds{1000};
    m_service.SetClock([&] { return ACE_Time_Value(seconds.load()); });
    OnvifEventSettings s;
    s.maxAlarmRateLimit = 2;
    Open(s);
    for (int i = 0; i < 4; ++i) Post("127.0.0.2", Notify("burst-" + std::to_string(i)));
    seconds += 2;  // a new window
    Post("127.0.0.2", Notify("next-window"));
    ASSERT_TRUE(kep::test::Eventually([&] { return m_sink.HasToken("next-window"); }, 10));
    const std::vector<Got> got = m_sink.Alarms();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ("burst-0", got[0].token);
    EXPECT_EQ("burst-1", got[1].token);
}

TEST_F(EventServiceTest, RequestsOverTheirLimitsAreRefused) {
    OnvifEventSettings s;
    s.maxBodyBytes = 4096;
    Open(s);
    const struct {
        const char* name;
        std::string body;
        std::vector<std::string> extra;
    } refused[] = {
        {"body over the size limit", Notify("too-big") + std::string(5000, ' '), {}},
        {"header over the size limit", Notify("long-header"), {"-H", "X-Pad: " + std::string(9000, 'p')}},
        {"no Content-Length", Notify("chunked"), {"-H", "Transfer-Encoding: chunked"}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        Post("127.0.0.2", r.body, r.extra);
    }
    Post("127.0.0.2", Notify("fits"));
    ASSERT_TRUE(kep::test::Eventually([&] { return m_sink.HasToken("fits"); }, 10));
    EXPECT_EQ(1u, m_sink.Alarms().size());
}

TEST_F(EventServiceTest, SlowClientDoesNotBlockOthersAndIsClosed) {
    OnvifEventSettings s;
    s.connectionTimeoutSec = 1;
    s.sweepIntervalSec = 1;
    Open(s);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000002u);
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(m_service.GetListenPort());
    ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)));
    const std::string body = Notify("slow");
    const std::string head =
        "POST /onvif_notify_server/ HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body.substr(0, 40);
    ASSERT_EQ(static_cast<ssize_t>(head.size()), send(fd, head.data(), head.size(), 0));

    Post("127.0.0.3", Notify("quick"));
    ASSERT_TRUE(kep::test::Eventually([&] { return m_sink.HasToken("quick"); }, 10));

    // The sweep closes the slow connection: the client reads the end.
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(1, poll(&p, 1, 15000));
    char c;
    EXPECT_LE(recv(fd, &c, 1, 0), 0);
    close(fd);
    EXPECT_FALSE(m_sink.HasToken("slow"));
}

TEST_F(EventServiceTest, OpenNeedsSinkAndSources) {
    OnvifEventSettings s;
    s.port = 0;
    EXPECT_EQ(KEP_NULL_POINTER, m_service.OpenService("127.0.0.1", s, nullptr, &m_sources));
    EXPECT_EQ(KEP_NULL_POINTER, m_service.OpenService("127.0.0.1", s, &m_sink, nullptr));
    // A port in use is a failure, and nothing stays open: the next call may try again.
    const int busy = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(busy, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
    ASSERT_EQ(0, listen(busy, 1));
    socklen_t len = sizeof(addr);
    ASSERT_EQ(0, getsockname(busy, reinterpret_cast<sockaddr*>(&addr), &len));
    s.port = ntohs(addr.sin_port);
    EXPECT_EQ(1, m_service.OpenService("127.0.0.1", s, &m_sink, &m_sources));
    EXPECT_EQ(0, m_service.GetListenPort());
    close(busy);
    s.port = 0;
    EXPECT_EQ(0, m_service.OpenService("127.0.0.1", s, &m_sink, &m_sources));
    const uint16_t port = m_service.GetListenPort();
    EXPECT_EQ(0, m_service.OpenService("127.0.0.1", s, &m_sink, &m_sources));  // open already: unchanged
    EXPECT_EQ(port, m_service.GetListenPort());
}

}  // namespace

namespace {

TEST(OnvifEventSettingsTest, ReadFromTheGatewayConfiguration) {
    CVuzConfigMgr::Instance()->SetConfValue("ONVIF_EVENT_LISTEN", "40555");
    CVuzConfigMgr::Instance()->SetConfValue("MAX_ALARM_RATE_LIMIT", "7");
    CVuzConfigMgr::Instance()->SetConfValue("ONVIF_MAX_MSG_PROC_THREAD", "3");
    const OnvifEventSettings s = OnvifEventSettings::FromConfig();
    EXPECT_EQ(40555, s.port);
    EXPECT_EQ(7u, s.maxAlarmRateLimit);
    EXPECT_EQ(3u, s.threads);
    EXPECT_EQ(1024u, s.queueSize);  // absent items keep their defaults
    EXPECT_EQ(2000u, s.msgTimeoutMs);
    EXPECT_EQ(4294967295u, s.queueRateCount);
    EXPECT_EQ(60u, s.alarmIntervalSec);
}

}  // namespace
