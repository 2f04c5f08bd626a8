// Event subscriptions, their renewal and end (with the hand-built fall-back)
// and pull points against the simulator.
#include <string>
#include <vector>

#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

std::string EventConfig(const std::string& auth, const std::string& values) {
    return R"({"auth":")" + auth + R"(","values":{)" + values + "}}";
}

size_t Lines(const std::string& text) {
    size_t n = 0;
    for (char c : text) {
        n += c == '\n' ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST_F(OnvifSessionTest, SubscriptionIsMadeRenewedAndEnded) {
    ASSERT_EQ(0, LogOn(EventConfig("wsse", R"("x":"1")")));
    std::string longTime = "PT" + std::string(36, '1') + "SS";  // 40 characters
    m_soap->SetEventReportTime(longTime);
    std::string messageId;
    std::string subscriptionId;
    ASSERT_EQ(0, m_soap->Subscribe("10.1.2.3", 40001, messageId, subscriptionId));
    EXPECT_EQ("http://127.0.0.1:" + std::to_string(m_sim->Port()) + "/onvif/Subscription?Idx=7", messageId);
    EXPECT_NE(std::string::npos, subscriptionId.find("SubscriptionId")) << subscriptionId;
    EXPECT_EQ("http://10.1.2.3:40001/onvif_notify_server/", m_sim->Value("ev.consumer"));
    EXPECT_EQ(longTime.substr(0, 32), m_sim->Value("ev.initial"));

    m_soap->SetEventReportTime("PT50S");
    ASSERT_EQ(0, m_soap->Renew(messageId.c_str(), subscriptionId.c_str()));
    EXPECT_EQ("PT50S\n", m_sim->Value("ev.renewals"));
    EXPECT_EQ(messageId, m_sim->Value("ev.renew_to")) << "the addressing header names the subscription";
    ASSERT_EQ(0, m_soap->Unsubscribe(messageId.c_str(), subscriptionId.c_str()));
    EXPECT_EQ("1", m_sim->Value("ev.unsubscribed"));

    EXPECT_EQ(KEP_NULL_POINTER, m_soap->Subscribe(nullptr, 1, messageId, subscriptionId));
    EXPECT_EQ(KEP_NULL_POINTER, m_soap->Renew(nullptr, ""));
    EXPECT_EQ(KEP_FAIL, m_soap->Unsubscribe(nullptr, ""));
}

TEST_F(OnvifSessionTest, SubscribeAnswerWithoutIdsFails) {
    ASSERT_EQ(0, LogOn(EventConfig("none", R"("ev.address":"-","ev.no_reference":"true")")));
    std::string messageId = "keep";
    std::string subscriptionId;
    EXPECT_EQ(KEP_FAIL, m_soap->Subscribe("10.1.2.3", 40001, messageId, subscriptionId));
}

TEST_F(OnvifSessionTest, RefusedRenewAndUnsubscribeFallBackToHandBuiltRequests) {
    const struct {
        const char* name;
        const char* auth;
        const char* values;
        bool withId;
        int renew;
        size_t renewals;
    } cases[] = {
        {"fall-back accepted", "wsse", R"("ev.renew_faults":"1","ev.unsubscribe_faults":"1")", true, 0, 1},
        {"fall-back refused too", "wsse", R"("ev.renew_faults":"2","ev.unsubscribe_faults":"2")", true, KEP_FAIL, 0},
        {"no subscription id: no fall-back", "wsse", R"("ev.renew_faults":"1","ev.unsubscribe_faults":"1")", false,
         KEP_VUZ_ONVIF_SOAP_OPER_FAIL, 0},
        {"no WS-Security token to carry", "none", R"("ev.renew_faults":"1","ev.unsubscribe_faults":"1")", true,
         KEP_FAIL, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, LogOn(EventConfig(c.auth, c.values))) << c.name;
        m_soap->SetEventReportTime("PT50S");
        std::string messageId;
        std::string subscriptionId;
        ASSERT_EQ(0, m_soap->Subscribe("10.1.2.3", 40001, messageId, subscriptionId)) << c.name;
        const char* id = c.withId ? subscriptionId.c_str() : "";
        EXPECT_EQ(c.renew, m_soap->Renew(messageId.c_str(), id)) << c.name;
        EXPECT_EQ(c.renewals, Lines(m_sim->Value("ev.renewals"))) << c.name;
        if (c.renewals == 1) {
            EXPECT_EQ("PT50S\n", m_sim->Value("ev.renewals")) << c.name;
            EXPECT_EQ(messageId, m_sim->Value("ev.renew_to")) << c.name;
        }
        EXPECT_EQ(c.renew, m_soap->Unsubscribe(messageId.c_str(), id)) << c.name;
        EXPECT_EQ(c.renewals == 1 ? "1" : "", m_sim->Value("ev.unsubscribed")) << c.name;
    }
}

TEST_F(OnvifSessionTest, RenewOfAnUnreachableDeviceGivesTheConnectionError) {
    ASSERT_EQ(0, LogOn(EventConfig("wsse", R"("x":"1")")));
    std::string messageId;
    std::string subscriptionId;
    ASSERT_EQ(0, m_soap->Subscribe("10.1.2.3", 40001, messageId, subscriptionId));
    m_sim.reset();
    EXPECT_EQ(28, m_soap->Renew(messageId.c_str(), subscriptionId.c_str()));
    EXPECT_EQ(2, m_soap->RenewEx(messageId.c_str(), subscriptionId.c_str())) << "the connection fails";
}

TEST_F(OnvifSessionTest, PulledNotificationsBecomeRecords) {
    ASSERT_EQ(
        0,
        LogOn(EventConfig(
            "digest",
            R"("ev.messages":"tns1:VideoSource/MotionAlarm;<tt:Message xmlns:tt=\"http://www.onvif.org/ver10/schema\" UtcTime=\"2026-01-01T00:00:00Z\"><tt:Data><tt:SimpleItem Name=\"State\" Value=\"true\"/></tt:Data></tt:Message>|;<tt:Message xmlns:tt=\"http://www.onvif.org/ver10/schema\"/>|tns1:Device/Trigger/DigitalInput;<tt:Message xmlns:tt=\"http://www.onvif.org/ver10/schema\" UtcTime=\"x\"/>")")));
    m_soap->SetEventReportTime("PT50S");
    std::string pullPoint;
    ASSERT_EQ(0, m_soap->CreatePullPointSubscription(pullPoint));
    EXPECT_EQ("http://127.0.0.1:" + std::to_string(m_sim->Port()) + "/onvif/PullPoint/1", pullPoint);
    EXPECT_EQ("PT50S", m_sim->Value("ev.initial"));
    std::vector<_OnvifNotificationMessage> got(1);
    ASSERT_EQ(0, m_soap->PullAlarmMessages(pullPoint.c_str(), got));
    ASSERT_EQ(3u, got.size()) << "appended; the entry without a topic is skipped";
    EXPECT_EQ("tns1:VideoSource/MotionAlarm", got[1].topic);
    EXPECT_NE(std::string::npos, got[1].message.find("SimpleItem")) << got[1].message;
    EXPECT_NE(std::string::npos, got[1].message.find("Message")) << got[1].message;
    EXPECT_EQ("127.0.0.1", got[1].addr);
    EXPECT_EQ("", got[1].subscriptionReference);
    EXPECT_EQ("tns1:Device/Trigger/DigitalInput", got[2].topic);
    EXPECT_EQ(pullPoint, m_sim->Value("ev.pull_to"));
    EXPECT_EQ("6000 2", m_sim->Value("ev.pull_timeout"));
    EXPECT_EQ(KEP_NULL_POINTER, m_soap->ParseAlarmMessages(nullptr, got));
    EXPECT_EQ(0, m_soap->GetEventProperties());
    EXPECT_EQ(0, m_soap->ReceiveNotify());
}

TEST_F(OnvifSessionTest, EventFaultsAreClassified) {
    ASSERT_EQ(0, LogOn(R"({"faults":{"CreatePullPointSubscription":{"reason":"Method not found"},
                           "PullMessages":{"reason":"busy"}}})"));
    std::string pullPoint = "keep";
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_soap->CreatePullPointSubscription(pullPoint));
    EXPECT_EQ("keep", pullPoint);
    std::vector<_OnvifNotificationMessage> got;
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->PullAlarmMessages("http://127.0.0.1/x", got));
    EXPECT_TRUE(got.empty());
}

TEST(OnvifListHelper, FindsWholeTexts) {
    std::list<std::string> list{"H264", "JPEG"};
    EXPECT_TRUE(COnvifSoap::FindList(list, "JPEG"));
    EXPECT_FALSE(COnvifSoap::FindList(list, "H26"));
    EXPECT_FALSE(COnvifSoap::FindList({}, ""));
}
