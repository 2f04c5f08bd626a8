// Value conversions between the gateway's records and the device SDK's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kep_test_util.h"
#include "vuz_vantor_convert.h"

namespace {

using namespace VTSDKCONVERT;

TEST(VantorConvert, ResolutionsAndProfilesBothWays) {
    struct Res {
        const char* text;
        int32_t value;
    } rows[] = {{"176*120", 3}, {"2048*1536", 29}, {"1920*1080i", 22}, {"4096*2160", 33}, {"352*288", 4}};
    for (const Res& r : rows) {
        int32_t v = -1;
        ParseResolutionToSkd(r.text, v, 0);
        EXPECT_EQ(kep::test::Val(r.value), v) << r.text;
        char text[17] = {0};
        ParseResolutionToPro(text, sizeof(text), static_cast<unsigned>(r.value));
        EXPECT_STREQ(r.text, text);
    }
    int32_t v = 7;
    ParseResolutionToSkd("1920x1080", v, 0);
    EXPECT_EQ(PU_RESOLUTION_MAX, v);
    char text[17] = {0};
    ParseResolutionToPro(text, sizeof(text), 15);
    EXPECT_STREQ("OTHER", text);
    char small[5] = {0};
    ParseResolutionToPro(small, sizeof(small), 21);
    EXPECT_STREQ("1920", small);

    struct Prof {
        const char* text;
        char profile;
    } profiles[] = {{"BP", 0}, {"MP", 1}, {"HP", 2}, {"MAIN", 0}, {"MAIN10", 1}, {"MAINSP", 2}, {"main", 0}};
    for (const Prof& p : profiles) {
        char out = 9;
        ParseProfileToSdk(p.text, out);
        EXPECT_EQ(kep::test::Val(p.profile), out) << p.text;
    }
    struct Back {
        int32_t codec;
        char profile;
        const char* text;
    } backs[] = {{265, 0, "MAIN"}, {265, 2, "MAIN"}, {96, 1, "MP"}, {96, 2, "HP"}, {96, 7, "BP"}};
    for (const Back& b : backs) {
        char out[17] = {0};
        ParseProfileToPro(b.codec, out, sizeof(out), b.profile);
        EXPECT_STREQ(b.text, out) << b.codec << "/" << static_cast<int>(b.profile);
    }
    char mode[17] = {0};
    ParseEncodeModeToPro(mode, sizeof(mode), 265);
    EXPECT_STREQ("OTHER", mode);
    ParseBitRateTypeToPro(mode, sizeof(mode), 2);
    EXPECT_STREQ("CBR", mode);
}

TEST(VantorConvert, TimesSplitAndJoin) {
    PU_TIME_S t{};
    ParseProRecordTimeTosdk("20240102030405", t);
    EXPECT_STREQ("2024", t.szYear);
    EXPECT_STREQ("01", t.szMonth);
    EXPECT_STREQ("05", t.szSecond);
    char text[15] = {0};
    ParseSdkRecordTimeToPro(text, t);
    EXPECT_STREQ("20240102030405", text);
    char plan[7] = {0};
    ParseSdkRecordPlanTimeToPro(plan, t);
    EXPECT_STREQ("030405", plan);
    strcpy(t.szMonth, "1");
    ParseSdkRecordTimeToPro(text, t);
    EXPECT_STREQ("20241", text) << "a short field ends the text";
    ParseProRecordTimeTosdk("2024", t);
    EXPECT_STREQ("2024", t.szYear);
    EXPECT_STREQ("", t.szMonth) << "a short text leaves the later fields empty";
    ParseProRecordTimeTosdk(nullptr, t);
    EXPECT_STREQ("", t.szYear);
}

TEST(VantorConvert, EnumerationTables) {
    int32_t business = 99;
    struct B {
        uint32_t service;
        int32_t sdk;
    } bs[] = {{1, 0}, {2, 0}, {5, 1}, {6, 2}, {7, 3}, {27, 3}, {28, 3}, {31, 3}, {8, 4}, {3, 4}, {4, 4}};
    for (const B& b : bs) {
        ParseStreamStreamBusinessTypeToSdk(b.service, business);
        EXPECT_EQ(kep::test::Val(b.sdk), business) << b.service << " (3 and 4 leave the previous value)";
    }
    int32_t crypto = 0;
    ParseProSecurityAlgorithmToSdk(1, crypto);
    EXPECT_EQ(4, crypto);
    ParseProSecurityAlgorithmToSdk(6, crypto);
    EXPECT_EQ(4, crypto) << "unlisted: unchanged";
    EXPECT_EQ(PU_BAUD_MAX, ParseProBautRateToSdk(1200));
    EXPECT_EQ(6, ParseProBautRateToSdk(115200));
    EXPECT_EQ(0u, ParseSdkBautRateToPro(PU_BAUD_MAX));
    EXPECT_EQ(921600u, ParseSdkBautRateToPro(9));
    EXPECT_EQ(PU_DATA_BIT_MAX, ParseProDataBitToSdk(9));
    EXPECT_EQ(8u, ParseSdkDataBitToPro(3));
    int32_t wdr = 0;
    ParseBackLightToSdk(wdr, "ON");
    EXPECT_EQ(PU_WDR_SWITCH_MANUAL, wdr);
    char text[8] = {0};
    ParseBackLightToPro(PU_WDR_SWITCH_AUTO, text, sizeof(text));
    EXPECT_STREQ("ON", text);
    BOOL sw = 7;
    EXPECT_EQ(-1, ParseSwitchToSdk(sw, "on"));
    EXPECT_EQ(7, sw);
    EXPECT_EQ(0, ParseSwitchToSdk(sw, "OFF"));
    BOOL wb = 0;
    EXPECT_EQ(5, ParseWhiteBalanceModeToSdk(wb, "MANUAL"));
    EXPECT_EQ(-1, ParseWhiteBalanceModeToSdk(wb, "Manual"));
    char rec[4] = "xyz";
    ParseSdkRecordTypeToPro(rec, sizeof(rec), 3);
    EXPECT_STREQ("xyz", rec);
    ParseSdkRecordTypeToPro(rec, sizeof(rec), 2);
    EXPECT_STREQ("010", rec);
}

}  // namespace
