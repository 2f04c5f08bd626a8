// Time-zone texts to offsets (fuzzy and by vendor table) and offsets back to
// the vendor's texts.
#include <gtest/gtest.h>

#include <cstring>

#include "AdapterConfigRecords.h"
#include "KepErrorCode.h"
#include "kep_test_util.h"
#include "soapH.h"
#include "vuz_onvif_config_mgr.h"
#include "vuz_onvif_soap.h"

namespace {

PU_TIME_CONF_STRU TimeConf(const char* brand, const char* model, int offset = 20, bool dst = false) {
    PU_TIME_CONF_STRU conf;
    memset(&conf, 0, sizeof(conf));
    strncpy(conf.Brand, brand, sizeof(conf.Brand) - 1);
    strncpy(conf.Model, model, sizeof(conf.Model) - 1);
    conf.nDevTimeZone = offset;
    conf.bDevDSTType = dst;
    return conf;
}

class TimeZoneTest : public ::testing::Test {
protected:
    void SetUp() override { COnvifConfigManager::Destroy(); }
    void TearDown() override { COnvifConfigManager::Destroy(); }
    // A vendor file: one "Default" table and one for model "M1". The wide
    // entry comes first in the file, so it is visited last.
    void LoadVendor() {
        kep::test::writeFile(
            m_dir.file("tz.xml"),
            "<OnvifTimeZoneList>"
            "<FirmwareVersion name=\"Default\">"
            "<OnvifTimeZone name=\"Wide\" DaylightSavings=\"W\" MinSec=\"0\" MaxSec=\"40000\" "
            "OffsetSec=\"123\">WIDE</OnvifTimeZone>"
            "<OnvifTimeZone name=\"Beijing\" DaylightSavings=\"CST-8CDT\" MinSec=\"28800\" MaxSec=\"32400\" "
            "OffsetSec=\"28800\">CST-8</OnvifTimeZone>"
            "<OnvifTimeZone name=\"Paris\" DaylightSavings=\"\" MinSec=\"3600\" MaxSec=\"7200\" "
            "OffsetSec=\"3600\">CET-1</OnvifTimeZone>"
            "</FirmwareVersion>"
            "<FirmwareVersion name=\"M1\">"
            "<OnvifTimeZone name=\"Tokyo\" DaylightSavings=\"UNSUPPORT\" MinSec=\"32400\" MaxSec=\"36000\" "
            "OffsetSec=\"32400\">JST-9</OnvifTimeZone>"
            "</FirmwareVersion></OnvifTimeZoneList>");
        ASSERT_EQ(0, COnvifConfigManager::Instance()->LoadOnvifTimeZoneConfig(m_dir.file("tz.xml").c_str(), "ACME"));
    }
    kep::test::TempDir m_dir{"onvif-tz"};
    COnvifSoap m_soap;
};

}  // namespace

TEST_F(TimeZoneTest, FuzzyMatchOfPosixAndVendorTexts) {
    const struct {
        const char* text;
        int result;
        int offset;
    } cases[] = {
        {"CST-8", 0, 28800},
        {"EST5EDT,M3.2.0,M11.1.0", 0, -18000},
        {"GMT+08:00", 0, -28800},
        {"UTC-05:30", 0, 19800},
        {"GMT+5.5", 0, -19800},
        {"IST-5:30", 0, 19800},
        {"NPT-5:45", 0, 20700},
        {"ACST-9.75", 0, 35100},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 0, 3600},
        {"UTC0", 0, 0},
        {"GMT-14", 0, 50400},
        {"UTC", KEP_FAIL, 20},
        {"", KEP_FAIL, 20},
    };
    for (const auto& c : cases) {
        tt__SystemDateTime sdt;
        tt__TimeZone tz;
        tz.TZ = c.text;
        sdt.TimeZone = &tz;
        PU_TIME_CONF_STRU conf = TimeConf("ACME", "M1");
        EXPECT_EQ(c.result, m_soap.GetUtcOffsetSecByFuzzyMatch(&sdt, conf)) << c.text;
        EXPECT_EQ(c.offset, conf.nDevTimeZone) << c.text;
    }
    PU_TIME_CONF_STRU conf = TimeConf("ACME", "M1");
    EXPECT_EQ(KEP_NULL_POINTER, m_soap.GetUtcOffsetSecByFuzzyMatch(nullptr, conf));
    tt__SystemDateTime noZone;
    EXPECT_EQ(KEP_NULL_POINTER, m_soap.GetUtcOffsetSecByFuzzyMatch(&noZone, conf));
}

TEST_F(TimeZoneTest, VendorTableReadsAndWritesZones) {
    LoadVendor();
    tt__SystemDateTime sdt;
    tt__TimeZone tz;
    sdt.TimeZone = &tz;
    // Model M1 has its own table; another model falls back to Default.
    tz.TZ = "JST-9";
    PU_TIME_CONF_STRU m1 = TimeConf("ACME", "M1");
    EXPECT_EQ(0, m_soap.GetUtcOffsetSec(&sdt, m1));
    EXPECT_EQ(32400, m1.nDevTimeZone);
    PU_TIME_CONF_STRU other = TimeConf("ACME", "M2");
    tz.TZ = "CET-1CEST";
    EXPECT_EQ(0, m_soap.GetUtcOffsetSec(&sdt, other));
    EXPECT_EQ(3600, other.nDevTimeZone);
    tz.TZ = "XYZ";
    other.nDevTimeZone = 20;
    EXPECT_EQ(KEP_FAIL, m_soap.GetUtcOffsetSec(&sdt, other));
    EXPECT_EQ(20, other.nDevTimeZone);
    PU_TIME_CONF_STRU unknown = TimeConf("OTHER", "M1");
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_soap.GetUtcOffsetSec(&sdt, unknown));

    const struct {
        const char* name;
        int offset;
        bool dst;
        int result;
        const char* text;
    } writes[] = {
        {"range start; the later entry wins over the wide one", 3600, false, 0, "CET-1"},
        {"range end excluded: later entry", 7200, false, 0, "WIDE"},
        {"daylight text even when empty", 3600, true, 0, ""},
        {"own entry", 28800, false, 0, "CST-8"},
        {"daylight", 28800, true, 0, "CST-8CDT"},
        {"no entry covers", 45000, false, 0, "kept"},
        {"upper bound in range", 50400, false, 0, "kept"},
        {"above range", 50401, false, KEP_VUZ_TIMEZONE_SHIFT_INVALID, "kept"},
        {"below range", -43201, false, KEP_VUZ_TIMEZONE_SHIFT_INVALID, "kept"},
    };
    for (const auto& w : writes) {
        std::string text = "kept";
        EXPECT_EQ(w.result, m_soap.GetTimeZoneInfoBySec(TimeConf("ACME", "M2", w.offset, w.dst), text)) << w.name;
        EXPECT_EQ(w.text, text) << w.name;
    }
}

TEST_F(TimeZoneTest, DuplicateEntryRejectsTheVendor) {
    kep::test::writeFile(m_dir.file("dup.xml"),
                         "<OnvifTimeZoneList><FirmwareVersion name=\"Default\">"
                         "<OnvifTimeZone name=\"A\" MinSec=\"0\" MaxSec=\"1\" OffsetSec=\"0\">A</OnvifTimeZone>"
                         "<OnvifTimeZone name=\"A\" MinSec=\"0\" MaxSec=\"1\" OffsetSec=\"0\">B</OnvifTimeZone>"
                         "</FirmwareVersion></OnvifTimeZoneList>");
    EXPECT_EQ(1, COnvifConfigManager::Instance()->LoadOnvifTimeZoneConfig(m_dir.file("dup.xml").c_str(), "DUP"));
    EXPECT_EQ(nullptr, COnvifConfigManager::Instance()->GetVendorTimeZoneInfo("DUP", "Default"));
}

TEST_F(TimeZoneTest, OffsetFromClocksAndSpecialParse) {
    tt__SystemDateTime sdt;
    tt__DateTime utc;
    tt__DateTime local;
    tt__Date ud;
    tt__Time ut;
    tt__Date ld;
    tt__Time lt;
    ud.Year = 2026;
    ud.Month = 1;
    ud.Day = 31;
    ut.Hour = 23;
    ld.Year = 2026;
    ld.Month = 2;
    ld.Day = 1;
    lt.Hour = 7;
    utc.Date = &ud;
    utc.Time = &ut;
    local.Date = &ld;
    local.Time = &lt;
    int offset = 0;
    EXPECT_EQ(KEP_FAIL, m_soap.GetUtcOffset(&sdt, offset));
    sdt.UTCDateTime = &utc;
    sdt.LocalDateTime = &local;
    ASSERT_EQ(0, m_soap.GetUtcOffset(&sdt, offset));
    EXPECT_EQ(28800, offset);

    tt__TimeZone tz;
    sdt.TimeZone = &tz;
    tz.TZ = "GMT-08:00,M3.2.0";
    ASSERT_EQ(0, m_soap.GetUtcOffsetSpecial(&sdt, offset));
    EXPECT_EQ(28800, offset);
    tz.TZ = "UTC+05:30";
    ASSERT_EQ(0, m_soap.GetUtcOffsetSpecial(&sdt, offset));
    EXPECT_EQ(-19800, offset);
    EXPECT_EQ(KEP_FAIL, m_soap.GetUtcOffsetSpecial(nullptr, offset));
    tz.TZ = "GMT+99999999999999999999";
    offset = 5;
    EXPECT_EQ(KEP_FAIL, m_soap.GetUtcOffsetSpecial(&sdt, offset)) << "no conversion beyond an int";
    EXPECT_EQ(5, offset);
}
