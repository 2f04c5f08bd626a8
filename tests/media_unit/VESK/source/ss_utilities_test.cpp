// Text and program helpers.
#include "SSUtilities.h"
#include "kep_test_util.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(SSUtilities, DigitAndPathChecks) {
    EXPECT_EQ(0, digit_check(""));
    EXPECT_EQ(0, digit_check("0123"));
    EXPECT_EQ(-1, digit_check("12a"));
    EXPECT_EQ(-1, digit_check(nullptr));
    EXPECT_EQ(0, float_check("1.5"));
    EXPECT_EQ(1, float_check("1,5"));
    EXPECT_EQ(0, ZORV_SS_UTILITIES::checCmdPath("/home/keptool/bin/backup_recordlock.sh"));
    EXPECT_EQ(1, ZORV_SS_UTILITIES::checCmdPath("/bin/sh; rm -rf /"));
    std::string s = "  a b \t ";
    trimString(s);
    EXPECT_EQ("a b \t", s);
    char id[22];
    ASSERT_NE(nullptr, get_devid_for_bsm(id, "12345678901234567890EXTRA", true));
    EXPECT_STREQ("12345678901234567890h", id);
    EXPECT_EQ(32u, ZORV_SS_UTILITIES::getLocalSessionIndex().size());
}

TEST(SSUtilities, RunsAProgramWithArgumentsAndNoShell) {
    kep::test::TempDir dir("mu-run");
    const std::string script = dir.file("tool.sh");
    kep::test::writeFile(script, "#!/bin/sh\nexit $#\n");
    ::chmod(script.c_str(), 0755);
    // Shell characters in an argument stay one argument.
    EXPECT_EQ(2, ZORV_SS_UTILITIES::run_program(script, {"a; exit 9", "$(b)"}));
    EXPECT_EQ(-1, ZORV_SS_UTILITIES::run_program(dir.file("missing"), {}));
    EXPECT_EQ(-1, ZORV_SS_UTILITIES::run_program("relative/tool", {}));
}

}  // namespace

namespace {

// Runs the cases with the zone set to UTC+8 (no daylight saving), then restores it.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had) m_old = old;
        ::setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (m_had) {
            ::setenv("TZ", m_old.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

TEST(SSTimeUtilities, TextsAndTimesRoundTripInAFixedZone) {
    ZoneScope zone("CST-8");
    using namespace ZORV_SS_UTILITIES;
    EXPECT_EQ(-28800, get_time_zone_offset());
    const time_t t = 1704067200;  // 2024-01-01 00:00:00 UTC, 08:00 local
    char buf[32];
    EXPECT_STREQ("20240101080000", time2str(buf, sizeof(buf), static_cast<long>(t)));
    EXPECT_STREQ("20240101080000000", time2millistr(buf, sizeof(buf), static_cast<long>(t)));
    EXPECT_STREQ("20240101080100", time2minutestr(buf, sizeof(buf), static_cast<long>(t)));
    EXPECT_STREQ("20240101T000000Z", time2utcstr(buf, sizeof(buf), static_cast<long>(t), TIME_FORMAT_YYYYMMDDTHHMMSSZ));
    EXPECT_STREQ("", time2str(buf, 14, static_cast<long>(t)));  // no room for the terminator
    EXPECT_EQ(t, str2time("20240101080000"));
    EXPECT_EQ(-1, str2time("2024010108"));
    EXPECT_EQ(t, str2time("2024-01-01 08:00:00", "YYYY-MM-DD hh:mm:ss"));
    EXPECT_EQ(0, str2time("20240101", "YYYYMMDD"));  // no time letters
    EXPECT_EQ(t, utcstr2time("20240101000000", "YYYYMMDDhhmmss"));
    EXPECT_EQ(t, ull2second(20240101080000123ULL));
    EXPECT_EQ(0, ull2second(2024010108000ULL));
    EXPECT_EQ(static_cast<unsigned long long>(t) * 1000 + 123, ULLTimeToMs(20240101080000123ULL));
    EXPECT_EQ(static_cast<unsigned long long>(t) * 1000, ULLTimeToMs(20240101080000ULL));
    EXPECT_EQ(0u, ULLTimeToMs(123ULL));
    int weekDay = -1;
    EXPECT_EQ(t - 8 * 3600, get_midnight(static_cast<long>(t), weekDay));
    EXPECT_EQ(1, weekDay);  // a Monday
}

TEST(SSTimeUtilities, TimeOfDayBitsAndRecordTypeLetters) {
    using namespace ZORV_SS_UTILITIES;
    EXPECT_EQ(86400, hh24miss2second("240000"));
    EXPECT_EQ(3661, hh24miss2second("010101"));
    EXPECT_EQ(-1, hh24miss2second("240001"));
    EXPECT_EQ(-1, hh24miss2second("006000"));
    EXPECT_EQ(-1, hh24miss2second("0101"));
    char bits[9];
    EXPECT_STREQ("10100000", bit2str(bits, 0x05));
    EXPECT_EQ(0x05, str2bit("101"));
    char id[22];
    ASSERT_NE(nullptr, get_devid_for_bsm_by_type(id, sizeof(id), "12345678901234567890", LOCK_RECORD, false));
    EXPECT_STREQ("12345678901234567890l", id);
    EXPECT_EQ(nullptr, get_devid_for_bsm_by_type(id, 21, "12345678901234567890", LOCK_RECORD, false));
    struct Case {
        char letter;
        unsigned char type;
    };
    for (const Case& c : {Case{'M', MANUAL_RECORD}, Case{'a', ALARM_RECORD}, Case{'q', PLAN_RECORD},
                          Case{'W', PRE_TO_RECORD}, Case{'x', RECORD_TYPE_REAL_SNAPSHOT}, Case{'I', 66}}) {
        std::string dev = std::string(20, '0') + c.letter;
        unsigned char type = 0;
        get_record_type_by_devID(dev.c_str(), type);
        EXPECT_EQ(c.type, type) << c.letter;
    }
    unsigned char type = 0;
    get_record_type_by_devID(nullptr, type);
    EXPECT_EQ(RECORD_TYPE_MAX, type);
    EXPECT_TRUE(IsImageIPC(65));
    EXPECT_FALSE(IsImageIPC(2));
    EXPECT_TRUE(hasImgPrefix("DEVICE_IMG_1"));
    EXPECT_EQ(0, trans_dev_vendor("  VanTor "));
    EXPECT_EQ(1, trans_dev_vendor("vantor2"));
    std::vector<std::string> parts;
    SplitString("a,,b,", ",", parts);
    EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), parts);
}

}  // namespace
