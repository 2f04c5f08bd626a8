// Imaging settings against the simulator: basic values and ranges, the
// extended groups read and written back.
#include <cstring>

#include "AdapterConfigRecords.h"
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

std::string ImagingConfig(const std::string& values) {
    return R"({"profiles":[{"token":"Main","source":"VideoSource_1","encoder":"H264"}],"values":{)" + values + "}}";
}

const char* const kFull =
    R"("img.brightness":"49.9","img.sharpness":"-3.7","img.contrast":"60","img.saturation":"40",
       "img.backlight_mode":"ON","img.exposure_mode":"MANUAL","img.exposure_priority":"LowNoise",
       "img.window":"1 2 3 4","img.exposure_time":"33333","img.gain":"7.9","img.iris":"2.5",
       "img.min_iris":"1","img.max_iris":"8","img.focus_mode":"MANUAL","img.focus_speed":"3",
       "img.near":"2.5","img.far":"12","img.ircut":"AUTO","img.wdr_mode":"ON","img.wdr_level":"50",
       "img.wb_mode":"MANUAL","img.cr":"10","img.cb":"20","img.stab_mode":"Extended")";

}  // namespace

class ImagingTest : public OnvifSessionTest {
protected:
    void Start(const std::string& values) {
        ASSERT_EQ(0, LogOn(ImagingConfig(values)));
        ASSERT_EQ(0, m_soap->LoadProfileTable());
    }
};

TEST_F(ImagingTest, BasicValuesAndRangesAreRead) {
    ASSERT_NO_FATAL_FAILURE(
        Start(std::string(kFull) + R"(,"imgopt.brightness":"0 100","imgopt.sharpness":"-10 10.9")"));
    PU_IMAGE_PARAM_CONFIG conf;
    memset(&conf, 0x55, sizeof(conf));
    ASSERT_EQ(0, m_soap->GetImagingSettings("VideoSource_1", conf));
    EXPECT_EQ(49, +conf.nVideoBrightness);
    EXPECT_EQ(-3, +conf.nVideoHue) << "the hue carries the sharpness";
    EXPECT_EQ(60, +conf.nVideoContrast);
    EXPECT_EQ(40, +conf.nVideoSaturation);
    ASSERT_EQ(0, m_soap->GetImageParamOptions("VideoSource_1", conf));
    EXPECT_TRUE(conf.stPicAbility.bBrightnessExist);
    EXPECT_EQ(100, +conf.stPicAbility.iBrightMax);
    EXPECT_TRUE(conf.stPicAbility.bHueExist);
    EXPECT_EQ(-10, +conf.stPicAbility.iColorMin);
    EXPECT_EQ(10, +conf.stPicAbility.iColorMax);
    EXPECT_FALSE(conf.stPicAbility.bContrastExist);
    EXPECT_EQ(0, +conf.stPicAbility.iContrastMin);
    EXPECT_EQ(255, +conf.stPicAbility.iContrastMax);
    EXPECT_EQ(KEP_FAIL, m_soap->GetImagingSettings("VideoSource_9", conf));
}

TEST_F(ImagingTest, ExtendedGroupsAreConverted) {
    ASSERT_NO_FATAL_FAILURE(Start(std::string(kFull) + R"(,"imgopt.iris":"0.5 16")"));
    PU_EXTENDED_IMAGE_PARAM_CONFIG p;
    memset(&p, 0, sizeof(p));
    ASSERT_EQ(0, m_soap->GetImagExtParam("VideoSource_1", p));
    EXPECT_TRUE(p.bBacklightInfo);
    EXPECT_STREQ("ON", p.strBacklightMode);
    EXPECT_STREQ("MANUAL", p.strExposureMode);
    EXPECT_STREQ("LowNoise", p.strExposurePriority);
    EXPECT_EQ(1u, +p.uiX1);
    EXPECT_EQ(4u, +p.uiY2);
    EXPECT_EQ(33u, +p.uiExposureTime) << "microseconds to milliseconds";
    EXPECT_EQ(7u, +p.uiExposureGain);
    EXPECT_FLOAT_EQ(8.0f, +p.fMaxExposureIris);
    EXPECT_EQ(2500u, +p.uiNearLimit) << "metres to millimetres";
    EXPECT_EQ(9999u, +p.uiFarLimit) << "12 m is cut to 9999";
    EXPECT_STREQ("AUTO", p.strIrCutFilter);
    EXPECT_EQ(50u, +p.uiWideDynamicLevel);
    EXPECT_STREQ("EXTENDED", p.strStabilizationMode);
    EXPECT_TRUE(p.bStabilizationInfo);
    EXPECT_EQ(10u, +p.uiCrGain);
    ASSERT_EQ(0, m_soap->GetOptions("VideoSource_1", p));
    EXPECT_FLOAT_EQ(16.0f, +p.fMaxExposureIris);

    ASSERT_NO_FATAL_FAILURE(Start(R"("img.none":"true","imgopt.no_exposure":"true")"));
    strcpy(p.strFocusMode, "KEEP");
    ASSERT_EQ(0, m_soap->GetImagExtParam("VideoSource_1", p));
    EXPECT_FALSE(p.bBacklightInfo || p.bExposureInfo || p.bFocusInfo || p.bIrCutFilter || p.bWideDynamic ||
                 p.bSharpness || p.bWhiteBalanceInfo || p.bStabilizationInfo);
    EXPECT_STREQ("KEEP", p.strFocusMode);
    p.bExposureInfo = true;
    ASSERT_EQ(0, m_soap->GetOptions("VideoSource_1", p));
    EXPECT_FALSE(p.bExposureInfo);
}

TEST_F(ImagingTest, ExtendedWriteChangesOnlyTheFlaggedGroups) {
    ASSERT_NO_FATAL_FAILURE(Start(std::string(kFull) + R"(,"img.backlight_level":"")"));
    PU_EXTENDED_IMAGE_PARAM_CONFIG p;
    memset(&p, 0, sizeof(p));
    p.bSharpness = true;
    p.uiSharpness = 9;
    ASSERT_EQ(0, m_soap->SetImagExtParam("VideoSource_1", p));
    EXPECT_EQ("9.000000", m_sim->Value("img.sharpness"));
    EXPECT_EQ("true", m_sim->Value("img.persist"));
    EXPECT_EQ("49.900002", m_sim->Value("img.brightness")) << "the device's own value goes back";
    EXPECT_EQ("MANUAL", m_sim->Value("img.exposure_mode"));
    EXPECT_EQ("Extended", m_sim->Value("img.stab_mode"));

    const struct {
        const char* name;
        void (*set)(PU_EXTENDED_IMAGE_PARAM_CONFIG&);
        const char* key;
        const char* value;
    } cases[] = {
        {"backlight without level",
         [](PU_EXTENDED_IMAGE_PARAM_CONFIG& q) {
             q.bBacklightInfo = true;
             strcpy(q.strBacklightMode, "OFF");
             q.uiBacklightLevel = 3;
         },
         "backlight_level", ""},
        {"wdr off has no level",
         [](PU_EXTENDED_IMAGE_PARAM_CONFIG& q) {
             q.bWideDynamic = true;
             strcpy(q.strWideDynamicMode, "on");
             q.uiWideDynamicLevel = 80;
         },
         "wdr_level", ""},
        {"unknown stabilisation is extended",
         [](PU_EXTENDED_IMAGE_PARAM_CONFIG& q) {
             q.bStabilizationInfo = true;
             strcpy(q.strStabilizationMode, "WHATEVER");
         },
         "stab_mode", "Extended"},
        {"exposure time in microseconds",
         [](PU_EXTENDED_IMAGE_PARAM_CONFIG& q) {
             q.bExposureInfo = true;
             strcpy(q.strExposureMode, "AUTO");
             q.uiExposureTime = 40;
         },
         "exposure_time", "40000.000000"},
        {"focus limit in metres",
         [](PU_EXTENDED_IMAGE_PARAM_CONFIG& q) {
             q.bFocusInfo = true;
             q.uiFarLimit = 2500;
         },
         "far", "2.500000"},
        {"ir cut on",
         [](PU_EXTENDED_IMAGE_PARAM_CONFIG& q) {
             q.bIrCutFilter = true;
             strcpy(q.strIrCutFilter, "ON");
         },
         "ircut", "ON"},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Start(kFull)) << c.name;
        PU_EXTENDED_IMAGE_PARAM_CONFIG q;
        memset(&q, 0, sizeof(q));
        c.set(q);
        ASSERT_EQ(0, m_soap->SetImagExtParam("VideoSource_1", q)) << c.name;
        EXPECT_EQ(c.value, m_sim->Value(std::string("img.") + c.key)) << c.name;
    }
}

TEST_F(ImagingTest, CallerSettingsAreSentAsTheyStand) {
    ASSERT_NO_FATAL_FAILURE(Start(kFull));
    tt__ImagingSettings20 settings;
    float brightness = 30;
    settings.Brightness = &brightness;
    ASSERT_EQ(0, m_soap->SetImagingSettings("VideoSource_1", &settings, false));
    settings.Brightness = nullptr;
    EXPECT_EQ("30.000000", m_sim->Value("img.brightness"));
    EXPECT_EQ("", m_sim->Value("img.sharpness"));
    EXPECT_EQ("false", m_sim->Value("img.persist"));
}
