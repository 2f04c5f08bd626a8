// Video stream and audio parameters of a channel against a device peer that
// answers the DeviceConfig and ConfigDownload MESSAGEs with canned bodies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "Xml.h"
#include "t28181_channel_fixture.h"

using KepVesk::SipStack::SipMessageParser;
using KepVesk::SipStack::SipParsedMessage;

namespace {

class LensConfigTest : public T28181ChannelTest {
protected:
    // Runs `call` while the device answers each request with `answer`;
    // the bodies the device got.
    template <class Call>
    std::vector<std::string> Exchange(const std::string& answer, Call call, int requests = 1) {
        m_device.SetAnswer(200, answer);
        std::thread run(call);
        std::vector<std::string> bodies;
        SipParsedMessage msg;
        for (int i = 0; i < requests && m_device.Next(msg); ++i) bodies.push_back(msg.body);
        run.join();
        return bodies;
    }
    static PU_CAMERA_STREAM_CONFIG TwoStreams() {
        PU_CAMERA_STREAM_CONFIG conf;
        std::memset(&conf, 0, sizeof(conf));
        conf.nStreamNum = 2;
        const char* modes[] = {"H265", "H264"};
        const char* resolutions[] = {"1920*1080", "704*576"};
        for (int i = 0; i < 2; ++i) {
            std::strcpy(conf.stVideoStreamParam[i].szStreamEncodeMode, modes[i]);
            std::strcpy(conf.stVideoStreamParam[i].szStreamResolution, resolutions[i]);
            std::strcpy(conf.stVideoStreamParam[i].szStreamBitRateType, i == 0 ? "CBR" : "cbr");
            conf.stVideoStreamParam[i].uiStreamFrameRate = 25 - i;
            conf.stVideoStreamParam[i].uiStreamBitRate = 4096 / (i + 1);
        }
        return conf;
    }
    static std::string Item(const std::string& body, int index) {
        size_t pos = 0;
        for (int i = 0; i <= index; ++i) {
            pos = body.find("<Item>", pos);
            if (pos == std::string::npos) return std::string();
            if (i < index) ++pos;
        }
        return body.substr(pos, body.find("</Item>", pos) - pos);
    }
};

const char kOk[] = "<?xml version=\"1.0\"?><Response><CmdType>DeviceConfig</CmdType><Result>OK</Result></Response>";

}  // namespace

TEST_F(LensConfigTest, StreamSetSendsOneItemPerStream) {
    const PU_CAMERA_STREAM_CONFIG conf = TwoStreams();
    int result = -1;
    auto bodies = Exchange(kOk, [&] { result = m_lens->SetCameraStreamParam(conf); });
    ASSERT_EQ(0, result);
    ASSERT_EQ(1u, bodies.size());
    const std::string& body = bodies[0];
    EXPECT_EQ("DeviceConfig", SipMessageParser::XmlElementText(body, "CmdType"));
    EXPECT_NE(std::string::npos, body.find("<VideoParamConfig Num=\"2\">"));
    struct Expect {
        const char* name;
        const char* format;
        const char* resolution;
        const char* rate;
        const char* type;
        const char* bits;
    };
    const Expect items[] = {{"Stream1", "5", "6", "25", "1", "4096"}, {"Stream2", "2", "3", "24", "2", "2048"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(items[i].name);
        const std::string item = Item(body, i);
        EXPECT_EQ(items[i].name, SipMessageParser::XmlElementText(item, "StreamName"));
        EXPECT_EQ(items[i].format, SipMessageParser::XmlElementText(item, "VideoFormat"));
        EXPECT_EQ(items[i].resolution, SipMessageParser::XmlElementText(item, "Resolution"));
        EXPECT_EQ(items[i].rate, SipMessageParser::XmlElementText(item, "FrameRate"));
        EXPECT_EQ(items[i].type, SipMessageParser::XmlElementText(item, "BitRateType")) << "only \"CBR\" is 1";
        EXPECT_EQ(items[i].bits, SipMessageParser::XmlElementText(item, "VideoBitRate"));
    }

    CVuzConfigMgr::Instance()->SetConfValue("SUPPORT_AREA_TYPE", "2");
    bodies = Exchange(kOk, [&] { result = m_lens->SetCameraStreamParam(conf); });
    ASSERT_EQ(1u, bodies.size());
    EXPECT_NE(std::string::npos, bodies[0].find("<VideoParamConfig Num=\"2\">"));
    EXPECT_TRUE(Item(bodies[0], 1).empty()) << "one item only";
}

TEST_F(LensConfigTest, StreamSetAnswersAndRefusals) {
    struct Case {
        const char* name;
        const char* answer;
        int result;
    };
    const Case cases[] = {
        {"OK", kOk, 0},
        {"begins with OK", "<Response><Result>OKAY</Result></Response>", 0},
        {"mixed case", "<Response><Result>Ok</Result></Response>", KEP_VUZ_SET_VIDEO_PARAM_ERROR},
        {"empty Result", "<Response><Result></Result></Response>", KEP_VUZ_SET_VIDEO_PARAM_ERROR},
        {"no Result", "<Response><CmdType>DeviceConfig</CmdType></Response>", KEP_VUZ_SET_VIDEO_PARAM_ERROR},
        {"not XML", "<Response", KEP_VUZ_SET_VIDEO_PARAM_ERROR},
    };
    const PU_CAMERA_STREAM_CONFIG conf = TwoStreams();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = -1;
        Exchange(c.answer, [&] { result = m_lens->SetCameraStreamParam(conf); });
        EXPECT_EQ(c.result, result);
    }
    PU_CAMERA_STREAM_CONFIG bad = TwoStreams();
    std::strcpy(bad.stVideoStreamParam[1].szStreamEncodeMode, "h.264");
    EXPECT_EQ(KEP_VUZ_SET_VIDEO_PARAM_ERROR, m_lens->SetCameraStreamParam(bad));
    bad = TwoStreams();
    std::strcpy(bad.stVideoStreamParam[0].szStreamResolution, "1920x1080");
    EXPECT_EQ(KEP_VUZ_SET_VIDEO_PARAM_ERROR, m_lens->SetCameraStreamParam(bad));
    SipParsedMessage msg;
    EXPECT_FALSE(m_device.Next(msg, 500)) << "nothing sent for a refused set";
}

TEST_F(LensConfigTest, StreamReadFillsTheRecord) {
    struct Case {
        const char* name;
        const char* area;
        const char* ability;
        const char* answer;
        int result;
        int streams;
        const char* mode;
        const char* resolution;
        const char* type;
        uint32_t rate;
    };
    const Case cases[] = {
        {"three items read as one", "0", "0",
         "<Response><DeviceID>x</DeviceID><VideoParamConfig Num=\"3\"><Item><StreamName>Stream1</StreamName>"
         "<VideoFormat>5</VideoFormat><Resolution>9</Resolution><FrameRate>20</FrameRate><BitRateType>0</BitRateType>"
         "<VideoBitRate>1024</VideoBitRate></Item><Item><StreamName>Stream2</StreamName></Item>"
         "<Item><StreamName>Stream3</StreamName></Item></VideoParamConfig></Response>",
         0, 1, "H265", "1920*1080", "VBR", 20},
        {"misspelt block, code 0 is H264, text resolution", "0", "0",
         "<Response><VidioParamConfig><Item><VideoParamAttributeType><StreamName>Stream1</StreamName>"
         "<VideoFormat>0</VideoFormat><Resolution>1280*720</Resolution><BitRateType>1</BitRateType>"
         "</VideoParamAttributeType></Item></VidioParamConfig></Response>",
         0, 1, "H264", "1280*720", "CBR", 0},
        {"code 0 with another ability", "0", "3",
         "<Response><VideoParamConfig><Item><StreamName>Stream1</StreamName><VideoFormat>0</VideoFormat></Item>"
         "</VideoParamConfig></Response>",
         0, 1, "Unknown", "", "", 0},
        {"three streams for area type 2", "2", "0",
         "<Response><VideoParamConfig><Item><StreamName>Stream1</StreamName><VideoFormat>2</VideoFormat>"
         "<FrameRate>15</FrameRate></Item></VideoParamConfig></Response>",
         0, 3, "H264", "", "", 15},
        {"no StreamName", "0", "0",
         "<Response><VideoParamConfig><Item><VideoFormat>2</VideoFormat></Item></VideoParamConfig></Response>",
         KEP_VUZ_GET_VIDEO_PARAM_ERROR, 0, "", "", "", 0},
        {"no block", "0", "0", "<Response><DeviceID>x</DeviceID></Response>", KEP_VUZ_GET_VIDEO_PARAM_ERROR, 0, "", "",
         "", 0},
        {"negative Num", "0", "0",
         "<Response><VideoParamConfig Num=\"-1\"><Item><StreamName>Stream1</StreamName></Item></VideoParamConfig>"
         "</Response>",
         KEP_VUZ_GET_VIDEO_PARAM_ERROR, 0, "", "", "", 0},
    };
    CVuzConfigMgr* cfg = CVuzConfigMgr::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg->SetConfValue("SUPPORT_AREA_TYPE", c.area);
        cfg->SetConfValue("T28181_VIDEO_FORMAT_ABILITY", c.ability);
        PU_CAMERA_STREAM_CONFIG conf;
        std::memset(&conf, 0, sizeof(conf));
        int result = -1;
        auto bodies = Exchange(c.answer, [&] { result = m_lens->GetCameraStreamParam(conf); });
        ASSERT_EQ(1u, bodies.size());
        EXPECT_EQ("ConfigDownload", SipMessageParser::XmlElementText(bodies[0], "CmdType"));
        EXPECT_EQ("VideoParamConfig", SipMessageParser::XmlElementText(bodies[0], "ConfigType"));
        EXPECT_EQ(c.result, result);
        if (c.result != 0) continue;
        EXPECT_EQ(c.streams, kep::test::Val(conf.nStreamNum));
        EXPECT_EQ(c.streams, m_lens->GetStreamCount());
        EXPECT_STREQ(c.mode, conf.stVideoStreamParam[0].szStreamEncodeMode);
        EXPECT_STREQ(c.resolution, conf.stVideoStreamParam[0].szStreamResolution);
        EXPECT_STREQ(c.type, conf.stVideoStreamParam[0].szStreamBitRateType);
        EXPECT_EQ(c.rate, kep::test::Val(conf.stVideoStreamParam[0].uiStreamFrameRate));
        EXPECT_EQ(1u, kep::test::Val(conf.stVideoStreamParam[0].uiStreamType));
        if (c.streams == 3) {
            EXPECT_EQ(3u, kep::test::Val(conf.stVideoStreamParam[2].uiStreamType));
            EXPECT_STREQ("1280*720", conf.stVideoStreamParam[1].szStreamResolution);
            EXPECT_STREQ("720*576", conf.stVideoStreamParam[2].szStreamResolution);
            EXPECT_STREQ("H264", conf.stVideoStreamParam[2].szStreamEncodeMode);
            EXPECT_EQ(15u, kep::test::Val(conf.stVideoStreamParam[1].uiStreamFrameRate));
        }
    }
}

TEST_F(LensConfigTest, DeviceForcedToH265ReadsTheDefaultRecord) {
    m_dev->SetDevTransPara(0x04);
    PU_CAMERA_STREAM_CONFIG conf;
    std::memset(&conf, 0, sizeof(conf));
    int result = -1;
    Exchange(
        "<Response><VideoParamConfig><Item><StreamName>Stream1</StreamName><VideoFormat>2</VideoFormat>"
        "</Item></VideoParamConfig></Response>",
        [&] { result = m_lens->GetCameraStreamParam(conf); });
    ASSERT_EQ(0, result);
    EXPECT_EQ(1, kep::test::Val(conf.nStreamNum));
    EXPECT_STREQ("H265", conf.stVideoStreamParam[0].szStreamEncodeMode);
    EXPECT_STREQ("1920*1080", conf.stVideoStreamParam[0].szStreamResolution);
    EXPECT_STREQ("BP", conf.stVideoStreamParam[0].szProfile);
    EXPECT_EQ(4096u, kep::test::Val(conf.stVideoStreamParam[0].uiStreamBitRate));
    m_device.SetAnswer(0);  // silent: still a failure
    EXPECT_EQ(KEP_VUZ_GET_VIDEO_PARAM_ERROR, m_lens->GetCameraStreamParam(conf));
}

TEST_F(LensConfigTest, ConfigDownloadTypeIsTheLowestKnownBit) {
    struct Case {
        unsigned int type;
        int result;
        const char* name;
    };
    const Case cases[] = {{0x06, 0, "VideoParamConfig"},
                          {0x08, 0, "AudioParamConfig"},
                          {0x20, 0, "BasicParam"},
                          {0x01, 1, ""},
                          {0x40, 1, ""}};
    for (const Case& c : cases) {
        VESK::CXml xml;
        EXPECT_EQ(c.result, m_lens->EncodeConfigDownloadSipMsg(xml, c.type)) << c.type;
        unsigned int length = 0;
        const char* text = xml.GetXMLStream(length);
        EXPECT_EQ(c.name, SipMessageParser::XmlElementText(text != nullptr ? text : "", "ConfigType")) << c.type;
    }
}

TEST_F(LensConfigTest, AudioIsAlwaysG711) {
    VUZ_PU_AUDIO_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.uiSampleIngrate = 16;
    info.SampleBits = 32;
    int result = -1;
    auto bodies = Exchange(kOk, [&] { result = m_lens->SetAudioParam(info); });
    EXPECT_EQ(0, result);
    ASSERT_EQ(1u, bodies.size());
    EXPECT_EQ("1", SipMessageParser::XmlElementText(bodies[0], "AudioFormat"));
    EXPECT_EQ("8", SipMessageParser::XmlElementText(bodies[0], "AudioBitRate"));
    EXPECT_EQ("1", SipMessageParser::XmlElementText(bodies[0], "SamplingRate"));
    Exchange("<Response><Result>Error</Result></Response>", [&] { result = m_lens->SetAudioParam(info); });
    EXPECT_EQ(KEP_VUZ_SET_AUDIO_PARAM_ERROR, result);

    // A read re-applies G.711 before it reports it.
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.strAudioCode, "audio-1");
    bodies = Exchange(
        "<Response><DeviceID>x</DeviceID><Result>OK</Result><AudioParamConfig><Item>"
        "<AudioParamAttributeType><AudioFormat>3</AudioFormat><AudioBitRate>5</AudioBitRate>"
        "<SamplingRate>2</SamplingRate></AudioParamAttributeType></Item></AudioParamConfig></Response>",
        [&] { result = m_lens->GetAudioParam(info); }, 2);
    EXPECT_EQ(0, result);
    ASSERT_EQ(2u, bodies.size());
    EXPECT_EQ("AudioParamConfig", SipMessageParser::XmlElementText(bodies[0], "ConfigType"));
    EXPECT_EQ("DeviceConfig", SipMessageParser::XmlElementText(bodies[1], "CmdType"));
    EXPECT_STREQ("G711A", info.strDataFormat);
    EXPECT_EQ(64u, kep::test::Val(info.SampleBits));
    EXPECT_EQ(8u, kep::test::Val(info.uiSampleIngrate));

    // Only a bit rate: no set, the format is left alone.
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.strDataFormat, "keep");
    bodies = Exchange(
        "<Response><DeviceID>x</DeviceID><AudioParamConfig><Item><AudioBitRate>5</AudioBitRate>"
        "</Item></AudioParamConfig></Response>",
        [&] { result = m_lens->GetAudioParam(info); }, 1);
    EXPECT_EQ(0, result);
    EXPECT_STREQ("keep", info.strDataFormat);
    EXPECT_EQ(64u, kep::test::Val(info.SampleBits));
    SipParsedMessage msg;
    EXPECT_FALSE(m_device.Next(msg, 300)) << "no set sent";
    Exchange("<Response><AudioParamConfig><Item><AudioBitRate>5</AudioBitRate></Item></AudioParamConfig></Response>",
             [&] { result = m_lens->GetAudioParam(info); });
    EXPECT_EQ(KEP_VUZ_GET_AUDIO_PARAM_ERROR, result) << "an answer without DeviceID";
}

TEST_F(LensConfigTest, EncodeOptionsFromTheDevicesAnswer) {
    struct Case {
        const char* name;
        const char* ability;
        const char* format;
        const char* resolution;
        const char* frameRate;
        std::vector<std::string> modes;
        const char* resolutions;
        unsigned frameMin, frameMax;
    };
    const Case cases[] = {
        {"two codes", "0", "2/5", "6/5", "25", {"H264", "H265"}, "1920*1080,1280*720", 1, 25},
        {"three at most, 0 skipped",
         "0",
         "0/1/2/3/4/5",
         "12",
         "5/25/30",
         {"MPEG-4", "H264", "SVAC"},
         "176*144,352*288",
         5,
         30},
        {"unknown code", "0", "7", "", "", {"H264"}, "", 1, 60},
        {"ability 5", "5", "2/3", "1", "abc", {"H265"}, "176*144", 0, 1},
        {"empty list", "0", "", "", "", {"H264"}, "", 1, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVuzConfigMgr::Instance()->SetConfValue("T28181_VIDEO_FORMAT_ABILITY", c.ability);
        const std::string answer = std::string("<Response><Result>OK</Result><VideoParamOpt><VideoFormatOpt>") +
                                   c.format + "</VideoFormatOpt><ResolutionOpt>" + c.resolution +
                                   "</ResolutionOpt><FrameRateOpt>" + c.frameRate +
                                   "</FrameRateOpt><VideoBitRateOpt>256/8192</VideoBitRateOpt></VideoParamOpt>"
                                   "</Response>";
        VIDEO_ENCODE_OPTIONS options;
        std::memset(&options, 0, sizeof(options));
        int result = -1;
        auto bodies = Exchange(answer, [&] { result = m_lens->GetVideoEncodeOptions(options); });
        ASSERT_EQ(1u, bodies.size());
        EXPECT_EQ("VideoParamOpt", SipMessageParser::XmlElementText(bodies[0], "ConfigType"));
        ASSERT_EQ(0, result);
        EXPECT_EQ(1u, kep::test::Val(options.uiStreamNum));
        const _DEV_VIDOE_INFO_ABILITY& stream = options.stVideoOptions[0];
        ASSERT_EQ(c.modes.size(), kep::test::Val(stream.uiVideoOptionsNum));
        for (size_t m = 0; m < c.modes.size(); ++m) {
            EXPECT_STREQ(c.modes[m].c_str(), stream.stVideoEncodeOptionsUnit[m].szEncodeModeOption);
            EXPECT_STREQ(c.resolutions, stream.stVideoEncodeOptionsUnit[m].szResolutionAvailable);
            EXPECT_EQ(c.frameMin, kep::test::Val(stream.stVideoEncodeOptionsUnit[m].nFrameRateMin));
            EXPECT_EQ(c.frameMax, kep::test::Val(stream.stVideoEncodeOptionsUnit[m].nFrameRateMax));
            EXPECT_EQ(256u, kep::test::Val(stream.stVideoEncodeOptionsUnit[m].nBitRateMin));
            EXPECT_EQ(8192u, kep::test::Val(stream.stVideoEncodeOptionsUnit[m].nBitRateMax));
        }
    }
    VIDEO_ENCODE_OPTIONS options;
    std::memset(&options, 0, sizeof(options));
    int result = -1;
    Exchange(
        "<Response><Result>Ok</Result><VideoParamOpt><VideoFormatOpt>2</VideoFormatOpt></VideoParamOpt>"
        "</Response>",
        [&] { result = m_lens->GetVideoEncodeOptions(options); });
    EXPECT_EQ(1, result) << "only an exact OK";
    m_device.SetAnswer(0);
    EXPECT_EQ(1, m_lens->GetVideoEncodeOptions(options)) << "no answer";
}

TEST_F(LensConfigTest, ForcedH265IsAddedWhereMissing) {
    VIDEO_ENCODE_OPTIONS options;
    std::memset(&options, 0, sizeof(options));
    options.uiStreamNum = 2;
    options.stVideoOptions[0].uiVideoOptionsNum = 2;
    std::strcpy(options.stVideoOptions[0].stVideoEncodeOptionsUnit[0].szEncodeModeOption, "H264");
    std::strcpy(options.stVideoOptions[0].stVideoEncodeOptionsUnit[1].szEncodeModeOption, "SVAC");
    options.stVideoOptions[1].uiVideoOptionsNum = 3;
    m_lens->AppendFocesH265ToEncodeOptions(options);
    EXPECT_EQ(3u, kep::test::Val(options.stVideoOptions[0].uiVideoOptionsNum));
    EXPECT_STREQ("H265", options.stVideoOptions[0].stVideoEncodeOptionsUnit[2].szEncodeModeOption);
    EXPECT_STREQ("1920*1080", options.stVideoOptions[0].stVideoEncodeOptionsUnit[2].szResolutionAvailable);
    EXPECT_EQ(3u, kep::test::Val(options.stVideoOptions[1].uiVideoOptionsNum)) << "the third unit is replaced";
    EXPECT_STREQ("H265", options.stVideoOptions[1].stVideoEncodeOptionsUnit[2].szEncodeModeOption);
    // Stream 0 offering H.265 already stops the walk.
    std::strcpy(options.stVideoOptions[1].stVideoEncodeOptionsUnit[2].szEncodeModeOption, "H264");
    m_lens->AppendFocesH265ToEncodeOptions(options);
    EXPECT_STREQ("H264", options.stVideoOptions[1].stVideoEncodeOptionsUnit[2].szEncodeModeOption);
}

TEST_F(LensConfigTest, OsdNeedsADialect) {
    for (const char* area : {"0", "3"}) {
        CVuzConfigMgr::Instance()->SetConfValue("SUPPORT_AREA_TYPE", area);
        PU_OSD_CONF_STRU conf{};
        EXPECT_EQ(KEP_VUZ_GET_OSD_ERROR, m_lens->GetOSDParam(conf)) << area;
        EXPECT_EQ(KEP_VUZ_SET_OSD_ERROR, m_lens->SetOSDParam(conf)) << area;
    }
    SipParsedMessage msg;
    EXPECT_FALSE(m_device.Next(msg, 300)) << "nothing sent";
}

TEST_F(LensConfigTest, OsdFirstDialect) {
    CVuzConfigMgr::Instance()->SetConfValue("SUPPORT_AREA_TYPE", "1");
    PU_OSD_CONF_STRU conf{};
    _OSD_TIME_INFO time{};
    time.bOSDTimeEnable = true;
    time.nTimeFormatType = 2;
    time.fTimeX = 0.5;
    time.fTimeY = 0.25;
    conf.osdTimeInfoList.push_back(time);
    time.fTimeX = 0.9;
    conf.osdTimeInfoList.push_back(time);  // only the first is sent
    _OSD_NAME_INFO name{};
    name.bOSDNameEnable = true;
    name.strOSDNameText = "\xE4\xB8\xAD\xE6\x96\x87";  // two characters, six bytes
    name.fTextX = 0.1;
    name.fTextY = 0.5;
    name.nTextBlinkEnable = 1;
    conf.osdNameInfoList.push_back(name);
    _OSD_NAME_INFO disabled = name;
    disabled.bOSDNameEnable = false;
    conf.osdNameInfoList.push_back(disabled);
    _OSD_NAME_INFO empty = name;
    empty.strOSDNameText.clear();
    conf.osdNameInfoList.push_back(empty);
    SipParsedMessage msg;
    ASSERT_EQ(0, m_lens->SetOSDParam(conf));
    ASSERT_TRUE(m_device.Next(msg));
    EXPECT_EQ("SetOSD", SipMessageParser::XmlElementText(msg.body, "CmdType"));
    EXPECT_EQ("176.000000", SipMessageParser::XmlElementText(msg.body, "TimeX"));
    EXPECT_EQ("72.000000", SipMessageParser::XmlElementText(msg.body, "TimeY"));
    EXPECT_EQ("true", SipMessageParser::XmlElementText(msg.body, "TimeEnable"));
    EXPECT_EQ("2", SipMessageParser::XmlElementText(msg.body, "TimeType"));
    EXPECT_EQ("true", SipMessageParser::XmlElementText(msg.body, "TextEnable"));
    EXPECT_EQ("1", SipMessageParser::XmlElementText(msg.body, "SumNum"));
    EXPECT_EQ("6", SipMessageParser::XmlElementText(msg.body, "TextLen"));
    EXPECT_EQ("35.200000", SipMessageParser::XmlElementText(msg.body, "TextX"));
    EXPECT_EQ("144.000000", SipMessageParser::XmlElementText(msg.body, "TextY"));
    EXPECT_EQ("true", SipMessageParser::XmlElementText(msg.body, "BlinkEnable"));
    EXPECT_EQ("false", SipMessageParser::XmlElementText(msg.body, "TranslucentEnable"));

    PU_OSD_CONF_STRU none{};
    ASSERT_EQ(0, m_lens->SetOSDParam(none));
    ASSERT_TRUE(m_device.Next(msg));
    EXPECT_EQ("false", SipMessageParser::XmlElementText(msg.body, "TextEnable"));
    EXPECT_EQ(std::string::npos, msg.body.find("SumNum"));
    EXPECT_EQ(std::string::npos, msg.body.find("TimeX"));
    EXPECT_EQ("false", SipMessageParser::XmlElementText(msg.body, "BlinkEnable"));

    std::string items;
    for (int i = 0; i < 5; ++i)
        items += "<Item><Text>t" + std::to_string(i) + "</Text><TextX>35.2</TextX><TextY>144</TextY></Item>";
    PU_OSD_CONF_STRU read{};
    int result = -1;
    Exchange(
        "<Response><DeviceID>x</DeviceID><SumNum>2</SumNum><BlinkEnable>True</BlinkEnable>"
        "<TranslucentEnable>TRUE</TranslucentEnable><TextList>" +
            items + "</TextList></Response>",
        [&] { result = m_lens->GetOSDParam(read); });
    ASSERT_EQ(0, result);
    ASSERT_EQ(1u, read.osdTimeInfoList.size()) << "a time entry even without time elements";
    EXPECT_FALSE(read.osdTimeInfoList.front().bOSDTimeEnable);
    ASSERT_EQ(2u, read.osdNameInfoList.size()) << "SumNum limits the overlays read";
    EXPECT_EQ("t0", read.osdNameInfoList.front().strOSDNameText);
    EXPECT_DOUBLE_EQ(0.1, read.osdNameInfoList.front().fTextX);
    EXPECT_DOUBLE_EQ(0.5, read.osdNameInfoList.front().fTextY);
    EXPECT_EQ(0, read.osdNameInfoList.front().nTextBlinkEnable) << "only \"true\" or \"TRUE\"";
    EXPECT_EQ(1, read.osdNameInfoList.front().nTextTranslucentEnable);
    Exchange("<Response><SumNum>2</SumNum></Response>", [&] { result = m_lens->GetOSDParam(read); });
    EXPECT_EQ(KEP_VUZ_GET_OSD_ERROR, result) << "no Response/DeviceID";
}

TEST_F(LensConfigTest, OsdSecondDialect) {
    CVuzConfigMgr::Instance()->SetConfValue("SUPPORT_AREA_TYPE", "2");
    PU_OSD_CONF_STRU conf{};
    conf.OSDSize = 3;
    conf.OSDNum = 1;
    _OSD_NAME_INFO name{};
    name.bOSDNameEnable = true;
    name.strOSDNameText = "\xE4\xB8\xAD";
    name.fTextX = 10.9;
    name.fTextY = -3.7;
    name.textRightX = 100;
    name.textRightY = 50;
    conf.osdNameInfoList.push_back(name);
    SipParsedMessage msg;
    ASSERT_EQ(0, m_lens->SetOSDParam(conf));
    ASSERT_TRUE(m_device.Next(msg));
    EXPECT_EQ("OsdControl", SipMessageParser::XmlElementText(msg.body, "CmdType"));
    EXPECT_EQ("3", SipMessageParser::XmlElementText(msg.body, "OSDSize"));
    EXPECT_EQ("10", SipMessageParser::XmlElementText(msg.body, "ulTopLeftX"));
    EXPECT_EQ("-3", SipMessageParser::XmlElementText(msg.body, "ulTopLeftY"));
    EXPECT_EQ("\xD6\xD0", SipMessageParser::XmlElementText(msg.body, "OSDString")) << "sent in GB2312";
    EXPECT_EQ(std::string::npos, msg.body.find("<SN>"));

    PU_OSD_CONF_STRU read{};
    int result = -1;
    Exchange(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><Response><OSDSize>2</OSDSize><OSDColor>7</OSDColor>"
        "<OSDNum>1</OSDNum><OSDEffect>1</OSDEffect><Areas><Area><OSDIndex>4</OSDIndex><OSDType>1</OSDType>"
        "<OSDEnable>2</OSDEnable><OSDString>\xD6\xD0</OSDString><AlignType>0</AlignType><ulTopLeftX>5"
        "</ulTopLeftX><ulTopLeftY>6</ulTopLeftY><ulBottomRightX>7</ulBottomRightX><ulBottomRightY>8"
        "</ulBottomRightY></Area></Areas></Response>",
        [&] { result = m_lens->GetOSDParam(read); });
    ASSERT_EQ(0, result);
    EXPECT_EQ(7, read.OSDColor);
    ASSERT_EQ(1u, read.osdNameInfoList.size());
    EXPECT_FALSE(read.osdNameInfoList.front().bOSDNameEnable) << "only \"1\" enables";
    EXPECT_EQ("\xE4\xB8\xAD", read.osdNameInfoList.front().strOSDNameText);
    EXPECT_EQ(4, read.osdNameInfoList.front().OSDIndex);
    EXPECT_DOUBLE_EQ(8, read.osdNameInfoList.front().textRightY);

    PU_OSD_CONF_STRU partial{};
    Exchange(
        "<Response><OSDSize>2</OSDSize><OSDColor>7</OSDColor><OSDNum>1</OSDNum><Areas><Area><OSDIndex>4"
        "</OSDIndex></Area></Areas></Response>",
        [&] { result = m_lens->GetOSDParam(partial); });
    EXPECT_EQ(0, result);
    EXPECT_EQ(1, partial.OSDNum);
    EXPECT_TRUE(partial.osdNameInfoList.empty()) << "no OSDEffect: no areas";
}

TEST_F(LensConfigTest, BasicParametersWrittenAndRead) {
    MSG_DEVICE_CONFIG_REQ set;
    std::memset(&set, 0, sizeof(set));
    std::strcpy(set.strName, "Cam1");
    set.iExpiration = 3600;
    set.iHeartBeatInterval = 60;
    set.iHeartBeatCount = 3;
    struct WriteCase {
        const char* name;
        const char* answer;
        int result;
        int iResult;
    };
    const WriteCase writes[] = {
        {"OK", "<Response><DeviceID>34020000001310000009</DeviceID><Result>OK</Result></Response>", 0, 0},
        {"ERROR", "<Response><DeviceID>34020000001310000009</DeviceID><Result>ERROR</Result></Response>",
         KEP_VUZ_SET_DEVICE_CONFIG_ERROR, 1},
        {"lower-case ok", "<Response><DeviceID>34020000001310000009</DeviceID><Result>ok</Result></Response>",
         KEP_VUZ_SET_DEVICE_CONFIG_ERROR, 1},
        {"no DeviceID", "<Response><Result>OK</Result></Response>", KEP_VUZ_SET_DEVICE_CONFIG_ERROR, -1},
    };
    for (const WriteCase& c : writes) {
        SCOPED_TRACE(c.name);
        set.iResult = -1;
        int result = -1;
        auto bodies = Exchange(c.answer, [&] { result = m_lens->setDeviceConfigParam(set); });
        ASSERT_EQ(1u, bodies.size());
        EXPECT_EQ("Cam1", SipMessageParser::XmlElementText(bodies[0], "Name"));
        EXPECT_EQ("3600", SipMessageParser::XmlElementText(bodies[0], "Expiration"));
        EXPECT_EQ("60", SipMessageParser::XmlElementText(bodies[0], "HeartBeatInterval"));
        EXPECT_EQ("3", SipMessageParser::XmlElementText(bodies[0], "HeartBeatCount"));
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.iResult, kep::test::Val(set.iResult));
    }
    EXPECT_STREQ("34020000001310000009", set.strDevID) << "the id of the last answer that carried one";
    set.iExpiration = 86400;
    EXPECT_EQ(KEP_VUZ_SET_DEVICE_CONFIG_ERROR, m_lens->setDeviceConfigParam(set));
    SipParsedMessage msg;
    EXPECT_FALSE(m_device.Next(msg, 300)) << "a number of five digits is not sent";

    struct ReadCase {
        const char* name;
        const char* basic;
        int result;
        const char* devName;
        int expiration;
        double longitude;
    };
    const ReadCase reads[] = {
        {"full",
         "<Name>Gate</Name><Expiration>3600</Expiration><HeartBeatInterval>60</HeartBeatInterval>"
         "<HeartBeatCount>3</HeartBeatCount><PositionCapability>1</PositionCapability>"
         "<Longitude>116.397</Longitude><Latitude>39.908</Latitude>",
         0, "Gate", 3600, 116.397},
        {"only Name", "<Name>Only</Name>", 0, "Only", -5, -1},
        {"Expiration without text", "<Name>Half</Name><Expiration></Expiration><HeartBeatCount>9</HeartBeatCount>",
         KEP_VUZ_GET_DEVICE_CONFIG_ERROR, "Half", -5, -1},
        {"33-byte name", "<Name>123456789012345678901234567890123</Name>", KEP_VUZ_GET_DEVICE_CONFIG_ERROR, "", -5, -1},
    };
    for (const ReadCase& c : reads) {
        SCOPED_TRACE(c.name);
        MSG_DEVICE_CONFIG_GET_RSP rsp;
        std::memset(&rsp, 0, sizeof(rsp));
        rsp.iExpiration = -5;
        rsp.dLongitude = -1;
        int result = -1;
        auto bodies =
            Exchange(std::string("<Response><Result>OK</Result><BasicParam>") + c.basic + "</BasicParam></Response>",
                     [&] { result = m_lens->getDeviceConfigParam(rsp); });
        ASSERT_EQ(1u, bodies.size());
        EXPECT_EQ("BasicParam", SipMessageParser::XmlElementText(bodies[0], "ConfigType"));
        EXPECT_EQ(c.result, result);
        EXPECT_STREQ(c.devName, rsp.strName);
        EXPECT_EQ(c.expiration, kep::test::Val(rsp.iExpiration));
        EXPECT_DOUBLE_EQ(c.longitude, kep::test::Val(rsp.dLongitude));
    }
}

TEST_F(LensConfigTest, MotionDetectionSubscribesAndMasksAreNotOffered) {
    MSG_SET_MOTION_DETECTION_ALARM_REQ req;
    std::memset(&req, 0, sizeof(req));
    std::strcpy(req.chCameraCode, kCamera);
    req.bEnable = false;
    std::list<_AREA_INFO> areas;
    std::list<_MOTION_DETECTION_ALARM_GUARD_TIME> times;
    EXPECT_EQ(0, m_lens->SetMotionDetectionAlarmParam(req, areas, times));
    SipParsedMessage msg;
    ASSERT_TRUE(m_device.Next(msg));
    EXPECT_EQ("Alarm", SipMessageParser::XmlElementText(msg.body, "CmdType")) << "an alarm subscription";
    EXPECT_EQ(kCamera, SipMessageParser::XmlElementText(msg.body, "DeviceID"));

    PU_Guard_State state{};
    state.bMotionState = true;
    m_lens->SetPuGuardState(state);
    req.bEnable = false;
    EXPECT_EQ(KEP_VUZ_ANALYTICS_UNSUPPORT, m_lens->GetMotionDetectionAlarmParam(req, areas, times));
    EXPECT_TRUE(req.bEnable) << "the guard state is reported all the same";
    PU_SET_VIDEO_MASK_STRU mask{};
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_lens->SetVideoMaskParam(mask, areas));
}
