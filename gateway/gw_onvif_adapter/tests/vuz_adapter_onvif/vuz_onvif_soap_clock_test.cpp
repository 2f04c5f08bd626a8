// Device clock and NTP settings read and written on the simulator.
#include <cstring>

#include "AdapterConfigRecords.h"
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"
#include "vuz_onvif_config_mgr.h"

namespace {

PU_TIME_CONF_STRU Conf(int type, int offset, bool dst = false) {
    PU_TIME_CONF_STRU conf;
    memset(&conf, 0, sizeof(conf));
    strcpy(conf.Brand, "ACME");
    strcpy(conf.Model, "M1");
    conf.nTimeType = static_cast<uint8_t>(type);
    conf.nDevTimeZone = offset;
    conf.bDevDSTType = dst;
    return conf;
}

class ClockTest : public OnvifSessionTest {
protected:
    void SetUp() override {
        COnvifConfigManager::Destroy();
        kep::test::writeFile(m_dir.file("tz.xml"),
                             "<OnvifTimeZoneList><FirmwareVersion name=\"Default\">"
                             "<OnvifTimeZone name=\"Beijing\" DaylightSavings=\"CST-8CDT\" MinSec=\"28800\" "
                             "MaxSec=\"32400\" OffsetSec=\"28800\">CST-8</OnvifTimeZone>"
                             "<OnvifTimeZone name=\"Moon\" DaylightSavings=\"UNSUPPORT\" MinSec=\"3600\" "
                             "MaxSec=\"7200\" OffsetSec=\"3600\">UNSUPPORT</OnvifTimeZone>"
                             "</FirmwareVersion></OnvifTimeZoneList>");
        ASSERT_EQ(0, COnvifConfigManager::Instance()->LoadOnvifTimeZoneConfig(m_dir.file("tz.xml").c_str(), "ACME"));
    }
    void TearDown() override { COnvifConfigManager::Destroy(); }
    kep::test::TempDir m_dir{"onvif-clock"};
};

}  // namespace

TEST_F(ClockTest, ReadsTypeZoneAndNtpServers) {
    ASSERT_EQ(0, LogOn(R"({"auth":"digest","clock":{"type":"NTP","dst":true,"tz":"CST-8",
        "ntp":["DNS:pool.example","IPv6:fe80::1","IPv4:10.0.0.1"]}})"));
    PU_TIME_CONF_STRU conf = Conf(0, 0);
    ASSERT_EQ(0, m_soap->GetSystemTimePara(conf));
    EXPECT_EQ(1, conf.nTimeType);
    EXPECT_TRUE(conf.bDevDSTType);
    EXPECT_EQ(28800, conf.nDevTimeZone) << "from the vendor table";
    ASSERT_EQ(0, m_soap->GetNtpPara(conf));
    EXPECT_EQ(1, conf.nNTPType);
    EXPECT_STREQ("pool.example", conf.uNTPDnsName);
    EXPECT_STREQ("fe80::1", conf.uNTPServerIP) << "the first IP host wins";
    EXPECT_EQ(1, conf.nNTPIPType);
    tt__Date date;
    tt__Time time;
    ASSERT_EQ(0, m_soap->GetSystemDateAndTime(date, time));
    EXPECT_GE(date.Year, 2024);
}

TEST_F(ClockTest, UnknownZoneFallsBackToFuzzyOrMarker) {
    ASSERT_EQ(0, LogOn(R"({"clock":{"tz":"GMT+05:30"}})"));
    PU_TIME_CONF_STRU conf = Conf(0, 0);
    ASSERT_EQ(0, m_soap->GetSystemTimePara(conf));
    EXPECT_EQ(-19800, conf.nDevTimeZone) << "no table entry: fuzzy parse";
    PU_TIME_CONF_STRU other = Conf(0, 0);
    strcpy(other.Brand, "NOBODY");
    ASSERT_EQ(0, m_soap->GetSystemTimePara(other));
    EXPECT_EQ(20, other.nDevTimeZone) << "no table for the brand: unknown";
}

TEST_F(ClockTest, WritesZoneAndTypeOrRefuses) {
    ASSERT_EQ(0, LogOn(R"({"clock":{"type":"NTP","tz":"UTC0"}})"));
    EXPECT_EQ(KEP_VUZ_SET_TIME_PARAM_ERROR, m_soap->SetSystemDateAndTime(Conf(0, 20)));
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_soap->SetSystemDateAndTime(Conf(0, 3600))) << "UNSUPPORT zone";
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_soap->SetSystemDateAndTime(Conf(0, 40000))) << "no entry";
    EXPECT_EQ(KEP_VUZ_TIMEZONE_SHIFT_INVALID, m_soap->SetSystemDateAndTime(Conf(0, 50401)));
    ASSERT_EQ(0, m_soap->SetSystemDateAndTime(Conf(2, 28800, true))) << "type 2 keeps NTP";
    PU_TIME_CONF_STRU read = Conf(0, 0);
    ASSERT_EQ(0, m_soap->GetSystemTimePara(read));
    EXPECT_EQ(1, read.nTimeType);
    EXPECT_TRUE(read.bDevDSTType);
    EXPECT_EQ(28800, read.nDevTimeZone) << "CST-8CDT contains CST-8";
}

TEST_F(ClockTest, NtpSwitchSequence) {
    // A device already in manual mode gets no write: any write would fail.
    ASSERT_EQ(0, LogOn(R"({"clock":{"type":"Manual","tz":"CST-8"},
        "faults":{"SetSystemDateAndTime":{"reason":"refused"}}})"));
    int got = -1;
    EXPECT_EQ(0, m_soap->GetandSetSystemDateAndTime(got, tt__SetDateTimeType__Manual));
    EXPECT_EQ(tt__SetDateTimeType__Manual, got);
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->EnableNTP());

    ASSERT_EQ(0, LogOn(R"({"clock":{"type":"NTP","tz":"CST-8"}})"));
    EXPECT_EQ(0, m_soap->GetandSetSystemDateAndTime(got, tt__SetDateTimeType__Manual));
    EXPECT_EQ(tt__SetDateTimeType__NTP, got);
    PU_TIME_CONF_STRU ntp = Conf(0, 0);
    strcpy(ntp.uNTPServerIP, "10.1.2.3");
    EXPECT_EQ(0, m_soap->SetNtpPara(ntp));
    EXPECT_EQ(0, m_soap->EnableNTP());
    PU_TIME_CONF_STRU read = Conf(0, 0);
    ASSERT_EQ(0, m_soap->GetSystemTimePara(read));
    ASSERT_EQ(0, m_soap->GetNtpPara(read));
    EXPECT_EQ(1, read.nTimeType);
    EXPECT_EQ(28800, read.nDevTimeZone) << "the zone survives the switches";
    EXPECT_STREQ("10.1.2.3", read.uNTPServerIP);
    EXPECT_EQ(0, read.nNTPIPType);
    PU_TIME_CONF_STRU empty = Conf(0, 0);
    EXPECT_EQ(0, m_soap->SetNtpPara(empty)) << "sent with no server";

    ASSERT_EQ(0, LogOn(R"({"clock":{"no_record":true}})"));
    EXPECT_EQ(KEP_NULL_POINTER, m_soap->EnableNTP());
    tt__Date date;
    tt__Time time;
    EXPECT_EQ(KEP_NULL_POINTER, m_soap->GetSystemDateAndTime(date, time));
}
