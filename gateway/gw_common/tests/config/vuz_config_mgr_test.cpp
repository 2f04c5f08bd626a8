// Gateway configuration manager and the utility helpers it relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "BPDirectory.h"
#include "VuzConfigMgr.h"
#include "VuzEmergencyProtection.h"
#include "VuzUtility.h"
#include "kep_test_util.h"

namespace {

struct Alarm {
    std::string type, inType, location, description;
};

class CaptureSink : public CVuzConfigAlarmSink {
public:
    void ItemAlarm(const std::string& type, const std::string& inType, const std::string& location,
                   const std::string& description) override {
        items.push_back(Alarm{type, inType, location, description});
    }
    void ReadAlarm(const std::string& location, const std::string& description) override {
        reads.push_back(Alarm{"", "", location, description});
    }
    std::vector<Alarm> items;
    std::vector<Alarm> reads;
};

const char* const kNetXml =
    "<?xml version=\"1.0\"?>\n<Net><NetElements><NetElement>"
    "<Server><NetElementID>VUZ#SRV</NetElementID></Server>"
    "<ClientList><Client><NetElementID>VUZ#0042</NetElementID></Client></ClientList>"
    "</NetElement></NetElements></Net>\n";

// A gateway home folder with its configuration files, and the node root.
class VuzConfigHome : public ::testing::Test {
protected:
    void SetUp() override {
        set_home_directory(m_home.path());
        Write("alarm/vuz_nvt_alarm_description.xml",
              "<AlarmInfoList><AlarmInfo><AlarmType>ALARM_DISK_FULL</AlarmType></AlarmInfo></AlarmInfoList>\n");
        CEmergencyProtection::Instance().Reset();
        Write("net.xml", kNetXml);
        Write("kep_vuz_nat.conf", "[NAT]\nSUBNET_NAT_IP_LIST=10.0.0.0/8;192.168.1.0/24;\n");
        CVuzConfigMgr::Instance()->SetAlarmSink(&m_sink);
    }
    void TearDown() override {
        CVuzConfigMgr::Instance()->SetAlarmSink(nullptr);
        CVuzConfigMgr::Instance()->ClearConfValues();
    }
    void Write(const std::string& rel, const std::string& content) {
        kep::test::writeFile(m_home.path() + "/config/" + rel, content);
    }
    std::string Conf() { return m_home.path() + "/config/kep_vuz.conf"; }

    kep::test::TempDir m_home{"gwcfg"};
    kep::test::ScopedSystemRoot m_root;
    CaptureSink m_sink;
    CVuzConfigMgr* m_mgr = CVuzConfigMgr::Instance();
};

}  // namespace

TEST_F(VuzConfigHome, InitLoadsItemsAddressesIdentityAndRunMode) {
    Write("kep_vuz.conf",
          "; gateway settings\n"
          "[MESSAGE]\n"
          "VUZ_MESSAGE_IP = 10.1.2.3 ; signalling address\n"
          "[MEDIA]\n"
          "VUZ_MEDIA_IP=10.1.2.4\n"
          "[OTHER]\n"
          "MU_ZORV_TIMEOUT=12\n"
          "MU_ZORV_TIMEOUT=99\n"
          "EMPTY_ITEM=\n"
          "\tINDENTED\t=\tvalue with spaces  \r\n"
          "no equals sign here\n");
    m_root.writeFile("/home/kep_common/cloudconfig.xml", "<CloudConfig><RunMode>2</RunMode></CloudConfig>\n");
    kep::test::writeFile(Conf() + ".bak", "leftover");

    ASSERT_EQ(0, m_mgr->Init());
    EXPECT_EQ("10.1.2.3", m_mgr->GetLocalIP());
    EXPECT_EQ("10.1.2.4", m_mgr->GetConfValue("VUZ_MEDIA_IP", "x"));
    EXPECT_EQ("12", m_mgr->GetConfValue("MU_ZORV_TIMEOUT", "10")) << "a repeated key keeps its first value";
    EXPECT_EQ("", m_mgr->GetConfValue("EMPTY_ITEM", "d"));
    EXPECT_EQ("value with spaces", m_mgr->GetConfValue("INDENTED", "d"));
    EXPECT_EQ("30", m_mgr->GetConfValue("OTHERS_ZORV_TIMEOUT", "30"));
    EXPECT_EQ("VUZ#0042", m_mgr->GetVuzNetElementID());
    EXPECT_EQ(RunMode_CLOUDEDGE, m_mgr->GetRunMode());
    std::list<std::string> nat;
    m_mgr->GetPrivateIpList(nat);
    EXPECT_EQ((std::list<std::string>{"10.0.0.0/8", "192.168.1.0/24"}), nat);
    EXPECT_FALSE(std::ifstream(Conf() + ".bak").good()) << "a leftover backup is deleted";
    EXPECT_TRUE(m_sink.items.empty());
    EXPECT_TRUE(m_sink.reads.empty());

    // Init starts from an empty table.
    Write("kep_vuz.conf", "[OTHER]\nMU_ZORV_TIMEOUT=5\n");
    ASSERT_EQ(0, m_mgr->Init());
    EXPECT_EQ("5", m_mgr->GetConfValue("MU_ZORV_TIMEOUT", "10"));
    EXPECT_EQ("127.0.0.1", m_mgr->GetLocalIP());
}

TEST_F(VuzConfigHome, BadItemsRaiseAlarmsButKeepTheirValue) {
    Write("kep_vuz.conf",
          "[SERVICE_CAPACITY]\nMAX_CAPS=500\n"
          "[MESSAGE]\nVUZ_MESSAGE_IP=1.2.3\n"
          "[LOG]\nLogLevel=x\n"
          "[OK]\nBAND_WIDTH=300\n");
    ASSERT_EQ(0, m_mgr->Init());
    ASSERT_EQ(3u, m_sink.items.size());
    EXPECT_EQ("ALARM_VUZ_CONFIG_READ_FAIL", m_sink.items[0].type);
    EXPECT_EQ("12", m_sink.items[0].inType);
    EXPECT_EQ("Location=" + Conf() + ",ParaName=MAX_CAPS", m_sink.items[0].location);
    EXPECT_EQ("CurrentValue=500,DefaultValue=128", m_sink.items[0].description);
    EXPECT_EQ("CurrentValue=1.2.3,DefaultValue=1.2.3", m_sink.items[1].description);
    EXPECT_EQ("CurrentValue=x,DefaultValue=", m_sink.items[2].description);
    EXPECT_EQ("500", m_mgr->GetConfValue("MAX_CAPS", "128"));
    EXPECT_EQ("1.2.3", m_mgr->GetLocalIP());
    EXPECT_TRUE(m_mgr->HasConfigError());
    EXPECT_EQ("LogLevel", m_mgr->GetLastErrorItemName());
}

TEST_F(VuzConfigHome, InitFailsWithoutItsFiles) {
    Write("kep_vuz.conf", "[A]\nX=1\n");
    ASSERT_EQ(0, m_mgr->Init());

    ASSERT_EQ(0, std::remove((m_home.path() + "/config/kep_vuz_nat.conf").c_str()));
    EXPECT_EQ(1, m_mgr->Init());
    EXPECT_EQ("1", m_mgr->GetConfValue("X", "")) << "the items were loaded before the failure";
    Write("kep_vuz_nat.conf", "");

    ASSERT_EQ(0, std::remove(Conf().c_str()));
    EXPECT_EQ(1, m_mgr->Init());
    Write("kep_vuz.conf", "[A]\nX=1\n");

    ASSERT_EQ(0, std::remove((m_home.path() + "/config/alarm/vuz_nvt_alarm_description.xml").c_str()));
    EXPECT_EQ(1, m_mgr->Init());
    EXPECT_FALSE(m_sink.reads.empty());
}

TEST_F(VuzConfigHome, SyncIntervalIsBroughtIntoItsRange) {
    struct Case {
        const char* item;
        int expected;
    };
    const Case cases[] = {{"VUZ_SDK_SYNC_TIME_INTERVAL=100\n", 3600},
                          {"VUZ_SDK_SYNC_TIME_INTERVAL=90000\n", 86400},
                          {"VUZ_SDK_SYNC_TIME_INTERVAL=-1\n", 86400},
                          {"VUZ_SDK_SYNC_TIME_INTERVAL=7200\n", 7200},
                          {"", 3600}};
    for (const Case& c : cases) {
        m_mgr->setSdkSyncTimeInterval(0);
        Write("kep_vuz.conf", std::string("[TIME_SYNCHRONIZATION]\nVUZ_SDK_SYNC_TIME_SWITCH=1\n") + c.item);
        ASSERT_EQ(0, m_mgr->Init()) << c.item;
        EXPECT_EQ(c.expected, m_mgr->GetSdkSyncTimeInterval()) << c.item;
        EXPECT_TRUE(m_mgr->GetSdkSyncTimeSwitch());
    }
}

TEST_F(VuzConfigHome, AnEmptyElementIdIsReplacedByTheDefault) {
    Write("net.xml",
          "<Net><NetElements><NetElement><Server><NetElementID/></Server>"
          "<ClientList><Client><NetElementID></NetElementID></Client></ClientList>"
          "</NetElement></NetElements></Net>");
    EXPECT_EQ(0, m_mgr->LoadLocalIPFromXml());
    EXPECT_EQ("VUZ#001", m_mgr->GetVuzNetElementID());
    ASSERT_EQ(1u, m_sink.reads.size());
    EXPECT_EQ("CurrentValue=,DefaultValue=VUZ#001", m_sink.reads[0].description);

    Write("net.xml",
          "<Net><NetElements><NetElement><Server><NetElementID>S</NetElementID></Server>"
          "</NetElement></NetElements></Net>");
    EXPECT_EQ(1, m_mgr->LoadLocalIPFromXml()) << "no ClientList";
    EXPECT_EQ("VUZ#001", m_mgr->GetVuzNetElementID()) << "unchanged";
}

TEST_F(VuzConfigHome, RunModeFallsBackToTheBoxMode) {
    const char* const texts[] = {"<CloudConfig><RunMode>cloud</RunMode></CloudConfig>",
                                 "<CloudConfig><Other>1</Other></CloudConfig>", "not xml"};
    for (const char* text : texts) {
        m_root.writeFile("/home/kep_common/cloudconfig.xml", text);
        m_mgr->LoadCloudConf();
        EXPECT_EQ(RunMode_BOX, m_mgr->GetRunMode()) << text;
    }
    m_root.writeFile("/home/kep_common/cloudconfig.xml", "<CloudConfig><RunMode>1</RunMode></CloudConfig>");
    m_mgr->LoadCloudConf();
    EXPECT_EQ(RunMode_CLOUD, m_mgr->GetRunMode());
}

TEST(VuzConfigItems, ItemChecksNameTheirReplacement) {
    struct Case {
        const char* name;
        const char* value;
        bool valid;
        const char* replaced;
    };
    const Case cases[] = {
        {"MAX_CAPS", "300", true, "300"},
        {"MAX_CAPS", "301", false, "128"},
        {"MAX_CAPS", "0", false, "128"},
        {"BAND_WIDTH", "99", false, "256"},
        {"VUZ_SIP_SERVER_PORT", "65536", false, "5080"},
        {"SIP_QUEUE_SIZE", "999", false, "1000"},
        {"ALARM_KEEP_TIME", "3600", true, "3600"},
        {"GB35114_DATE_INTERNAL", "4", false, "600"},
        {"SUPPORT_AREA_TYPE", "4", false, "0"},
        {"T28181_VIDEO_FORMAT_ABILITY", "5", true, "5"},
        {"T28181_VIDEO_FORMAT_ABILITY", "3", false, "0"},
        {"VUZ_SIP_LOG_SWITCH", "1", true, "1"},
        {"VUZ_SIP_LOG_SWITCH", "a", true, "a"},
        {"VUZ_SIP_LOG_SWITCH", "10", false, "0"},
        {"VUZ_SIP_LOG_SWITCH", "2", false, "0"},
        {"LogLevel", "6", true, "6"},
        {"LogLevel", "-1", false, ""},
        {"VUZ_MEDIA_IP", "192.168.0.1", true, "192.168.0.1"},
        {"VUZ_MEDIA_IP", "192.168.0.01", false, "192.168.0.01"},
        {"GB35114_SECURITY_LEVEL", "b", false, "b"},
        {"GB35114_KEYLABEL", "ab_c", false, "ab_c"},
        {"GB35114_SERVER_ID", "34020000002000000001", true, "34020000002000000001"},
        {"VUZ_SIP_SERVER_ID", "3402000000200000000", false, "3402000000200000000"},
        {"ANY_OTHER", "anything", true, "anything"},
        {"MAX_CAPS", "99999999999999999999", false, "128"},
    };
    for (const Case& c : cases) {
        std::string value = c.value;
        EXPECT_EQ(c.valid, CVuzConfigMgr::Instance()->CheckConfValue(c.name, value)) << c.name << "=" << c.value;
        EXPECT_EQ(c.replaced, value) << c.name << "=" << c.value;
    }
}

TEST(VuzConfigItems, BooleanItemsAreFalseOnlyForZero) {
    CVuzConfigMgr* mgr = CVuzConfigMgr::Instance();
    mgr->ClearConfValues();
    EXPECT_TRUE(mgr->GetBoolConfValue("B", true));
    EXPECT_FALSE(mgr->GetBoolConfValue("B", false));
    const std::pair<const char*, bool> cases[] = {{"0", false}, {"1", true}, {"false", true}, {"", true}};
    for (const auto& c : cases) {
        mgr->SetConfValue("B", c.first);
        EXPECT_EQ(c.second, mgr->GetBoolConfValue("B", false)) << c.first;
    }
    mgr->ClearConfValues();
}

TEST(VuzConfigItems, PrivateNetworkListsAreCheckedEntryByEntry) {
    struct Case {
        const char* text;
        int result;
        std::list<std::string> kept;
        const char* rest;
    };
    const Case cases[] = {
        {"10.0.0.0/8;", 0, {"10.0.0.0/8"}, ""},
        {"10.0.0.0/8;172.16.0.0/12", 0, {"10.0.0.0/8", "172.16.0.0/12"}, "172.16.0.0/12"},
        {"10.0.0.0/0;1.2.3.4/32", 0, {"10.0.0.0/0", "1.2.3.4/32"}, "1.2.3.4/32"},
        {"10.0.0.0/8;;1.2.3.4/32", 1, {"10.0.0.0/8"}, ";1.2.3.4/32"},
        {"10.0.0.0/33", 1, {}, "10.0.0.0/33"},
        {"10.0.0.0/8;10.0.0.0/255.0.0.0", 1, {"10.0.0.0/8"}, "10.0.0.0/255.0.0.0"},
        {"10.0.0.0", 1, {}, "10.0.0.0"},
        {"", 0, {}, ""},
    };
    CVuzConfigMgr* mgr = CVuzConfigMgr::Instance();
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(c.result, mgr->ParsePrivateIpList(text)) << c.text;
        std::list<std::string> kept;
        mgr->GetPrivateIpList(kept);
        EXPECT_EQ(c.kept, kept) << c.text;
        EXPECT_EQ(c.rest, text) << c.text;
    }
}

TEST(VuzUtilityHelpers, AddressAndNumberTexts) {
    CVuzUtility& u = VuzUtility();
    const std::pair<const char*, bool> ips[] = {{"0.0.0.0", true},
                                                {"255.255.255.255", true},
                                                {"00.1.2.3", true},
                                                {"01.1.2.3", false},
                                                {"256.1.1.1", false},
                                                {"1.2.3", false},
                                                {"1.2.3.4.5", false},
                                                {".1.2.3", false},
                                                {"1..2.3", false},
                                                {"1.2.3.", false},
                                                {"a.b.c.d", false},
                                                {"", false},
                                                {"000000000000000000001.2.3.4", false},
                                                {"1.2.3.99999999999999999999", false}};
    for (const auto& c : ips) EXPECT_EQ(c.second, u.IsIPv4(c.first)) << c.first;
    EXPECT_FALSE(u.IsIPv4(nullptr));

    EXPECT_EQ("109", u.hexToStr(0x0109));
    EXPECT_EQ("ffff", u.hexToStr(0xFFFF));
    EXPECT_EQ("ffffffff", u.hexToStr(-1));
    EXPECT_EQ(26, u.hex2Dec("1a"));
    EXPECT_EQ(-1, u.hex2Dec("1g"));
    EXPECT_EQ(-1, u.hex2Dec(""));
    EXPECT_EQ(12, u.toInt(" 12abc"));
    EXPECT_EQ(0, u.toInt("abc"));
    std::string text = "AbC-9";
    EXPECT_EQ("abc-9", u.toLower(text));
    std::vector<std::string> pieces;
    u.splitTrim(" a , ,b ", ',', pieces);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), pieces);
}

TEST(VuzUtilityHelpers, SequenceIdsRunFrom3To60000) {
    CVuzUtility& u = VuzUtility();
    unsigned previous = u.CreatSeqID();
    bool wrapped = false;
    for (int i = 0; i < 60000 && !wrapped; ++i) {
        const unsigned id = u.CreatSeqID();
        ASSERT_GE(id, 3u);
        ASSERT_LE(id, 60000u);
        if (id != previous + 1) {
            EXPECT_EQ(60000u, previous);
            EXPECT_EQ(3u, id);
            wrapped = true;
        }
        previous = id;
    }
    EXPECT_TRUE(wrapped);
}

TEST(VuzUtilityHelpers, TimeTextsHaveTheirFormats) {
    CVuzUtility& u = VuzUtility();
    std::string t;
    u.GetCurrentUtcTime(t, "YYYYMMDDhhmmss");
    EXPECT_EQ(14u, t.size());
    u.GetCurrentUtcTime(t, "YYYYMMDDThhmmssZ");
    EXPECT_EQ(16u, t.size());
    EXPECT_EQ('Z', t.back());
    u.GetCurrentUtcTime(t, "other");
    EXPECT_EQ(19u, t.size());
    EXPECT_EQ(19u, u.GetCurTime().size());
    const std::string no = u.GenerateTransactionNo("VUZ#000001", 7);
    EXPECT_EQ(10u + 14u + 5u, no.size());
    EXPECT_EQ("00007", no.substr(no.size() - 5));
    EXPECT_EQ("", u.GenerateTransactionNo(std::string(45, 'n'), 12345));
}
