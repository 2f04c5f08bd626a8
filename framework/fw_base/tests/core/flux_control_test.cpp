#include "BPDirectory.h"
#include "core_test_support.h"
#include "kep_test_util.h"

using namespace coretest;

namespace {

class FluxControlTest : public CoreTest {
protected:
    BP::CFluxControl& flux = BP::CFluxControl::Instance();

    // Writes fluxControl.xml into a temporary home's config folder and reads it.
    void LoadConfig(const std::string& xml) {
        kep::test::writeFile(m_home.file("config/fluxControl.xml"), xml);
        set_home_directory(m_home.path());
        flux.Init();
    }
    unsigned short Level(int type) {
        unsigned short level = 99;
        EXPECT_EQ(0, flux.GetLevelOfMsg(type, level));
        return level;
    }
    unsigned short Limit(int level) {
        unsigned short limit = 999;
        EXPECT_EQ(0, flux.GetLimitOfLevel(level, limit));
        return limit;
    }

    kep::test::TempDir m_home{"fluxctl"};
};

TEST_F(FluxControlTest, AllowPushByFill) {
    flux.SetLevelOfMsg(0x0300, 1);
    flux.SetLimitOfLevel(1, 0);
    struct Case {
        int type;
        int capacity;
        int count;
        bool allowed;
        unsigned short level;
    };
    const Case cases[] = {
        {0x0101, 3000, 2999, true, 0},   // fill 99
        {0x0101, 3000, 3000, false, 0},  // fill 100
        {0x0300, 3000, 0, false, 1},     // limit 0 refuses always
        {-1, 3000, 0, false, 77},        // out of range: level untouched
        {65536, 3000, 0, false, 77},    {0x0101, 0, 0, false, 77}, {0x0101, 3000, -1, false, 77},
    };
    for (const Case& c : cases) {
        unsigned short level = 77;
        EXPECT_EQ(c.allowed, flux.CheckIfAllowPush(c.type, c.capacity, c.count, level)) << c.type << " " << c.count;
        EXPECT_EQ(c.level, level) << c.type;
    }
}

TEST_F(FluxControlTest, ResumeAtSeventyPercentOfLimit) {
    flux.SetLimitOfLevel(1, 90);
    struct Case {
        int capacity;
        int count;
        unsigned short level;
        bool resumed;
    };
    const Case cases[] = {
        {3000, 2129, 0, true},   // fill 70
        {3000, 2130, 0, false},  // fill 71
        {100, 62, 1, true},      // 90 * 0.7 is just below 63
        {100, 63, 1, false},    {0, 0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.resumed, flux.CheckIfResume(c.capacity, c.count, c.level)) << c.count;
    }
}

TEST_F(FluxControlTest, SettersCheckRanges) {
    unsigned short value = 0;
    EXPECT_EQ(1, flux.SetLevelOfMsg(65536, 1));
    EXPECT_EQ(1, flux.GetLevelOfMsg(-1, value));
    EXPECT_EQ(1, flux.SetLimitOfLevel(4, 10));
    EXPECT_EQ(1, flux.GetLimitOfLevel(-1, value));
    EXPECT_EQ(0, flux.SetLevelOfMsg(65535, 3));
    EXPECT_EQ(3, Level(65535));
    flux.Uninit();
    EXPECT_EQ(0, Level(65535));
}

TEST_F(FluxControlTest, ReadsLevelsLimitsAndSegments) {
    LoadConfig(R"(<?xml version="1.0"?>
<LoadLimitList>
  <LoadLimit>
    <LimitLevel>1</LimitLevel>
    <MsgQueueLimit>80</MsgQueueLimit>
    <MsgTypeList>
      <MsgTypeSegment Begin="10" End="1f"/>
      <MsgTypeSegment Begin="0x200" End="0x202"/>
      <MsgTypeSegment Begin="30" End="20"/>
    </MsgTypeList>
  </LoadLimit>
  <LoadLimit>
    <LimitLevel>2</LimitLevel>
    <MsgQueueLimit>60</MsgQueueLimit>
    <MsgTypeList>
      <MsgTypeSegment Begin="1e" End="1e"/>
      <MsgTypeSegment Begin="" End="40"/>
      <MsgTypeSegment Begin="41" End="10000"/>
      <MsgTypeSegment Begin="ffff" End="ffff"/>
    </MsgTypeList>
  </LoadLimit>
</LoadLimitList>)");
    EXPECT_EQ(80, Limit(1));
    EXPECT_EQ(60, Limit(2));
    EXPECT_EQ(100, Limit(0));
    EXPECT_EQ(100, Limit(3));
    struct Case {
        int type;
        unsigned short level;
    };
    const Case cases[] = {{0x0f, 0},  {0x10, 1},  {0x1d, 1},  {0x1e, 2}, {0x1f, 1}, {0x20, 0},  {0x30, 0},
                          {0x200, 1}, {0x202, 1}, {0x203, 0}, {0x40, 0}, {0x41, 0}, {0xffff, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.level, Level(c.type)) << std::hex << c.type;
    }
    flux.Uninit();
    EXPECT_EQ(0, Level(0x10));
    EXPECT_EQ(100, Limit(1));
}

TEST_F(FluxControlTest, InvalidEntriesAreSkipped) {
    LoadConfig(R"(<LoadLimitList>
  <LoadLimit><LimitLevel>04</LimitLevel><MsgQueueLimit>10</MsgQueueLimit>
    <MsgTypeList><MsgTypeSegment Begin="1" End="2"/></MsgTypeList></LoadLimit>
  <LoadLimit><LimitLevel>-1</LimitLevel><MsgQueueLimit>10</MsgQueueLimit>
    <MsgTypeList><MsgTypeSegment Begin="1" End="2"/></MsgTypeList></LoadLimit>
  <LoadLimit><LimitLevel>4</LimitLevel><MsgQueueLimit>10</MsgQueueLimit></LoadLimit>
  <LoadLimit><LimitLevel>1</LimitLevel><MsgQueueLimit>101</MsgQueueLimit>
    <MsgTypeList><MsgTypeSegment Begin="3" End="4"/></MsgTypeList></LoadLimit>
  <LoadLimit><LimitLevel>2</LimitLevel><MsgQueueLimit>050</MsgQueueLimit></LoadLimit>
  <LoadLimit><MsgQueueLimit>10</MsgQueueLimit></LoadLimit>
  <LoadLimit><LimitLevel>3</LimitLevel><MsgQueueLimit>5</MsgQueueLimit></LoadLimit>
  <LoadLimit/>
</LoadLimitList>)");
    EXPECT_EQ(0, Level(1));
    EXPECT_EQ(0, Level(3));
    EXPECT_EQ(100, Limit(1));
    EXPECT_EQ(100, Limit(2));
    EXPECT_EQ(5, Limit(3));  // the limit is set even without a type list
}

TEST_F(FluxControlTest, MissingOrBrokenFileKeepsDefaults) {
    set_home_directory(m_home.path());
    flux.Init();  // no file
    EXPECT_EQ(100, Limit(0));
    LoadConfig("<LoadLimitList><LoadLimit>");
    EXPECT_EQ(100, Limit(0));
    LoadConfig("<Other/>");
    EXPECT_EQ(100, Limit(0));
}

}  // namespace
