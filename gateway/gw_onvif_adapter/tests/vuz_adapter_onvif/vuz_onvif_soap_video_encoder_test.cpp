// Video encoder options, reading and writing against the simulator.
#include <climits>
#include <cstring>

#include "AdapterConfigRecords.h"
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

// A source with a main H.264 and a sub JPEG stream, and a spare encoder of each.
std::string EncoderConfig(const std::string& values, const std::string& extra = "") {
    return R"({"spare_encoders":["JPEG","H264"],"profiles":[
        {"token":"Main","source":"VideoSource_1","encoder":"H264"},
        {"token":"Sub","source":"VideoSource_1","encoder":"JPEG"}],"values":{)" +
           values + "}" + extra + "}";
}

_PU_STREAM_PARAM Stream(const char* mode, uint32_t fps, uint32_t bitrate, uint32_t gov, const char* resolution,
                        const char* profile) {
    _PU_STREAM_PARAM p;
    memset(&p, 0, sizeof(p));
    strncpy(p.szStreamEncodeMode, mode, sizeof(p.szStreamEncodeMode) - 1);
    p.uiStreamFrameRate = fps;
    p.uiStreamBitRate = bitrate;
    p.uiStreamIFrameInterval = gov;
    strncpy(p.szStreamResolution, resolution, sizeof(p.szStreamResolution) - 1);
    strncpy(p.szProfile, profile, sizeof(p.szProfile) - 1);
    return p;
}

std::string Token(COnvifSoap& soap, const std::string& profileToken, OnvifTokenType kind) {
    COnvifProfile p;
    p.strProfileToken = profileToken;
    std::string token;
    if (soap.GetProfile(p) == 0) {
        p.mapCfgToken.find(kind, token);
    }
    return token;
}

}  // namespace

class VideoEncoderTest : public OnvifSessionTest {
protected:
    // Logs on, loads the profiles and fills the option cache of VideoSource_1.
    void Start(const std::string& config, bool h265 = false) {
        m_sim = std::make_unique<onvif_test::SimProcess>(config);
        m_dev = std::make_unique<onvif_test::TestOnvifDev>("127.0.0.1", static_cast<uint16_t>(m_sim->Port()));
        m_soap = std::make_unique<COnvifSoap>();
        m_soap->SetProfileSetUpOnLogOn(false);
        std::string stored = m_passwords.Store("admin");
        ASSERT_EQ(0, m_soap->Init(m_sim->DeviceUrl().c_str(), "127.0.0.1", static_cast<uint16_t>(m_sim->Port()),
                                  "admin", stored.c_str(), false, m_dev.get()));
        m_dev->SetIsSupportH265(h265);
        ASSERT_EQ(0, m_soap->LoadProfileTable());
        enProfileAbnormalType flag = ONVIF_PROFILE_ABNORMAL_MAX;
        ASSERT_EQ(0, m_soap->GetVideoEncoderConfigurationOptions("VideoSource_1", flag));
        EXPECT_EQ(ONVIF_PROFILE_ABNORMAL_NORMAL, flag);
    }

    _PU_STREAM_PARAM Read(STREAM_TYPE_EX stream, int expect = 0) {
        PU_CAMERA_STREAM_CONFIG conf;
        memset(&conf, 0, sizeof(conf));
        EXPECT_EQ(expect, m_soap->GetVideoEncoderConfiguration("VideoSource_1", conf, stream));
        return conf.stVideoStreamParam[stream];
    }
};

TEST_F(VideoEncoderTest, MediaOptionsAreCachedOnceAndExported) {
    ASSERT_NO_FATAL_FAILURE(Start(EncoderConfig(
        R"("opt.quality":"0 100","opt.frame_rate":"2 30","opt.bitrate":"32 16000","opt.gov":"5 150",
           "opt.resolutions":"1920*1080 1280*720 1920*1080","opt.h264_profiles":"Baseline High",
           "opt.codecs":"H264 JPEG MPEG4")")));
    enProfileAbnormalType flag;
    EXPECT_EQ(KEP_FAIL, m_soap->GetVideoEncoderConfigurationOptions("VideoSource_1", flag)) << "filled once";
    ONVIF_VIDEO_ENCODER_CFG_OPTIONS cached;
    ASSERT_TRUE(m_soap->FindVideoEncoderOptions("VideoSource_1", cached));
    ASSERT_EQ(2u, cached.size());
    ASSERT_NE(nullptr, cached[0]->pMpeg4Options);
    EXPECT_EQ("VEC_Main", cached[0]->pH264Options->strCfgToken);

    VIDEO_ENCODE_OPTIONS out;
    memset(&out, 0, sizeof(out));
    ASSERT_EQ(0, m_soap->GetVideoEncoderConfigurationOptions("VideoSource_1", out));
    ASSERT_EQ(2u, +out.uiStreamNum);
    ASSERT_EQ(2u, +out.stVideoOptions[0].uiVideoOptionsNum) << "MPEG-4 is never exported";
    const _VIDEO_ENCODE_OPTIONS_UNIT& h264 = out.stVideoOptions[0].stVideoEncodeOptionsUnit[0];
    EXPECT_STREQ("H264", h264.szEncodeModeOption);
    EXPECT_STREQ("1920*1080,1280*720", h264.szResolutionAvailable);
    EXPECT_STREQ("BP,HP", h264.szEncodeProfilesOption);
    EXPECT_EQ(2u, +h264.nFrameRateMin);
    EXPECT_EQ(30u, +h264.nFrameRateMax);
    EXPECT_EQ(32u, +h264.nBitRateMin);
    EXPECT_EQ(16000u, +h264.nBitRateMax);
    EXPECT_EQ(5u, +h264.nIFrameIntervalMin);
    EXPECT_EQ(150u, +h264.nIFrameIntervalMax);
    EXPECT_EQ(100u, +h264.nPicQualityMax);
    const _VIDEO_ENCODE_OPTIONS_UNIT& jpeg = out.stVideoOptions[0].stVideoEncodeOptionsUnit[1];
    EXPECT_STREQ("MJPEG", jpeg.szEncodeModeOption);
    EXPECT_STREQ("", jpeg.szEncodeProfilesOption);
    EXPECT_EQ(KEP_FAIL, m_soap->GetVideoEncoderConfigurationOptions("VideoSource_9", out));

    // A reader keeps its records while the profile table (and the cache) is reloaded.
    ASSERT_EQ(0, m_soap->LoadProfileTable());
    EXPECT_FALSE(m_soap->FindVideoEncoderOptions("VideoSource_1", cached));
    ASSERT_EQ(2u, cached.size());
    EXPECT_EQ(16000, cached[0]->pH264Options->BitrateMax);
}

TEST_F(VideoEncoderTest, OptionsWithoutQualityRangeOrAnswerKeepDefaults) {
    ASSERT_NO_FATAL_FAILURE(Start(EncoderConfig(R"("opt.VEC_Sub.none":"true")")));
    ONVIF_VIDEO_ENCODER_CFG_OPTIONS cached;
    ASSERT_TRUE(m_soap->FindVideoEncoderOptions("VideoSource_1", cached));
    EXPECT_EQ(1u, cached.size()) << "the stream without options leaves no record";
}

TEST_F(VideoEncoderTest, Media2OptionsMapProfileWordsAndTakeJpegFromMedia) {
    ASSERT_NO_FATAL_FAILURE(Start(EncoderConfig(R"("opt.codecs":"H264 JPEG H265","opt.frame_rates":"30 25 5 12.5",
        "opt.h265_profiles":"Main Main10 MainSP","opt.h264_profiles":"Main10 Foo High","opt.gov":"30 1 60")",
                                                R"(,"services":{"media":"/onvif/Media","media2":"/onvif/Media2"})"),
                                  true));
    ONVIF_VIDEO_ENCODER_CFG_OPTIONS cached;
    ASSERT_TRUE(m_soap->FindVideoEncoderOptions("VideoSource_1", cached));
    ASSERT_EQ(2u, cached.size());
    const COnvifVideoEncoderConfigurationOptions& main = *cached[0];
    ASSERT_NE(nullptr, main.pH265Options);
    EXPECT_EQ((std::list<std::string>{"MAIN", "MAIN10", "MAINSP"}), main.pH265Options->ProfilesSupported);
    EXPECT_EQ((std::list<std::string>{"MP", "BP", "HP"}), main.pH264Options->ProfilesSupported);
    EXPECT_EQ(12, main.pH264Options->FrameRateMin) << "first and last numbers only";
    EXPECT_EQ(30, main.pH264Options->FrameRateMax);
    EXPECT_EQ(30, main.pH264Options->GovLengthMin);
    EXPECT_EQ(60, main.pH264Options->GovLengthMax);
    ASSERT_NE(nullptr, main.pMjpegOptions) << "JPEG comes from the media service";

    VIDEO_ENCODE_OPTIONS out;
    memset(&out, 0, sizeof(out));
    ASSERT_EQ(0, m_soap->GetVideoEncoderConfigurationOptions("VideoSource_1", out));
    EXPECT_EQ(3u, +out.stVideoOptions[0].uiVideoOptionsNum);
    EXPECT_STREQ("H265", out.stVideoOptions[0].stVideoEncodeOptionsUnit[1].szEncodeModeOption);
}

TEST(VideoOptionText, RangesAndJoinedLists) {
    const struct {
        const char* text;
        int min;
        int max;
    } ranges[] = {{"1 5 10 30", 1, 30}, {"30 25 5", 5, 30}, {"25", 25, 25}, {nullptr, 0, 0}, {"12.5 x", 0, 12}};
    for (const auto& c : ranges) {
        MinMax mm;
        COnvifSoap::GetMinMax(c.text, mm);
        EXPECT_EQ(c.min, mm.Min) << (c.text ? c.text : "null");
        EXPECT_EQ(c.max, mm.Max) << (c.text ? c.text : "null");
    }
    std::list<std::string> many(30, "1920*1080");  // 30 * 10 - 1 = 299 characters joined
    char field[257];
    memset(field, 'z', sizeof(field));
    COnvifSoap::BuildOptions(field, many, sizeof(field));
    EXPECT_EQ(256u, strlen(field));
    std::list<std::string> none;
    COnvifSoap::BuildOptions(field, none, sizeof(field));
    EXPECT_STREQ("", field);
}

TEST_F(VideoEncoderTest, RequestsAreCheckedAgainstTheStreamOptions) {
    ASSERT_NO_FATAL_FAILURE(Start(EncoderConfig(R"("opt.frame_rate":"0 25","opt.bitrate":"64 8192","opt.gov":"1 100",
                         "opt.resolutions":"1920*1080 1280*720","opt.h264_profiles":"Baseline Main")")));
    const struct {
        const char* name;
        _PU_STREAM_PARAM p;
        STREAM_TYPE_EX stream;
        int result;
    } cases[] = {
        {"all at bounds", Stream("H264", 25, 64, 100, "1920*1080", "MP"), STREAM_TYPE_REAL_MAIN, 0},
        {"frame rate one above", Stream("H264", 26, 64, 1, "1920*1080", "MP"), STREAM_TYPE_REAL_MAIN,
         KEP_VUZ_FRAMERATE_INVALID},
        {"frame rate as -1", Stream("H264", UINT_MAX, 64, 1, "1920*1080", "MP"), STREAM_TYPE_REAL_MAIN,
         KEP_VUZ_FRAMERATE_INVALID},
        {"bit rate one below", Stream("H264", 25, 63, 1, "1920*1080", "MP"), STREAM_TYPE_REAL_MAIN,
         KEP_VUZ_BITRATE_INVALID},
        {"gov above", Stream("H264", 25, 64, 101, "1920*1080", "MP"), STREAM_TYPE_REAL_MAIN,
         KEP_VUZ_IFRAMEINTERVAL_INVALID},
        {"spaced resolution", Stream("H264", 25, 64, 1, "1920 * 1080", "MP"), STREAM_TYPE_REAL_MAIN,
         KEP_VUZ_RESOLUTION_INVALID},
        {"profile", Stream("H264", 25, 64, 1, "1280*720", "HP"), STREAM_TYPE_REAL_MAIN, KEP_VUZ_PROFILE_INVALID},
        {"no H.265 options", Stream("H265", 999, 64, 1, "1920*1080", "MAIN"), STREAM_TYPE_REAL_MAIN,
         KEP_VUZ_UNSUPPORTED_ENCODE_MODE},
        {"unknown mode", Stream("AVS", 25, 64, 1, "1920*1080", "MP"), STREAM_TYPE_REAL_MAIN,
         KEP_VUZ_UNSUPPORTED_ENCODE_MODE},
        {"MJPEG skips gov and profile", Stream("MJPEG", 15, 64, 9999, "1280*720", "??"), STREAM_TYPE_REAL_SUB1, 0},
        {"stream without options", Stream("H264", 25, 64, 1, "1920*1080", "MP"), STREAM_TYPE_REAL_SUB2, KEP_FAIL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, m_soap->IsVideoEncoderConfigurationValid("VideoSource_1", c.p, c.stream)) << c.name;
    }
    EXPECT_EQ(KEP_FAIL, m_soap->IsVideoEncoderConfigurationValid("VideoSource_9", cases[0].p, STREAM_TYPE_REAL_MAIN));
}

TEST_F(VideoEncoderTest, MediaStreamIsReadIntoTheGatewayRecord) {
    const struct {
        const char* name;
        const char* values;
        const char* rateType;
        uint32_t bitrate;
        uint32_t fps;
        uint32_t gov;
    } cases[] = {
        {"limited", R"("enc.VEC_Main.bitrate":"16383")", "CBR", 16383, 25, 50},
        {"16384 means unlimited", R"("enc.VEC_Main.bitrate":"16384","opt.bitrate":"64 9000")", "VBR", 9000, 25, 50},
        {"no rate control", R"("enc.VEC_Main.no_rate_control":"true","opt.bitrate":"64 7000")", "VBR", 7000, 30, 0},
        {"no options", R"("enc.VEC_Main.bitrate":"0","opt.none":"true")", "VBR", 8192, 25, 50},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Start(EncoderConfig(std::string(c.values) + R"(,"enc.VEC_Main.quality":"3.9")")))
            << c.name;
        _PU_STREAM_PARAM p = Read(STREAM_TYPE_REAL_MAIN);
        EXPECT_STREQ(c.rateType, p.szStreamBitRateType) << c.name;
        EXPECT_EQ(c.bitrate, +p.uiStreamBitRate) << c.name;
        EXPECT_EQ(c.fps, +p.uiStreamFrameRate) << c.name;
        EXPECT_EQ(c.gov, +p.uiStreamIFrameInterval) << c.name;
        EXPECT_EQ(3u, +p.uiPicQuality) << c.name;
        EXPECT_STREQ("1920*1080", p.szStreamResolution) << c.name;
        EXPECT_STREQ("H264", p.szStreamEncodeMode) << c.name;
        EXPECT_STREQ("MP", p.szProfile) << c.name;
        EXPECT_EQ(1u, +p.uiStreamType) << c.name;
    }
    _PU_STREAM_PARAM sub = Read(STREAM_TYPE_REAL_SUB1);
    EXPECT_STREQ("MJPEG", sub.szStreamEncodeMode);
    EXPECT_EQ(2u, +sub.uiStreamType);
    Read(STREAM_TYPE_REAL_SUB2, KEP_FAIL);
    EXPECT_EQ(25u, m_soap->GetFrameRateLimit("VideoSource_1", STREAM_TYPE_REAL_MAIN));
    EXPECT_EQ(30u, m_soap->GetFrameRateLimit("VideoSource_1", STREAM_TYPE_REAL_SUB2));
    int interval = -5;
    ASSERT_EQ(0, m_soap->GetVideoEncodingInterval("VideoSource_1", STREAM_TYPE_REAL_MAIN, interval));
    EXPECT_EQ(1, interval);
    EXPECT_EQ(8192, m_soap->GetBitrateLimitMax("VideoSource_1", "H265", STREAM_TYPE_REAL_MAIN));
}

TEST_F(VideoEncoderTest, Media2StreamsAreReadByTokenPrefix) {
    ASSERT_NO_FATAL_FAILURE(
        Start(EncoderConfig(R"("enc.VEC_Main.fps":"12.5","enc.VEC_Main.cbr":"false","enc.VEC_Main.profile":"High",
                         "enc.VEC_Sub.no_rate_control":"true")",
                            R"(,"services":{"media":"/onvif/Media","media2":"/onvif/Media2"})"),
              true));
    PU_CAMERA_STREAM_CONFIG conf;
    memset(&conf, 0, sizeof(conf));
    strcpy(conf.stVideoStreamParam[1].szStreamBitRateType, "KEEP");
    conf.nStreamNum = 4;
    EXPECT_EQ(KEP_FAIL, m_soap->GetVideoEncoderConfiguration2("VideoSource_1", conf)) << "no third stream token";
    const _PU_STREAM_PARAM& main = conf.stVideoStreamParam[0];
    EXPECT_EQ(12u, +main.uiStreamFrameRate);
    EXPECT_STREQ("VBR", main.szStreamBitRateType);
    EXPECT_STREQ("HP", main.szProfile);
    EXPECT_EQ(50u, +main.uiStreamIFrameInterval);
    const _PU_STREAM_PARAM& sub = conf.stVideoStreamParam[1];
    EXPECT_STREQ("MJPEG", sub.szStreamEncodeMode);
    EXPECT_EQ(0u, +sub.uiStreamBitRate);
    EXPECT_STREQ("KEEP", sub.szStreamBitRateType) << "left as it was without rate control";
    conf.nStreamNum = 2;
    EXPECT_EQ(0, m_soap->GetVideoEncoderConfiguration2("VideoSource_1", conf));
    conf.nStreamNum = 0;
    EXPECT_EQ(0, m_soap->GetVideoEncoderConfiguration2("VideoSource_1", conf));
}

TEST_F(VideoEncoderTest, InventoryGroupsByCodecAndMarksUsedEncoders) {
    ASSERT_NO_FATAL_FAILURE(Start(EncoderConfig(R"("x":"1")")));
    ONVIF_PROFILES profiles;
    ASSERT_TRUE(m_soap->FindProfiles("VideoSource_1", profiles));
    ONVIF_ENCODER_CONFS inventory;
    ASSERT_EQ(0, m_soap->GetVideoEncoderConfigurations(inventory, profiles));
    ONVIF_CONFS_STATUS_LIST h264;
    ASSERT_EQ(0, inventory.find(VIDEO_DEC_H264, h264));
    ASSERT_EQ(2u, h264.size());
    EXPECT_STREQ("VEC_Main", h264.front().szConfiguration);
    EXPECT_TRUE(h264.front().bUsed);
    EXPECT_STREQ("VEC_SPARE_2", h264.back().szConfiguration);
    EXPECT_FALSE(h264.back().bUsed);
    ONVIF_CONFS_STATUS_LIST jpeg;
    ASSERT_EQ(0, inventory.find(VIDEO_DEC_MJPEG, jpeg));
    EXPECT_EQ(2u, jpeg.size());

    ASSERT_EQ(0, LogOn(R"({"spare_encoders":["MPEG4"],"profiles":[
        {"token":"Main","source":"VideoSource_1","encoder":"MPEG4"}]})"));
    ONVIF_ENCODER_CONFS none;
    ONVIF_PROFILES empty;
    ASSERT_EQ(0, m_soap->GetVideoEncoderConfigurations(none, empty));
    EXPECT_EQ(0u, none.current_size());
}

TEST_F(VideoEncoderTest, WriteLaysTheRequestOverTheDeviceConfiguration) {
    ASSERT_NO_FATAL_FAILURE(Start(EncoderConfig(R"("enc.VEC_Main.session_timeout":"99000")")));
    tt__VideoEncoderConfiguration req;
    req.Encoding = tt__VideoEncoding__H264;
    req.Quality = -1;
    tt__VideoResolution res;
    res.Width = 1280;
    res.Height = 720;
    req.Resolution = &res;
    tt__VideoRateControl rate;
    rate.FrameRateLimit = 15;
    rate.EncodingInterval = 1;
    rate.BitrateLimit = 2048;
    req.RateControl = &rate;
    tt__H264Configuration h264;
    h264.GovLength = 30;
    h264.H264Profile = tt__H264Profile__High;
    req.H264 = &h264;
    ASSERT_EQ(0,
              m_soap->SetVideoEncoderConfiguration("VideoSource_1", &req, true, VIDEO_DEC_H264, STREAM_TYPE_REAL_MAIN));
    _PU_STREAM_PARAM p = Read(STREAM_TYPE_REAL_MAIN);
    EXPECT_STREQ("1280*720", p.szStreamResolution);
    EXPECT_EQ(15u, +p.uiStreamFrameRate);
    EXPECT_EQ(2048u, +p.uiStreamBitRate);
    EXPECT_EQ(30u, +p.uiStreamIFrameInterval);
    EXPECT_STREQ("HP", p.szProfile);
    EXPECT_EQ(5u, +p.uiPicQuality) << "a negative quality keeps the device's";
    EXPECT_EQ("99000", m_sim->Value("enc.VEC_Main.session_timeout")) << "what the request lacks is written back";
    EXPECT_EQ("true", m_sim->Value("enc.VEC_Main.persist"));
    EXPECT_EQ("VEC_Main", Token(*m_soap, "Main", VIDEO_ENCODE_CONFIG_TOKEN)) << "same codec: no replacement";
    req.Resolution = nullptr;
    req.RateControl = nullptr;
    req.H264 = nullptr;

    EXPECT_EQ(KEP_NULL_POINTER, m_soap->SetVideoEncoderConfiguration("VideoSource_1", nullptr, true, VIDEO_DEC_H264,
                                                                     STREAM_TYPE_REAL_MAIN));
    tt__VideoEncoder2Configuration req2;
    EXPECT_EQ(KEP_PARA_INVALID,
              m_soap->SetVideoEncoderConfiguration2("VideoSource_1", &req2, VIDEO_DEC_H264, STREAM_TYPE_BUTT));
    EXPECT_EQ(KEP_FAIL,
              m_soap->SetVideoEncoderConfiguration("VideoSource_1", &req, true, VIDEO_DEC_H264, STREAM_TYPE_REAL_SUB2));
}

TEST_F(VideoEncoderTest, CodecChangeReplacesTheEncoderAndARefusedWriteUndoesIt) {
    const struct {
        const char* name;
        bool refuse;
    } cases[] = {{"accepted", false}, {"refused", true}};
    for (const auto& c : cases) {
        std::string extra = c.refuse ? R"(,"faults":{"SetVideoEncoderConfiguration":{"reason":"busy"}})" : "";
        ASSERT_NO_FATAL_FAILURE(Start(EncoderConfig(R"("x":"1")", extra))) << c.name;
        ONVIF_PROFILES profiles;
        ASSERT_TRUE(m_soap->FindProfiles("VideoSource_1", profiles));
        profiles[0]->mapCfgToken.bind(VIDEO_ENCODE_CONFIG_COMPATIBLE_TOKEN, "VEC_SPARE_1");
        EXPECT_EQ(enOnvif_Change_Video_Encoder_By_Replace_Cfg,
                  m_soap->IsSupportChangeVideoEncoder("VideoSource_1", VIDEO_DEC_MJPEG, STREAM_TYPE_REAL_MAIN));
        tt__VideoEncoderConfiguration req;
        req.Encoding = tt__VideoEncoding__JPEG;
        req.Quality = 4;
        int r =
            m_soap->SetVideoEncoderConfiguration("VideoSource_1", &req, false, VIDEO_DEC_MJPEG, STREAM_TYPE_REAL_MAIN);
        std::string now;
        std::string alternative;
        profiles[0]->mapCfgToken.find(VIDEO_ENCODE_CONFIG_TOKEN, now);
        profiles[0]->mapCfgToken.find(VIDEO_ENCODE_CONFIG_COMPATIBLE_TOKEN, alternative);
        if (c.refuse) {
            EXPECT_EQ(KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR, r) << c.name;
            EXPECT_EQ("VEC_Main", now) << c.name;
            EXPECT_EQ("VEC_SPARE_1", alternative) << c.name;
            EXPECT_EQ(VIDEO_DEC_H264, profiles[0]->enVideoFormat) << c.name;
            EXPECT_EQ("VEC_Main", Token(*m_soap, "Main", VIDEO_ENCODE_CONFIG_TOKEN)) << c.name;
        } else {
            EXPECT_EQ(0, r) << c.name;
            EXPECT_EQ("VEC_SPARE_1", now) << c.name;
            EXPECT_EQ("VEC_Main", alternative) << c.name;
            EXPECT_EQ(VIDEO_DEC_MJPEG, profiles[0]->enVideoFormat) << c.name;
            EXPECT_EQ("VEC_SPARE_1", Token(*m_soap, "Main", VIDEO_ENCODE_CONFIG_TOKEN)) << c.name;
        }
    }
    // Without an alternative the codec change is a modification of the same encoder.
    ASSERT_NO_FATAL_FAILURE(Start(EncoderConfig(R"("x":"1")")));
    tt__VideoEncoderConfiguration req;
    req.Encoding = tt__VideoEncoding__JPEG;
    req.Quality = 4;
    ASSERT_EQ(
        0, m_soap->SetVideoEncoderConfiguration("VideoSource_1", &req, false, VIDEO_DEC_MJPEG, STREAM_TYPE_REAL_MAIN));
    EXPECT_EQ("VEC_Main", Token(*m_soap, "Main", VIDEO_ENCODE_CONFIG_TOKEN));
    EXPECT_STREQ("MJPEG", Read(STREAM_TYPE_REAL_MAIN).szStreamEncodeMode);
}

TEST_F(VideoEncoderTest, Media2WriteTakesOnlyWhatBothSidesHave) {
    ASSERT_NO_FATAL_FAILURE(Start(EncoderConfig(R"("enc.VEC_Main.profile":"none")",
                                                R"(,"services":{"media":"/onvif/Media","media2":"/onvif/Media2"})"),
                                  true));
    tt__VideoEncoder2Configuration req;
    req.Encoding = "H264";
    req.Quality = 2;
    int gov = 77;
    req.GovLength = &gov;
    std::string profile = "High";
    req.Profile = &profile;
    tt__VideoRateControl2 rate;
    rate.FrameRateLimit = 10;
    rate.BitrateLimit = 1000;
    req.RateControl = &rate;
    ASSERT_EQ(0, m_soap->SetVideoEncoderConfiguration2("VideoSource_1", &req, VIDEO_DEC_H264, STREAM_TYPE_REAL_MAIN));
    PU_CAMERA_STREAM_CONFIG conf;
    memset(&conf, 0, sizeof(conf));
    conf.nStreamNum = 1;
    ASSERT_EQ(0, m_soap->GetVideoEncoderConfiguration2("VideoSource_1", conf));
    EXPECT_EQ(77u, +conf.stVideoStreamParam[0].uiStreamIFrameInterval);
    EXPECT_EQ(10u, +conf.stVideoStreamParam[0].uiStreamFrameRate);
    EXPECT_EQ(2u, +conf.stVideoStreamParam[0].uiPicQuality);
    EXPECT_STREQ("MP", conf.stVideoStreamParam[0].szProfile) << "the device had no profile: none written";
    req.GovLength = nullptr;
    req.Profile = nullptr;
    req.RateControl = nullptr;
}
