// Notification parsing: posted requests and pulled notifications become
// alarm blocks of the documented layout, through the alarm sink.
#include <ace/Message_Block.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KepErrorCode.h"
#include "vuz_onvif_event_parser.h"

namespace {

struct Alarm {
    std::string ip, time, action, token, code;
    uint32_t codeLen = 0;
    size_t blockLen = 0;
};

// Reads each block back at its documented offsets and releases it.
class RecordingSink : public IOnvifAlarmSink {
public:
    void DealAlarmMsgAndSend2SCU(ACE_Message_Block*& block) override {
        const char* b = block->rd_ptr();
        Alarm a;
        a.blockLen = block->length();
        a.ip.assign(b, strnlen(b, 16));
        a.time.assign(b + 16, strnlen(b + 16, 20));
        a.action.assign(b + 36, strnlen(b + 36, 32));
        a.token.assign(b + 68, strnlen(b + 68, 32));
        std::memcpy(&a.codeLen, b + 100, 4);
        a.code.assign(b + 104, strnlen(b + 104, a.blockLen - 104));
        alarms.push_back(a);
        block->release();
        block = nullptr;
    }
    std::vector<Alarm> alarms;
};

std::string Message(const std::string& topic, const std::string& source, const std::string& data,
                    const std::string& p = "wsnt", const std::string& tt = "tt") {
    return "<" + p + ":NotificationMessage><" + p + ":SubscriptionReference><wsa:Address>http://10.9.9.9/sub" +
           "</wsa:Address></" + p + ":SubscriptionReference><" + p + ":Topic Dialect=\"http://www.onvif.org/ver10/" +
           "tev/topicExpression/ConcreteSet\">" + topic + "</" + p + ":Topic><" + p + ":Message><" + tt +
           ":Message UtcTime=\"2026-12-18T02:00:00Z\" PropertyOperation=\"Changed\">" + source + data + "</" + tt +
           ":Message></" + p + ":Message></" + p + ":NotificationMessage>";
}

std::string Source(const std::string& value) {
    return "<tt:Source><tt:SimpleItem Name=\"VideoSourceConfigurationToken\" Value=\"" + value + "\"/></tt:Source>";
}
std::string Data(const std::string& value) {
    return "<tt:Data><tt:SimpleItem Name=\"State\" Value=\"" + value + "\"/></tt:Data>";
}

std::string Request(const std::string& ip, const std::string& body, const std::string& notify = "<wsnt:Notify>",
                    const std::string& close = "</wsnt:Notify>") {
    return "http://" + ip +
           ":51000\r\nPOST /onvif_notify_server/ HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/soap+xml\r\n\r\n<?xml version=\"1.0\"?><env:Envelope><env:Body>" +
           notify + body + close + "</env:Body></env:Envelope>";
}

const std::string kMotion = Message("tns1:VideoSource/MotionAlarm", Source("VideoSourceToken"), Data("true"));

struct PostCase {
    const char* name;
    std::string request;
    int result;
    std::vector<Alarm> expected;  // ip, time, action, token, code
};

TEST(OnvifEventParser, PostedNotifications) {
    const std::string longTopic(128, 'T');
    const std::string tooFar(8100, ' ');
    const std::vector<PostCase> cases = {
        {"motion alarm",
         Request("192.168.1.64", kMotion),
         0,
         {{"192.168.1.64", "", "true", "VideoSourceToken", "VideoSource/MotionAlarm"}}},
        {"two messages in order",
         Request("10.0.0.7", kMotion + Message("tns1:Device/Trigger/DigitalInput", Source("DI_1"), Data("false"))),
         0,
         {{"10.0.0.7", "", "true", "VideoSourceToken", "VideoSource/MotionAlarm"},
          {"10.0.0.7", "", "false", "DI_1", "Device/Trigger/DigitalInput"}}},
        {"notify with attributes not recognised",
         Request("10.0.0.7", kMotion, "<wsnt:Notify xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\">"),
         1,
         {}},
        {"tev6 and tev8 prefixes read as wsnt and tt",
         Request("10.0.0.8",
                 Message("tns1:RuleEngine/CellMotionDetector/Motion",
                         "<tev8:Source><tev8:SimpleItem Name=\"R\" "
                         "Value=\"tev8a\"/></tev8:Source>",
                         "<tev8:Data><tev8:SimpleItem Name=\"IsMotion\" Value=\"true\"/></tev8:Data>", "tev6", "tev8"),
                 "<tev6:Notify>", "</tev6:Notify>"),
         0,
         {{"10.0.0.8", "", "true", "tta", "RuleEngine/CellMotionDetector/Motion"}}},
        {"other prefixes not recognised",
         Request("10.0.0.9", Message("tns1:X/Y", Source("a"), Data("b"), "ns1"), "<ns1:Notify>", "</ns1:Notify>"),
         1,
         {}},
        {"message with another prefix skipped",
         Request("10.0.0.9", Message("tns1:X/Y", Source("a"), Data("b"), "ns1") + kMotion),
         0,
         {{"10.0.0.9", "", "true", "VideoSourceToken", "VideoSource/MotionAlarm"}}},
        {"topic without colon is the whole code",
         Request("1.2.3.4", Message("Motion", Source("s"), Data("on"))),
         0,
         {{"1.2.3.4", "", "on", "s", "Motion"}}},
        {"empty topic gives empty code",
         Request("1.2.3.4", Message("", Source("s"), Data("on"))),
         0,
         {{"1.2.3.4", "", "on", "s", ""}}},
        {"topic of 128 characters gives empty code",
         Request("1.2.3.4", Message(longTopic, Source("s"), Data("on"))),
         0,
         {{"1.2.3.4", "", "on", "s", ""}}},
        {"long action and address are cut",
         Request("1234567890123456789", Message("a:b", Source("s"), Data(std::string(40, 'v')))),
         0,
         {{"123456789012345", "", std::string(31, 'v'), "s", "b"}}},
        {"first name and first value of a block",
         Request("1.1.1.1", Message("a:b", Source("x"),
                                    "<tt:Data><tt:SimpleItem Name=\"A\" Value=\"1\"/><tt:SimpleItem Name=\"B\" "
                                    "Value=\"2\"/></tt:Data>")),
         0,
         {{"1.1.1.1", "", "1", "x", "b"}}},
        {"data block without item gives empty action",
         Request("1.1.1.1", Message("a:b", Source("x"), "<tt:Data></tt:Data>")),
         0,
         {{"1.1.1.1", "", "", "x", "b"}}},
        {"missing data block gives empty action",
         Request("1.1.1.1", Message("a:b", Source("x"), "")),
         0,
         {{"1.1.1.1", "", "", "x", "b"}}},
        {"missing topic element gives no alarm",
         Request("1.1.1.1", "<wsnt:NotificationMessage><wsnt:Message>" + Source("x") + Data("y") +
                                "</wsnt:Message></wsnt:NotificationMessage>"),
         0,
         {}},
        {"more than 8096 characters after the topic start gives no alarm", Request("1.1.1.1", kMotion + tooFar), 0, {}},
        {"no source line", "POST / HTTP/1.1\r\n\r\n<wsnt:Notify><wsnt:NotificationMessage></wsnt:Notify>", 1, {}},
        {"no colon after the source line", "http://1.1.1.1", 1, {}},
    };
    for (const PostCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        COnvifEventParser parser(&sink);
        EXPECT_EQ(c.result, parser.HandleSubscriptionMessage(c.request.c_str()));
        ASSERT_EQ(c.expected.size(), sink.alarms.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const Alarm& got = sink.alarms[i];
            const Alarm& want = c.expected[i];
            EXPECT_EQ(want.ip, got.ip);
            EXPECT_EQ("", got.time);
            EXPECT_EQ(want.action, got.action);
            EXPECT_EQ(want.token, got.token);
            EXPECT_EQ(want.code, got.code);
            EXPECT_EQ(want.code.size(), got.codeLen);
            EXPECT_EQ(105 + want.code.size(), got.blockLen);
        }
    }
}

TEST(OnvifEventParser, MotionBlockLayout) {
    RecordingSink sink;
    COnvifEventParser parser(&sink);
    ASSERT_EQ(0, parser.HandleSubscriptionMessage(Request("192.168.1.64", kMotion).c_str()));
    ASSERT_EQ(1u, sink.alarms.size());
    EXPECT_EQ(23u, sink.alarms[0].codeLen);
    EXPECT_EQ(128u, sink.alarms[0].blockLen);
}

TEST(OnvifEventParser, PulledNotificationUsesItsAddressWithoutReplacement) {
    RecordingSink sink;
    COnvifEventParser parser(&sink);
    const std::string topic = "<wsnt:Topic Dialect=\"x\">tns1:VideoSource/ImageTooBlurry</wsnt:Topic>";
    EXPECT_EQ(0, parser.HandlePullPointMessage(topic, "<tt:Message>" + Source("tev8") + Data("true") + "</tt:Message>",
                                               "172.16.0.3"));
    ASSERT_EQ(1u, sink.alarms.size());
    EXPECT_EQ("172.16.0.3", sink.alarms[0].ip);
    EXPECT_EQ("tev8", sink.alarms[0].token);
    EXPECT_EQ("VideoSource/ImageTooBlurry", sink.alarms[0].code);
    EXPECT_EQ(1, parser.HandlePullPointMessage("tns1:X", "<tt:Message/>", "172.16.0.3"));  // no topic element
    EXPECT_EQ(1u, sink.alarms.size());
}

TEST(OnvifEventParser, NullTextAndMissingSink) {
    COnvifEventParser noSink(nullptr);
    EXPECT_EQ(KEP_NULL_POINTER, noSink.HandleSubscriptionMessage(nullptr));
    const std::string topic = "<wsnt:Topic>a:b</wsnt:Topic>";
    EXPECT_EQ(1, noSink.HandlePullPointMessage(topic, Source("x") + Data("y"), "1.1.1.1"));
}

TEST(OnvifEventParser, SimpleItemRules) {
    COnvifEventParser parser(nullptr);
    const struct {
        const char* block;
        int result;
        const char* name;
        const char* value;
    } cases[] = {
        {"<tt:SimpleItem Name=\"N\" Value=\"V\"/>", 0, "N", "V"},
        {"<tt:SimpleItem Name=\"N\" Value=\"V\"></tt:SimpleItem>", 0, "N", "V"},
        {"<tt:SimpleItem Name=\"N\" Value=\"V\">", 1, "N", "V"},  // no end: name and value already set
        {"<tt:Item Name=\"N\" Value=\"V\"/>", 1, "", ""},
        {"<tt:SimpleItem Name=\"N\"/>", 1, "N", ""},
        {"<tt:SimpleItem Name=\"N/>", 1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        std::string name, value;
        EXPECT_EQ(c.result, parser.ParseSimpleItem(c.block, name, value));
        EXPECT_EQ(c.name, name);
        EXPECT_EQ(c.value, value);
    }
}

}  // namespace
