// The device object's time, network, password, configuration-file, upload
// address, guard and log operations against the simulated device.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <list>
#include <set>

#include "BPKeyConfig.h"
#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "kep_test_util.h"
#include "vtsdk_lens_fixture.h"

namespace {

using vtsdk_test::LensFixture;

class VantorDevMaintTest : public LensFixture {
protected:
    void SetUp() override {
        LensFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(Connect(Device()));
    }
    static PU_TIME_CONF_STRU Time(uint8_t type, const char* server, int32_t zone) {
        PU_TIME_CONF_STRU t{};
        memset(&t, 0, sizeof(t));
        t.nTimeType = type;
        strncpy(t.uNTPServerIP, server, sizeof(t.uNTPServerIP) - 1);
        t.nDevTimeZone = zone;
        return t;
    }
    void SealFilePassword(const std::string& plain) {
        unsigned char sealed[512] = {0};
        ASSERT_TRUE(CQELT().EncryptKey(reinterpret_cast<const unsigned char*>(plain.c_str()),
                                       static_cast<int>(plain.size()), sealed, sizeof(sealed)));
        VuzConfigMgr()->SetConfValue("VTSDK_CFG_FILE_PWD", reinterpret_cast<char*>(sealed));
    }
};

TEST_F(VantorDevMaintTest, TimeZonesAndNtpRoundTrip) {
    struct Case {
        int32_t zone;
        LONG hours;
        ULONG minutes;
        int32_t readBack;
    } cases[] = {{28800, 8, 0, 28800}, {19800, 5, 30, 19800}, {-12600, -3, 30, -12600}, {-1800, 0, 30, 1800}};
    for (const Case& c : cases) {
        ASSERT_EQ(0, m_dev->SetTimePara(Time(1, "ntp.example.org", c.zone))) << c.zone;
        PU_SYSTEM_TIME sent{};
        ASSERT_TRUE(m_sim->Record("time", 0, sent));
        EXPECT_EQ(c.hours, kep::test::Val(sent.lTimeZone)) << c.zone;
        EXPECT_EQ(c.minutes, kep::test::Val(sent.ulDotTimeZone)) << c.zone;
        EXPECT_EQ(4u, strlen(sent.stSystime.szYear));
        PU_TIME_CONF_STRU back{};
        memset(&back, 0, sizeof(back));
        ASSERT_EQ(0, m_dev->GetTimePara(back));
        EXPECT_EQ(c.readBack, kep::test::Val(back.nDevTimeZone)) << c.zone;
        EXPECT_EQ(1, kep::test::Val(back.nTimeType));
        EXPECT_STREQ("ntp.example.org", back.uNTPServerIP);
    }
    // NTP off keeps the address; type 2 leaves NTP alone.
    ASSERT_EQ(0, m_dev->SetTimePara(Time(0, "", 0)));
    PU_NTP_PARA ntp{};
    ASSERT_TRUE(m_sim->Record("ntp", 0, ntp));
    EXPECT_EQ(0, kep::test::Val(ntp.bNTPEnable));
    EXPECT_STREQ("ntp.example.org", ntp.szNTPAddress);
    m_sim->ClearActions();
    m_sim->SetError("cfg:time:set", PU_ERROR_CODE_SET_FAILED);
    EXPECT_EQ(0, m_dev->SetTimePara(Time(2, "other", 0))) << "NTP untouched counts as done";
    EXPECT_TRUE(m_sim->Actions("ntp").empty());
    EXPECT_EQ(0, m_dev->SetTimePara(Time(1, "x", 0))) << "only the clock failed";
    m_sim->SetError("cfg:ntp", PU_ERROR_CODE_GET_FAILED);
    EXPECT_EQ(KEP_VUZ_SET_TIME_PARAM_ERROR, m_dev->SetTimePara(Time(1, "x", 0)));
    PU_TIME_CONF_STRU back{};
    EXPECT_EQ(KEP_VUZ_GET_TIME_PARAM_ERROR, m_dev->GetTimePara(back));
}

TEST_F(VantorDevMaintTest, NetworkVideoStandardAndPassword) {
    PU_DEVICE_ETHERNET_PARA eth{};
    memset(&eth, 0, sizeof(eth));
    eth.bDhcpEnable = 1;
    strcpy(eth.szFirstDNSAddress, "10.0.0.53");
    m_sim->SetRecord("ethernet", 0, &eth, sizeof(eth));
    PU_NET_CONF_STRU net{};
    memset(&net, 0, sizeof(net));
    strcpy(net.czDevIP, "10.1.2.3");
    strcpy(net.czDevGWIP, "10.1.2.1");
    strcpy(net.czSubNetMask, "255.255.255.0");
    ASSERT_EQ(0, m_dev->SetNetPara(net));
    ASSERT_TRUE(m_sim->Record("ethernet", 0, eth));
    EXPECT_EQ(0, kep::test::Val(eth.bDhcpEnable)) << "DHCP goes off";
    EXPECT_STREQ("10.0.0.53", eth.szFirstDNSAddress) << "DNS kept";
    PU_NET_CONF_STRU back{};
    memset(&back, 0, sizeof(back));
    ASSERT_EQ(0, m_dev->GetNetPara(back));
    EXPECT_STREQ("10.1.2.3", back.czDevIP);
    EXPECT_STREQ("255.255.255.0", back.czSubNetMask);
    EXPECT_EQ(1500u, kep::test::Val(back.nMaxMTU));
    EXPECT_EQ(m_sim->Port(), kep::test::Val(back.nDevPort));

    EXPECT_EQ(KEP_PARA_INVALID, m_dev->SetVideoFormat("pal"));
    ASSERT_EQ(0, m_dev->SetVideoFormat("NTSC"));
    PU_VIDEO_FORMAT_PARA fmt{};
    ASSERT_TRUE(m_sim->Record("video_format", 101, fmt));
    EXPECT_EQ(PU_VIDEO_FORMAT_NTSC, kep::test::Val(fmt.enVideoFormat));

    PU_MOD_PASSWORD_STRU pwd{};
    memset(&pwd, 0, sizeof(pwd));
    strcpy(pwd.chDevUser, "root");
    strcpy(pwd.chNewPassWord, "N3w-pass");
    EXPECT_EQ(KEP_VUZ_MOD_DEV_PASSWORD_ERROR, m_dev->ModPassWord(pwd));
    strcpy(pwd.chDevUser, "admin");
    ASSERT_EQ(0, m_dev->ModPassWord(pwd));
    EXPECT_EQ("N3w-pass", m_sim->Password());
    EXPECT_EQ(KEP_VUZ_MOD_DEV_PASSWORD_ERROR, m_dev->ModPassWord(pwd)) << "the stored password is the old one now";
    pwd.chNewPassWord[0] = '\0';
    EXPECT_EQ(KEP_VUZ_MOD_DEV_PASSWORD_ERROR, m_dev->ModPassWord(pwd));
}

TEST_F(VantorDevMaintTest, ConfigurationFilesStayInsideTheAdaptersFolder) {
    std::string name;
    EXPECT_EQ(KEP_VUZ_GET_CONFIG_FILE_ERROR, m_dev->GetDevCfg(name)) << "no file password configured";
    ASSERT_NO_FATAL_FAILURE(SealFilePassword("Cfg-File-1"));
    ASSERT_EQ(0, m_dev->GetDevCfg(name));
    EXPECT_EQ(m_home + "/devcfg/34020000001320000001.cfg", name);
    std::string content = kep::test::readFile(name);
    EXPECT_NE(std::string::npos, content.find("device=SIM0000001")) << content;

    ASSERT_EQ(0, m_dev->SetDevCfg(name));
    EXPECT_NE(0, access(name.c_str(), F_OK)) << "imported files are deleted";

    std::string outside = m_media.path() + "/other.cfg";
    kep::test::writeFile(outside, content);
    std::string sneaky = m_home + "/devcfg/../other.cfg";
    kep::test::writeFile(m_home + "/other.cfg", content);
    for (std::string candidate : {outside, sneaky, std::string("/etc/passwd")}) {
        EXPECT_EQ(KEP_VUZ_GET_CONFIG_FILE_ERROR, m_dev->SetDevCfg(candidate)) << candidate;
    }
    EXPECT_EQ(0, access(outside.c_str(), F_OK)) << "files elsewhere are neither read nor deleted";
    EXPECT_EQ(0, access((m_home + "/other.cfg").c_str(), F_OK));

    // A file the device refuses (sealed with another password) is still deleted.
    ASSERT_EQ(0, m_dev->GetDevCfg(name));
    ASSERT_NO_FATAL_FAILURE(SealFilePassword("Another-2"));
    EXPECT_EQ(KEP_VUZ_GET_CONFIG_FILE_ERROR, m_dev->SetDevCfg(name));
    EXPECT_NE(0, access(name.c_str(), F_OK));
    VuzConfigMgr()->SetConfValue("VTSDK_CFG_FILE_PWD", "");
}

TEST_F(VantorDevMaintTest, UploadAddressCarriesAFreshAccessValue) {
    std::string url;
    ASSERT_TRUE(m_dev->BuildUploadUrl("http://10.0.0.9:8080/upload?sessionid=abc", "C1", "ACCESS", url));
    std::string head =
        "http://10.0.0.9:8080/imageupload/C1?cameraid=340200000010101&location=platform&sessionid=abc"
        "&stamptime=";
    EXPECT_EQ(head, url.substr(0, head.size()));
    EXPECT_EQ("&life=3600&cry=ACCESS", url.substr(head.size() + 14));
    ASSERT_TRUE(m_dev->BuildUploadUrl("abc://h/p/x?s=1", "C1", "A", url));
    EXPECT_EQ(0u, url.find("abc://h/imageupload/C1")) << url;
    ASSERT_TRUE(m_dev->BuildUploadUrl("abc://h/p/x?s=https", "C1", "A", url));
    EXPECT_EQ(0u, url.find("abc://h/p/imageupload/C1")) << "https anywhere moves the host search to 8: " << url;
    EXPECT_FALSE(m_dev->BuildUploadUrl("http://10.0.0.9", "C1", "A", url));
    EXPECT_FALSE(m_dev->BuildUploadUrl("http://10.0.0.9/upload", "C1", "A", url));

    PU_UPLOAD_IMAGE_RSP rsp{};
    memset(&rsp, 0, sizeof(rsp));
    strcpy(rsp.stUploadURL, "http://10.0.0.9:8080/upload?sessionid=abc");
    strcpy(rsp.stContentId, "C1");
    rsp.sessionId = 42;
    std::set<std::string> access;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(0, m_dev->VcuGetUploadImgRsp(rsp));
        PU_UPLOAD_URL_PARA sent{};
        ASSERT_TRUE(m_sim->Record("upload_url", 0, sent));
        std::string text(sent.szUrl);
        size_t cry = text.find("&cry=");
        ASSERT_NE(std::string::npos, cry);
        std::string value = text.substr(cry + 5);
        EXPECT_EQ(32u, value.size());
        EXPECT_EQ(std::string::npos, value.find_first_not_of("0123456789ABCDEF")) << value;
        access.insert(value);
    }
    EXPECT_EQ(2u, access.size()) << "every upload gets its own value";
    strcpy(rsp.stUploadURL, "nothing-to-parse");
    m_sim->ClearActions();
    EXPECT_EQ(KEP_FAIL, m_dev->VcuGetUploadImgRsp(rsp));
    EXPECT_TRUE(m_sim->Actions("upload_url").empty());
    m_sim->SetError("cfg:upload_url", PU_ERROR_CODE_SET_FAILED);
    strcpy(rsp.stUploadURL, "http://10.0.0.9:8080/upload?sessionid=abc");
    EXPECT_EQ(KEP_VUZ_GET_SNAP_SHOT_ERROR, m_dev->VcuGetUploadImgRsp(rsp));
}

TEST_F(VantorDevMaintTest, GuardRebootAndRefusedRequests) {
    ASSERT_EQ(0, m_dev->SetAlarmGuard(false));
    EXPECT_EQ(1, m_sim->GuardState());
    m_sim->SetError("guard", PU_ERROR_CODE_SET_FAILED);
    EXPECT_EQ(KEP_VUZ_MAIN_DEV_ALARM_GUARD_ERROR, m_dev->SetAlarmGuard(true));
    EXPECT_EQ(KEP_VUZ_MAIN_DEV_ALARM_UNGUARD_ERROR, m_dev->SetAlarmGuard(false));
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_dev->SendGpsPositionSubscribe(1, "", "", 1, "", ""));
    ASSERT_EQ(0, m_dev->ReBoot(1));
    EXPECT_EQ(1u, m_sim->Actions("restore").size());
    m_sim->SetError("reboot", PU_ERROR_CODE_SET_FAILED);
    EXPECT_EQ(KEP_VUZ_REBOOT_MAIN_DEV_ERROR, m_dev->ReBoot(0));
    m_dev->ResetLogin();
    EXPECT_EQ(KEP_VUZ_DEV_LOGIN_HANDLE_INVALID, m_dev->ReBoot(0));
    EXPECT_EQ(KEP_FAIL, m_dev->SetAlarmGuard(true));
    std::string name;
    EXPECT_EQ(KEP_VUZ_DEV_LOGIN_HANDLE_INVALID, m_dev->GetDevCfg(name));
}

TEST_F(VantorDevMaintTest, ClockSynchronisationUsesTheHostZone) {
    m_dev->SynDeviceTime();
    PU_SYSTEM_TIME sent{};
    ASSERT_TRUE(m_sim->Record("time", 0, sent));
    tzset();
    EXPECT_EQ(static_cast<LONG>(timezone / -3600), kep::test::Val(sent.lTimeZone));
    EXPECT_EQ(0u, kep::test::Val(sent.ulDotTimeZone));
    EXPECT_EQ(14u, (std::string(sent.stSystime.szYear) + sent.stSystime.szMonth + sent.stSystime.szDay +
                    sent.stSystime.szHour + sent.stSystime.szMinute + sent.stSystime.szSecond)
                       .size());
    m_sim->SetError("cfg:time:set", PU_ERROR_CODE_SET_FAILED);
    m_dev->SynDeviceTime();  // a refusal is only logged
}

TEST_F(VantorDevMaintTest, IpcaTaskAndCacheRecording) {
    IPCA_RULE rule;
    memset(&rule, 0, sizeof(rule));
    rule.unEnable = 1;
    strcpy(rule.szSrcIp, "10.0.0.1");
    strcpy(rule.szMcpIp, "10.0.0.254");
    rule.uiMcpPort = 9000;
    rule.ulTaskId = 77;
    ASSERT_EQ(0, m_dev->SetIPCA(rule));
    PU_IPCA_RULES sent{};
    ASSERT_TRUE(m_sim->Record("ipca", 0, sent));
    EXPECT_STREQ("127.0.0.1", sent.szDcpIp) << "the device's own address";
    EXPECT_EQ(9000u, kep::test::Val(sent.ulMcpPort));
    EXPECT_EQ(77u, kep::test::Val(sent.ulInstanceId));
    struct Case {
        uint64_t err;
        int code;
    } cases[] = {
        {10004, KEP_VUZ_SET_IPCA_PARAM_ERROR}, {10003, KEP_VUZ_DEV_UN_SUPPORT}, {5, KEP_VUZ_GET_NET_PARAM_ERROR}};
    for (const Case& c : cases) {
        m_sim->SetError("cfg:ipca", c.err);
        EXPECT_EQ(c.code, m_dev->SetIPCA(rule)) << c.err;
    }
    ASSERT_EQ(0, m_dev->SetCacheRecord(false));
    VUZ_DEVICE_ABILITY_INFO ability;
    ASSERT_EQ(0, m_dev->GetDeviceAbility(ability));
    EXPECT_EQ(0, kep::test::Val(ability.IsSupportCache));
    m_sim->SetError("set_cache_record", 10003);
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_dev->SetCacheRecord(true));
}

TEST_F(VantorDevMaintTest, DeviceLogsArePagedAlongOneOrAllTypes) {
    struct Case {
        const char* name;
        uint32_t type;
        uint32_t begin, end;
        uint64_t alarm, except, operation;
        size_t texts;
        const char* first;
        uint32_t total, endOut;
    } cases[] = {
        {"alarm logs, first ten", 1, 0, 10, 25, 0, 0, 10, "3-1", 25, 10},
        {"alarm logs over two pages", 1, 0, 100, 45, 0, 0, 45, "3-1", 45, 45},
        {"exception logs", 2, 1, 5, 0, 9, 0, 5, "2-1", 9, 5},
        {"operation logs", 3, 3, 4, 0, 0, 9, 2, "1-3", 9, 4},
        {"all types, window in the second type", 0, 12, 20, 10, 20, 30, 9, "2-2", 60, 20},
        {"all types, window across two types", 0, 9, 12, 10, 20, 30, 4, "3-9", 60, 12},
    };
    for (const Case& c : cases) {
        m_sim->SetLogCount(PU_LOG_TYPE_ALARM, c.alarm);
        m_sim->SetLogCount(PU_LOG_TYPE_EXCEPT, c.except);
        m_sim->SetLogCount(PU_LOG_TYPE_OPERATION, c.operation);
        PU_VUZ_LOG_INFO q{};
        memset(&q, 0, sizeof(q));
        strcpy(q.chStartDate, "20240101000000");
        strcpy(q.chEndDate, "20240102000000");
        q.nLogType = c.type;
        q.nBeginIndex = c.begin;
        q.nEndIndex = c.end;
        std::list<std::string> lines;
        ASSERT_EQ(0, m_dev->GetPuLogInfo(q, lines)) << c.name;
        ASSERT_EQ(c.texts, lines.size()) << c.name;
        EXPECT_EQ(c.first, lines.front()) << c.name;
        EXPECT_EQ(c.total, kep::test::Val(q.nTotalNum)) << c.name;
        EXPECT_EQ(c.endOut, kep::test::Val(q.nEndIndex)) << c.name;
    }
    std::list<std::string> across;
    PU_VUZ_LOG_INFO q{};
    memset(&q, 0, sizeof(q));
    q.nBeginIndex = 9;
    q.nEndIndex = 12;
    ASSERT_EQ(0, m_dev->GetPuLogInfo(q, across));
    EXPECT_EQ((std::list<std::string>{"3-9", "3-10", "2-1", "2-2"}), across);

    m_sim->SetError("cfg:log", PU_ERROR_CODE_GET_FAILED);
    memset(&q, 0, sizeof(q));
    q.nLogType = 1;
    q.nEndIndex = 10;
    std::list<std::string> none;
    EXPECT_EQ(0, m_dev->GetPuLogInfo(q, none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(0u, kep::test::Val(q.nTotalNum));
}

}  // namespace
