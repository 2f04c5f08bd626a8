// Camera streams, dynamic stream and image parameters of a lens against the
// simulated device: read-modify-write of the device records.
#include <cstring>

#include "KepErrorCode.h"
#include "kep_test_util.h"
#include "vtsdk_lens_fixture.h"

namespace {

using vtsdk_test::LensFixture;

class VantorLensImageTest : public LensFixture {
protected:
    void SetUp() override {
        LensFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(Connect(Device()));
        m_lens = Lens(0);
        // The device: three streams, NTSC, mirror mode 3 and rate priority 4 (no gateway field).
        PU_VIDEO_STREAM_INFO_V2 info{};
        memset(&info, 0, sizeof(info));
        info.ulChannelId = 101;
        info.enStreamMode = 3;
        for (int i = 0; i < 5; ++i) {
            info.stStreamAttribute[i].enStreamId = i;
            PU_VIDEO_ATTRIBUTE& v = info.stStreamAttribute[i].stVideoAttribute;
            v.ulFrameRate = 25;
            v.ulBitRate = 2048;
            v.enVideoEncodeMode = 96;
            v.enResolution = 21;
            v.enVideoFormat = PU_VIDEO_FORMAT_NTSC;
            v.enMirrorMode = 3;
            v.enRcPriMode = 4;
            v.enPicQuality = 5;
        }
        m_sim->SetRecord("video_stream", 101, &info, sizeof(info));
    }
    void TearDown() override {
        m_lens.reset();
        LensFixture::TearDown();
    }
    static PU_CAMERA_STREAM_CONFIG Conf(const char* format, int n) {
        PU_CAMERA_STREAM_CONFIG c{};
        memset(&c, 0, sizeof(c));
        strcpy(c.strVideoFormat, format);
        c.nStreamNum = n;
        c.nVariableBitRate = -1;
        c.nVariableFrameRate = -1;
        return c;
    }
    static void Stream(_PU_STREAM_PARAM& s, uint32_t type, const char* codec, const char* res, uint32_t rate,
                       uint32_t quality, int32_t smart) {
        s.uiStreamType = type;
        strcpy(s.szStreamEncodeMode, codec);
        strcpy(s.szStreamResolution, res);
        strcpy(s.szStreamBitRateType, "VBR");
        strcpy(s.szProfile, "HP");
        s.uiStreamBitRate = rate;
        s.uiStreamFrameRate = 15;
        s.uiStreamIFrameInterval = 50;
        s.uiPicQuality = quality;
        s.nIntelligenceEncode = smart;
    }
    PU_VIDEO_STREAM_INFO_V2 Stored() {
        PU_VIDEO_STREAM_INFO_V2 info{};
        memset(&info, 0, sizeof(info));
        EXPECT_TRUE(m_sim->Record("video_stream", 101, info));
        return info;
    }
    std::unique_ptr<CVantorLens> m_lens;
};

TEST_F(VantorLensImageTest, StreamSettingsChangeOnlyWhatTheRequestCarries) {
    PU_CAMERA_STREAM_CONFIG c = Conf("PAL", 5);  // at most three entries are read
    Stream(c.stVideoStreamParam[0], 2, "MJPEG", "640*480", 8000, 1, 0);
    Stream(c.stVideoStreamParam[1], 1, "H265", "1920*1080", 4096, 2, 7);
    Stream(c.stVideoStreamParam[2], 6, "H264", "1920*1080", 1, 0, 0);  // ends the walk
    ASSERT_EQ(0, m_lens->SetCameraStreamParam(c));
    PU_VIDEO_STREAM_INFO_V2 info = Stored();
    const PU_VIDEO_ATTRIBUTE& sub = info.stStreamAttribute[1].stVideoAttribute;
    EXPECT_EQ(4096u, kep::test::Val(sub.ulBitRate)) << "MJPEG is capped";
    EXPECT_EQ(66, kep::test::Val(sub.szReserve[1])) << "MJPEG quality 1";
    EXPECT_EQ(5, kep::test::Val(sub.enPicQuality)) << "MJPEG leaves the device's quality";
    EXPECT_EQ(1002, kep::test::Val(sub.enVideoEncodeMode));
    EXPECT_EQ(11, kep::test::Val(sub.enResolution));
    EXPECT_EQ(PU_VIDEO_FORMAT_PAL, kep::test::Val(sub.enVideoFormat));
    const PU_VIDEO_ATTRIBUTE& main = info.stStreamAttribute[0].stVideoAttribute;
    EXPECT_EQ(265, kep::test::Val(main.enVideoEncodeMode));
    EXPECT_EQ(5, kep::test::Val(main.szReserve[3])) << "intelligent encoding 7 is written as 5";
    EXPECT_EQ(5, kep::test::Val(main.enPicQuality));
    EXPECT_EQ(2, kep::test::Val(main.szReserve[0])) << "HP";
    EXPECT_EQ(1, kep::test::Val(main.enBitRateType));
    EXPECT_EQ(3, kep::test::Val(main.enMirrorMode));
    EXPECT_EQ(4, kep::test::Val(main.enRcPriMode));
    EXPECT_EQ(PU_VIDEO_FORMAT_PAL, kep::test::Val(info.stStreamAttribute[2].stVideoAttribute.enVideoFormat));
    EXPECT_EQ(5u, kep::test::Val(info.stStreamAttribute[2].stVideoAttribute.ulFrameRate))
        << "a standard change resets unnamed streams";

    PU_CAMERA_STREAM_CONFIG back{};
    memset(&back, 0, sizeof(back));
    ASSERT_EQ(0, m_lens->GetCameraStreamParam(back));
    EXPECT_EQ(3, kep::test::Val(back.nStreamNum));
    EXPECT_STREQ("PAL", back.strVideoFormat);
    EXPECT_STREQ("1920*1080", back.stVideoStreamParam[0].szStreamResolution);
    EXPECT_STREQ("MAIN", back.stVideoStreamParam[0].szProfile);
    EXPECT_EQ(2u, kep::test::Val(back.stVideoStreamParam[0].uiPicQuality)) << "quality 5 reads as 2";
    EXPECT_STREQ("MJPEG", back.stVideoStreamParam[1].szStreamEncodeMode);
    EXPECT_EQ(2u, kep::test::Val(back.stVideoStreamParam[1].uiStreamType));
    EXPECT_EQ(0, kep::test::Val(back.nVariableBitRate)) << "the device reports variable bit rate off";
}

TEST_F(VantorLensImageTest, RefusedStreamRequestsWriteNothing) {
    PU_VIDEO_STREAM_INFO_V2 before = Stored();
    struct Case {
        const char* name;
        const char* codec;
        const char* res;
        int32_t smart;
        int expected;
    } cases[] = {
        {"intelligent MPEG-4", "MPEG4", "1920*1080", 1, KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR},
        {"unknown resolution", "H264", "1920x1080", 0, KEP_VUZ_DEV_UN_SUPPORT},
    };
    for (const Case& k : cases) {
        PU_CAMERA_STREAM_CONFIG c = Conf("NTSC", 1);
        Stream(c.stVideoStreamParam[0], 1, k.codec, k.res, 1000, 0, k.smart);
        c.nVariableBitRate = 0;
        EXPECT_EQ(k.expected, m_lens->SetCameraStreamParam(c)) << k.name;
        PU_VIDEO_STREAM_INFO_V2 after = Stored();
        EXPECT_EQ(0, memcmp(&before, &after, sizeof(before))) << k.name;
    }
    PU_DYNAMIC_STREAM_INFO d{};
    ASSERT_TRUE(m_sim->Record("dynamic_stream", 101, d)) << "the dynamic part went first";
    EXPECT_EQ(0u, kep::test::Val(d.ulEnable));
    m_sim->SetError("cfg:video_stream:set", PU_ERROR_CODE_INVALID_CHANNEL);
    PU_CAMERA_STREAM_CONFIG c = Conf("NTSC", 1);
    Stream(c.stVideoStreamParam[0], 1, "H264", "1280*720", 1000, 0, 0);
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->SetCameraStreamParam(c));
    m_sim->SetError("cfg:video_stream:set", PU_ERROR_CODE_SET_FAILED);
    EXPECT_EQ(KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR, m_lens->SetCameraStreamParam(c));
}

TEST_F(VantorLensImageTest, DynamicStreamSwitches) {
    PU_DYNAMIC_STREAM_INFO d{};
    memset(&d, 0, sizeof(d));
    d.ulChannelId = 101;
    d.ulDynamicBitRate = 777;
    d.ulEnable = 1;
    m_sim->SetRecord("dynamic_stream", 101, &d, sizeof(d));
    PU_CAMERA_STREAM_CONFIG c = Conf("NTSC", 0);
    m_sim->ClearActions();
    ASSERT_EQ(0, m_lens->SetDynamicStreamInfo(c));
    EXPECT_TRUE(m_sim->Actions("dynamic_stream").empty()) << "-1 and -1 ask nothing";
    c.nVariableBitRate = 0;
    c.nVariableFrameRate = 12;
    ASSERT_EQ(0, m_lens->SetDynamicStreamInfo(c));
    ASSERT_TRUE(m_sim->Record("dynamic_stream", 101, d));
    EXPECT_EQ(0u, kep::test::Val(d.ulEnable));
    EXPECT_EQ(777u, kep::test::Val(d.ulDynamicBitRate)) << "switching off keeps the device's rate";
    EXPECT_EQ(1, kep::test::Val(d.szReserved[0]));
    EXPECT_EQ(12u, kep::test::Val(d.ulDynamicFrameRate));
    PU_CAMERA_STREAM_CONFIG back = Conf("", 0);
    ASSERT_EQ(0, m_lens->GetDynamicStreamInfo(back));
    EXPECT_EQ(12, kep::test::Val(back.nVariableFrameRate));
    EXPECT_EQ(0, kep::test::Val(back.nVariableBitRate));
    m_sim->SetError("cfg:dynamic_stream", PU_ERROR_CODE_INVALID_CHANNEL);
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->GetDynamicStreamInfo(back));
    EXPECT_EQ(-1, kep::test::Val(back.nVariableFrameRate));
}

TEST_F(VantorLensImageTest, ImageAndExtendedImage) {
    PU_VIDEO_DISPLAY_INFO d{};
    memset(&d, 0, sizeof(d));
    d.ulChannelId = 101;
    d.lSharpValue = 40;
    d.usSetBitmap = 9;
    m_sim->SetRecord("video_display", 101, &d, sizeof(d));
    PU_IMAGE_PARAM_CONFIG img{};
    memset(&img, 0, sizeof(img));
    img.nVideoBrightness = -5;
    img.nVideoContrast = 60;
    img.nVideoHue = 50;
    img.nVideoSaturation = 70;
    ASSERT_EQ(0, m_lens->SetImagParam(img));
    ASSERT_TRUE(m_sim->Record("video_display", 101, d));
    EXPECT_EQ(-5, kep::test::Val(d.lBrightValue));
    EXPECT_EQ(15, kep::test::Val(d.usBitMap));
    EXPECT_EQ(40, kep::test::Val(d.lSharpValue));
    PU_IMAGE_PARAM_CONFIG back{};
    memset(&back, 0, sizeof(back));
    ASSERT_EQ(0, m_lens->GetImagParam(back));
    EXPECT_EQ(70, kep::test::Val(back.nVideoSaturation));

    PU_EXTENDED_IMAGE_PARAM_CONFIG ext{};
    memset(&ext, 0, sizeof(ext));
    ext.bWideDynamic = true;
    strcpy(ext.strWideDynamicMode, "ON");
    ext.uiWideDynamicLevel = 7;
    ext.bSharpness = true;
    ext.uiSharpness = 88;
    ext.bWhiteBalanceInfo = true;
    strcpy(ext.strWhiteBalanceMode, "MANUAL");
    ext.uiCrGain = 11;
    ext.uiCbGain = 22;
    ASSERT_EQ(0, m_lens->SetExtImagParam(ext));
    PU_EXTENDED_IMAGE_PARAM_CONFIG got{};
    memset(&got, 0, sizeof(got));
    ASSERT_EQ(0, m_lens->GetExtImagParam(got));
    EXPECT_STREQ("ON", got.strWideDynamicMode);
    EXPECT_EQ(7u, kep::test::Val(got.uiWideDynamicLevel));
    EXPECT_EQ(88u, kep::test::Val(got.uiSharpness));
    EXPECT_STREQ("MANUAL", got.strWhiteBalanceMode);
    EXPECT_EQ(22u, kep::test::Val(got.uiCbGain));
    EXPECT_STREQ("OFF", got.strBacklightMode);
    EXPECT_FALSE(got.bFocusInfo);
    EXPECT_FALSE(got.bStabilizationInfo);
    EXPECT_EQ(4294967295u, kep::test::Val(got.uiX1));

    ext.bWideDynamic = false;
    ext.bSharpness = false;
    strcpy(ext.strWhiteBalanceMode, "manual");
    EXPECT_EQ(KEP_VUZ_SET_EXTIMAGING_PARAM_ERROR, m_lens->SetExtImagParam(ext));
    ext.bWhiteBalanceInfo = false;
    ext.bBacklightInfo = true;
    strcpy(ext.strBacklightMode, "MAYBE");
    EXPECT_EQ(KEP_VUZ_SET_EXTIMAGING_PARAM_ERROR, m_lens->SetExtImagParam(ext));
    m_sim->SetError("cfg:exposure", PU_ERROR_CODE_GET_FAILED);
    EXPECT_EQ(KEP_VUZ_GET_EXTIMAGING_PARAM_ERROR, m_lens->GetExtImagParam(got));
    m_sim->SetError("cfg:video_display:get", PU_ERROR_CODE_INVALID_CHANNEL);
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->SetImagParam(img));
    EXPECT_EQ(KEP_VUZ_GET_IMAGING_PARAM_ERROR, m_lens->GetImagParam(back));
}

TEST_F(VantorLensImageTest, AspectRatioModes) {
    struct Case {
        const char* text;
        int mode;
    } cases[] = {{"1920*1080", 0}, {"640*480", 1}, {"1920x1080", 3}, {"", 3}};
    for (const Case& k : cases) EXPECT_EQ(k.mode, m_lens->GetResolutionModeByString(k.text)) << k.text;
    PU_VIDEO_STREAM_INFO_V2 s{};
    memset(&s, 0, sizeof(s));
    m_lens->SetResolutionMode(s, "640*480");
    EXPECT_EQ(1, kep::test::Val(s.szReserved[1]));
    s.szReserved[1] = 5;
    m_lens->SetResolutionMode(s, "1920*1080");
    EXPECT_EQ(5, kep::test::Val(s.szReserved[1])) << "a device without modes is left alone";
    s.szReserved[1] = static_cast<char>(-1);
    EXPECT_EQ(3, m_lens->GetResolutionMode(s));
}

}  // namespace
