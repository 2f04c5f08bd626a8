// Alarm session in process: the alarm-type report with its answer and
// re-send, the control unit's suppression settings, and the suppression they
// set seen on adapter alarms on their way to the control unit.
#include <gtest/gtest.h>
#include <json/json.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BPDirectory.h"
#include "KepErrorCode.h"
#include "VuzAlarmSuppressMgr.h"
#include "VuzDeviceAlarmSession.h"
#include "VuzPluginMgr.h"
#include "ZorvMsgType.h"
#include "gw_session_test_fixture.h"
#include "kep_test_util.h"
#include "zorv_msg_body.h"

namespace {

class AlarmDev : public adapter_test::TestDev {
public:
    AlarmDev() : adapter_test::TestDev(sesstest::DevInfo()) {}
};

std::string Settings(const std::string& entries) { return "<Content>" + entries + "</Content>"; }

std::string Entry(const std::string& on, const std::string& time, const std::string& types) {
    return "<AlarmInfo><IsAlarmControl>" + on + "</IsAlarmControl><ControlTime>" + time +
           "</ControlTime><AlarmTypeList>" + types + "</AlarmTypeList></AlarmInfo>";
}

TEST(AlarmSuppressSettings, BodiesAreReadAllOrNothing) {
    struct Case {
        const char* name;
        std::string xml;
        int code;
        size_t entries;
    };
    const Case cases[] = {
        {"two entries",
         Settings(Entry("1", "60", "<AlarmType>A</AlarmType><AlarmType>B</AlarmType>") +
                  Entry("0", "5", "<AlarmType>C</AlarmType>")),
         0, 2},
        {"entry without AlarmType skipped",
         Settings(Entry("1", "60", "<Other/>") + Entry("1", "1", "<AlarmType>C</AlarmType>")), 0, 1},
        {"only entry skipped", Settings(Entry("1", "60", "<Other/>")), 0, 0},
        {"second entry without ControlTime",
         Settings(Entry("1", "60", "<AlarmType>A</AlarmType>") +
                  "<AlarmInfo><IsAlarmControl>1</IsAlarmControl><AlarmTypeList><AlarmType>B</AlarmType>"
                  "</AlarmTypeList></AlarmInfo>"),
         KEP_XML_INVALID, 0},
        {"empty type list",
         Settings("<AlarmInfo><IsAlarmControl>1</IsAlarmControl><ControlTime>1</ControlTime>"
                  "<AlarmTypeList/></AlarmInfo>"),
         KEP_XML_INVALID, 0},
        {"no AlarmInfo", Settings("<Other/>"), KEP_XML_INVALID, 0},
    };
    for (const Case& c : cases) {
        VESK::CXml xml;
        ASSERT_TRUE(xml.Parse(c.xml.c_str())) << c.name;
        std::vector<BP::AlarmSuppressInfo> entries;
        EXPECT_EQ(kep::test::Val(c.code), BP::ParseSuppressInfo(xml, entries)) << c.name;
        EXPECT_EQ(kep::test::Val(c.entries), entries.size()) << c.name;
    }

    struct Value {
        std::string on;
        std::string time;
        bool enabled;
        time_t interval;
    };
    const Value values[] = {
        {" 1\t", "0x3C", true, 60}, {"true", "074", false, 60}, {"1", "", true, 0}, {"", "90s", false, 90}};
    for (const Value& v : values) {
        VESK::CXml xml;
        ASSERT_TRUE(xml.Parse(Settings(Entry(v.on, v.time, "<AlarmType>T</AlarmType>")).c_str()));
        std::vector<BP::AlarmSuppressInfo> entries;
        ASSERT_EQ(0, BP::ParseSuppressInfo(xml, entries)) << v.on << "/" << v.time;
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(kep::test::Val(v.enabled), kep::test::Val(entries[0].enableSuppress)) << v.on;
        EXPECT_EQ(kep::test::Val(v.interval), kep::test::Val(entries[0].interval)) << v.time;
    }
}

class DeviceAlarmSessionTest : public sesstest::SessionFixture<AlarmDev, adapter_test::TestLens> {
protected:
    DeviceAlarmSessionTest() {
        set_home_directory(m_home.path());
        mkdir((m_home.path() + "/config").c_str(), 0755);
        m_file = m_home.path() + "/config/alarm_type.json";
    }
    int Run(unsigned type, const std::string& xml, const std::string& link = "SCU#0001", uint32_t rspCode = 0) {
        BP::CCmd cmd;
        cmd.SetReqID(type);
        cmd.SetTransID(sesstest::kTrans);
        cmd.SetNetLinkID(link);
        cmd.SetMsgBlock(XmlBlock(type, xml, rspCode));
        BP::CVuzSessionBase* session = NewVuzSession(GetVuzSessionKind(type));
        EXPECT_NE(nullptr, dynamic_cast<BP::CVuzDeviceAlarmSession*>(session)) << type;
        if (session == nullptr) return -1;
        session->SetCmd(&cmd);
        const int result = session->HandleCmd(&cmd);
        DeleteVuzSession(session);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sent = linktest::SendCapture::Instance().Take();
        const std::vector<linktest::Seen> answers = linktest::OfType(sent, type + 0x9000);
        last = sesstest::Answer();
        last.count = static_cast<int>(answers.size());
        if (!answers.empty()) last.code = answers.back().Header().uiRspCode;
        return result;
    }
    void WriteFile(const std::string& text) { std::ofstream(m_file, std::ios::binary) << text; }
    std::string ReadFile() const {
        std::ifstream in(m_file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The JSON bodies of the alarm-type reports sent.
    std::vector<std::string> Reports() const {
        std::vector<std::string> bodies;
        for (const linktest::Seen& s : linktest::OfType(sent, ZORV_ADD_VUZ_ALARM_TYPE_REPORT_REQ)) {
            BP::CZorvMsgBody body(7);
            if (body.decodeStream(s.bytes.data(), static_cast<int>(s.bytes.size())) == 0 &&
                body.GetValue() != nullptr) {
                bodies.emplace_back(body.GetValue(), body.GetValueLength());
            }
        }
        return bodies;
    }

    kep::test::TempDir m_home{"gwsess_alarm_home"};
    std::string m_file;
    std::vector<linktest::Seen> sent;
};

TEST_F(DeviceAlarmSessionTest, AlarmTypesAreReportedUntilTheControlUnitAcceptsThem) {
    const std::string text = "{\n  \"NeedReportAlarmType\": 1, // still to report\n  \"AlarmTypes\": [\"A\"]\n}\n";
    WriteFile(text);
    EXPECT_EQ(KEP_FAIL, Run(ZORV_VUZ_ALALM_TYPE_REPORT_NOTIFY, "", ""));
    ASSERT_EQ(1u, Reports().size());
    EXPECT_EQ(text, Reports()[0].substr(0, text.size()));
    EXPECT_EQ(0, kep::test::Val(last.count));

    // Accepted: the file keeps its members with the flag cleared, and the next trigger sends nothing.
    EXPECT_EQ(0, Run(ZORV_ADD_VUZ_ALARM_TYPE_REPORT_RSP, "", "SCU#0001"));
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(ReadFile());
    ASSERT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << ReadFile();
    EXPECT_EQ(0, root["NeedReportAlarmType"].asInt());
    EXPECT_EQ("A", root["AlarmTypes"][0].asString());
    Run(ZORV_VUZ_ALALM_TYPE_REPORT_NOTIFY, "", "");
    EXPECT_TRUE(Reports().empty());

    // A flag that is no integer, or no JSON at all: nothing is sent.
    for (const char* bad : {"{\"NeedReportAlarmType\": \"1\"}", "{\"NeedReportAlarmType\": 1.5}", "not json", ""}) {
        WriteFile(bad);
        Run(ZORV_VUZ_ALALM_TYPE_REPORT_NOTIFY, "", "");
        EXPECT_TRUE(Reports().empty()) << bad;
    }
}

TEST_F(DeviceAlarmSessionTest, ARefusedReportIsTriggeredAgain) {
    WriteFile("{\"NeedReportAlarmType\": 1}");
    linktest::Inbox::Instance().Take();
    const int before = BP::CVuzDeviceAlarmSession::ResendCount();
    EXPECT_EQ(0, Run(ZORV_ADD_VUZ_ALARM_TYPE_REPORT_RSP, "", "SCU#0001", 189100001));
    EXPECT_EQ(before + (before < 4 ? 1 : 0), BP::CVuzDeviceAlarmSession::ResendCount());
    bool triggered = false;
    linktest::WaitFor(
        [&] {
            for (const linktest::Seen& s : linktest::Inbox::Instance().Take()) {
                triggered = triggered || s.type == ZORV_VUZ_ALALM_TYPE_REPORT_NOTIFY;
            }
            return triggered;
        },
        10);
    EXPECT_EQ(before < 4, triggered);
    EXPECT_EQ(1, ReadFile().find("\"NeedReportAlarmType\": 1") == std::string::npos ? 0 : 1) << "file unchanged";
}

TEST_F(DeviceAlarmSessionTest, ControlUnitSettingsSetTheSuppressionWindowsSeenOnAdapterAlarms) {
    // Injected at start-up: not answered, the gateway asks the control unit.
    EXPECT_EQ(0, Run(ZORV_ALARM_CONTRON_REQ, "", ""));
    EXPECT_EQ(0, kep::test::Val(last.count));
    EXPECT_EQ(1u, linktest::OfType(sent, ZORV_ALARM_CONTRON_REQ).size());

    CAlarmSuppressMgr& mgr = CAlarmSuppressMgr::Instance();
    const std::string body = Settings(Entry("1", "600", "<AlarmType>ALARM_TYPE_DISK_ERROR</AlarmType>") +
                                      Entry("0", "30", "<AlarmType>ALARM_TYPE_FAN</AlarmType>"));
    EXPECT_EQ(0, Run(ZORV_ALARM_CONTRON_REQ, body));
    EXPECT_EQ(1, kep::test::Val(last.count));
    EXPECT_EQ(0u, kep::test::Val(last.code));
    EXPECT_TRUE(mgr.IsSuppressEnabled("ALARM_TYPE_DISK_ERROR"));
    EXPECT_EQ(600, mgr.GetSuppressInterval("ALARM_TYPE_DISK_ERROR"));
    EXPECT_FALSE(mgr.IsSuppressEnabled("ALARM_TYPE_FAN"));

    // An adapter alarm of the suppressed type reaches the control unit once in its window;
    // one of a type without suppression every time.
    struct Alarm {
        const char* type;
        size_t sent;
    };
    const Alarm alarms[] = {
        {"ALARM_TYPE_DISK_ERROR", 1}, {"ALARM_TYPE_DISK_ERROR", 0}, {"ALARM_TYPE_FAN", 1}, {"ALARM_TYPE_FAN", 1}};
    for (const Alarm& a : alarms) {
        KEP_ALARM_REPORT report;
        std::memset(&report, 0, sizeof(report));
        std::strncpy(report.cAlarmInCode, sesstest::kLensCode.c_str(), sizeof(report.cAlarmInCode) - 1);
        std::strncpy(report.cAlarmType, a.type, sizeof(report.cAlarmType) - 1);
        std::strncpy(report.cReserve, "T28181", sizeof(report.cReserve) - 1);
        report.bAction = true;
        CPluginMgr::AdapterAlarmMessageCallback(report);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(kep::test::Val(a.sent), linktest::OfType(linktest::SendCapture::Instance().Take(), 0x0C00).size())
            << a.type;
    }

    // A refused body changes nothing, also for its valid first entry.
    const std::string refused = Settings(Entry("0", "1", "<AlarmType>ALARM_TYPE_DISK_ERROR</AlarmType>") +
                                         "<AlarmInfo><IsAlarmControl>1</IsAlarmControl></AlarmInfo>");
    EXPECT_EQ(KEP_FAIL, Run(ZORV_ALARM_CONTRON_REQ, refused));
    EXPECT_EQ(1u, kep::test::Val(last.code));
    EXPECT_TRUE(mgr.IsSuppressEnabled("ALARM_TYPE_DISK_ERROR"));
    EXPECT_EQ(600, mgr.GetSuppressInterval("ALARM_TYPE_DISK_ERROR"));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), Run(ZORV_ALARM_CONTRON_REQ, "<Content>"));

    // The control unit's answer to the gateway's question applies the same way, unanswered.
    EXPECT_EQ(KEP_FAIL,
              Run(ZORV_ALARM_CONTRON_RSP, Settings(Entry("1", "120", "<AlarmType>ALARM_TYPE_FAN</AlarmType>"))));
    EXPECT_EQ(0, kep::test::Val(last.count));
    EXPECT_TRUE(mgr.IsSuppressEnabled("ALARM_TYPE_FAN"));
    EXPECT_EQ(120, mgr.GetSuppressInterval("ALARM_TYPE_FAN"));
}

TEST_F(DeviceAlarmSessionTest, ChannelAlarmRequestsAreAnsweredAsNotSupported) {
    const std::string body = "<Content><CameraCode>" + sesstest::kLensCode + "</CameraCode></Content>";
    for (unsigned type : {ZORV_SET_MOTION_DETECTION_ALARM_REQ, ZORV_GUARD_SET_REQ, ZORV_GET_ALARM_IN_INFO_REQ}) {
        EXPECT_EQ(static_cast<int>(KEP_NOT_SUPPORT_MSG), Run(type, body)) << type;
        EXPECT_EQ(1, kep::test::Val(last.count)) << type;
        EXPECT_EQ(KEP_NOT_SUPPORT_MSG, kep::test::Val(last.code)) << type;
    }
}

}  // namespace
