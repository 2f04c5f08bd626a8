#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "BPTimeStr.h"

namespace {

// Sets the process's time zone for the lifetime of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        m_hadOld = old != nullptr;
        if (m_hadOld) {
            m_old = old;
        }
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (m_hadOld) {
            ::setenv("TZ", m_old.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::string m_old;
    bool m_hadOld;
};

TEST(TimeStrTest, WritesUtcWhateverTheLocalZone) {
    const struct {
        time_t t;
        const char* format;
        const char* expected;
    } cases[] = {
        {1, "YYYYMMDDhhmmss", "19700101000001"},           {1, "YYYYMMDDThhmmssZ", "19700101T000001Z"},
        {1, "YYYY-MM-DD hh:mm:ss", "1970-01-01 00:00:01"}, {1, "", "1970-01-01 00:00:01"},
        {1709164800, "YYYYMMDDhhmmss", "20240229000000"},  {1719853200, "YYYYMMDDThhmmssZ", "20240701T170000Z"},
        {4102444799, "YYYYMMDDhhmmss", "20991231235959"},
    };
    for (const char* tz : {"UTC0", "CST-8", "EST5EDT,M3.2.0,M11.1.0"}) {
        ScopedTimeZone zone(tz);
        for (const auto& c : cases) {
            char buffer[64] = {0};
            ASSERT_EQ(buffer, BP::time2str(buffer, sizeof(buffer), c.t, c.format)) << tz << " " << c.t;
            EXPECT_STREQ(c.expected, buffer) << tz << " " << c.t << " " << c.format;
        }
    }
}

TEST(TimeStrTest, RefusesBadArgumentsAndShortBuffers) {
    char buffer[64] = {0};
    EXPECT_EQ(nullptr, BP::time2str(buffer, sizeof(buffer), 0, "YYYYMMDDhhmmss"));
    EXPECT_EQ(nullptr, BP::time2str(buffer, sizeof(buffer), -5, "YYYYMMDDhhmmss"));
    EXPECT_EQ(nullptr, BP::time2str(nullptr, 64, 1, "YYYYMMDDhhmmss"));
    EXPECT_EQ(nullptr, BP::time2str(buffer, sizeof(buffer), 1, nullptr));
    // Exactly as long as the format: no room for the terminator.
    EXPECT_EQ(nullptr, BP::time2str(buffer, 14, 1, "YYYYMMDDhhmmss"));
    EXPECT_EQ(nullptr, BP::time2str(buffer, 16, 1, "YYYYMMDDThhmmssZ"));
    EXPECT_EQ(buffer, BP::time2str(buffer, 15, 1, "YYYYMMDDhhmmss"));
    // A short format text with the longer display layout: the text must fit whole.
    EXPECT_EQ(nullptr, BP::time2str(buffer, 10, 1, "x"));
    EXPECT_EQ(buffer, BP::time2str(buffer, 20, 1, "x"));
    EXPECT_STREQ("1970-01-01 00:00:01", buffer);
}

TEST(TimeStrTest, ReadsLocalTimeWithoutDaylightSaving) {
    const struct {
        const char* tz;
        const char* text;
        time_t expected;
    } cases[] = {
        {"UTC0", "19700101000001", 1},
        {"UTC0", "20240229123045", 1709209845},
        {"UTC0", "20240229123045.123Z", 1709209845},  // only the first 14 characters
        {"CST-8", "19700101080000", 0},
        {"CST-8", "20240229203045", 1709209845},
        // Daylight saving is not applied: July is read as standard time (UTC-5).
        {"EST5EDT,M3.2.0,M11.1.0", "20240701120000", 1719853200},
        {"EST5EDT,M3.2.0,M11.1.0", "20240115120000", 1705338000},
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.tz);
        EXPECT_EQ(c.expected, BP::str2time(c.text)) << c.tz << " " << c.text;
    }
}

TEST(TimeStrTest, RefusesShortOrNonNumericText) {
    ScopedTimeZone zone("UTC0");
    for (const char* text : {"", "2024022912304", "2024-02-29 12:30:45", "2024022912304x", " 20240229123045"}) {
        EXPECT_EQ(-1, BP::str2time(text)) << text;
    }
    EXPECT_EQ(-1, BP::str2time(nullptr));
}

TEST(TimeStrTest, RoundTripIsExactInUtcAndShiftedByTheZoneOffsetElsewhere) {
    const time_t samples[] = {1, 86399, 951782400, 1709209845, 2147483647, 4102444799};
    const struct {
        const char* tz;
        time_t offset;  // seconds east of UTC
    } zones[] = {{"UTC0", 0}, {"CST-8", 8 * 3600}, {"NPT-5:45", 5 * 3600 + 45 * 60}, {"HST10", -10 * 3600}};
    for (const auto& zone : zones) {
        ScopedTimeZone scoped(zone.tz);
        for (time_t t : samples) {
            char buffer[32] = {0};
            ASSERT_NE(nullptr, BP::time2str(buffer, sizeof(buffer), t, "YYYYMMDDhhmmss"));
            // The text is UTC, the reader takes it as local time.
            EXPECT_EQ(t - zone.offset, BP::str2time(buffer)) << zone.tz << " " << buffer;
        }
    }
}

}  // namespace
