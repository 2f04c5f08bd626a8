// The audio encoder of a video source against the simulator.
#include <cstring>

#include "AdapterConfigRecords.h"
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

std::string AudioConfig(const std::string& values) {
    return R"({"spare_audio":["AAC","G726"],"profiles":[
        {"token":"Main","source":"VideoSource_1","encoder":"H264","audio":"G711"},
        {"token":"Sub","source":"VideoSource_1","encoder":"JPEG","audio":"G711"}],"values":{)" +
           values + "}}";
}

VUZ_PU_AUDIO_INFO Audio(uint64_t rate, uint32_t bits) {
    VUZ_PU_AUDIO_INFO a;
    memset(&a, 0, sizeof(a));
    strcpy(a.strAudioCode, "audio-1");
    a.uiSampleIngrate = rate;
    a.SampleBits = bits;
    return a;
}

}  // namespace

class AudioEncoderTest : public OnvifSessionTest {
protected:
    void Start(const std::string& values) {
        ASSERT_EQ(0, LogOn(AudioConfig(values)));
        ASSERT_EQ(0, m_soap->LoadProfileTable());
        ASSERT_TRUE(m_soap->FindProfiles("VideoSource_1", m_profiles));
    }
    ONVIF_PROFILES m_profiles;
};

TEST_F(AudioEncoderTest, RatesAreReadInKiloUnits) {
    const struct {
        const char* values;
        uint64_t rate;
        uint32_t bits;
    } cases[] = {
        {R"("aud.AEC_Main.rate":"8000","aud.AEC_Main.bitrate":"64000")", 8, 64},
        {R"("aud.AEC_Main.rate":"16","aud.AEC_Main.bitrate":"32")", 16, 32},
        {R"("aud.AEC_Main.rate":"0","aud.AEC_Main.bitrate":"0")", 8, 64},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Start(c.values)) << c.values;
        VUZ_PU_AUDIO_INFO a = Audio(0, 0);
        ASSERT_EQ(0, m_soap->GetAudioEncoderConfiguration("VideoSource_1", a, STREAM_TYPE_REAL_SUB1)) << c.values;
        EXPECT_EQ(c.rate, +a.uiSampleIngrate) << c.values;
        EXPECT_EQ(c.bits, +a.SampleBits) << c.values;
        EXPECT_STREQ("G711U", a.strDataFormat) << c.values;
        EXPECT_STREQ("AudioSource_1", a.strAudioName) << c.values;
    }
}

TEST_F(AudioEncoderTest, WriteScalesToTheDeviceUnitsAndKeepsZeroValues) {
    ASSERT_NO_FATAL_FAILURE(Start(R"("aud.AEC_Main.rate":"8000","aud.AEC_Main.bitrate":"64000")"));
    ASSERT_EQ(0, m_soap->SetAudioEncoderConfiguration("VideoSource_1", Audio(16, 0), VUZ_AUDIO_FORMAT_G711U));
    EXPECT_EQ("16000", m_sim->Value("aud.AEC_Main.rate"));
    EXPECT_EQ("64000", m_sim->Value("aud.AEC_Main.bitrate")) << "a zero bit rate keeps the device's";
    EXPECT_EQ("AEC_Main", [&] {
        std::string t;
        m_profiles[0]->mapCfgToken.find(AUDIO_ENCODE_CONFIG_TOKEN, t);
        return t;
    }());
}

TEST_F(AudioEncoderTest, CodecChangeSwapsEveryProfileToTheAlternative) {
    ASSERT_NO_FATAL_FAILURE(Start(R"("x":"1")"));
    EXPECT_TRUE(m_soap->IsSupportChangeAudioFormat("VideoSource_1", VUZ_AUDIO_FORMAT_G711U, STREAM_TYPE_REAL_MAIN));
    EXPECT_FALSE(m_soap->IsSupportChangeAudioFormat("VideoSource_1", VUZ_AUDIO_FORMAT_AAC, STREAM_TYPE_REAL_MAIN));
    EXPECT_FALSE(m_soap->IsSupportChangeAudioFormat("VideoSource_1", VUZ_AUDIO_FORMAT_AAC, STREAM_TYPE_UN_SET));
    EXPECT_FALSE(m_soap->IsSupportChangeAudioFormat("VideoSource_1", VUZ_AUDIO_FORMAT_AAC, STREAM_TYPE_REAL_SUB2));
    m_profiles[0]->mapCfgToken.bind(AUDIO_ENCODE_CONFIG_COMPATIBLE_TOKEN, "AEC_SPARE_1");
    EXPECT_TRUE(m_soap->IsSupportChangeAudioFormat("VideoSource_1", VUZ_AUDIO_FORMAT_AAC, STREAM_TYPE_REAL_MAIN));
    ASSERT_EQ(0, m_soap->SetAudioEncoderConfiguration("VideoSource_1", Audio(16, 32), VUZ_AUDIO_FORMAT_AAC));
    for (const COnvifProfile* p : m_profiles) {
        std::string now;
        std::string alternative;
        p->mapCfgToken.find(AUDIO_ENCODE_CONFIG_TOKEN, now);
        p->mapCfgToken.find(AUDIO_ENCODE_CONFIG_COMPATIBLE_TOKEN, alternative);
        EXPECT_EQ("AEC_SPARE_1", now) << p->strProfileToken;
        EXPECT_EQ("AEC_Main", alternative) << p->strProfileToken;
        EXPECT_EQ(VUZ_AUDIO_FORMAT_AAC, p->enAudioFormat) << p->strProfileToken;
    }
    EXPECT_EQ("AAC", m_sim->Value("aud.AEC_SPARE_1.encoding"));
    EXPECT_EQ("16", m_sim->Value("aud.AEC_SPARE_1.rate"));

    ASSERT_NO_FATAL_FAILURE(Start(R"("x":"1")"));
    ASSERT_EQ(0, m_soap->SetAudioEncoderConfiguration("VideoSource_1", Audio(8, 64), VUZ_AUDIO_FORMAT_G711A));
    EXPECT_EQ(VUZ_AUDIO_FORMAT_G711U, m_profiles[0]->enAudioFormat) << "no alternative: the profiles stay";
    EXPECT_EQ("1", m_sim->Value("aud.AEC_Main.writes"));
}

TEST_F(AudioEncoderTest, InventoryGroupsByCodec) {
    ASSERT_NO_FATAL_FAILURE(Start(R"("x":"1")"));
    ONVIF_AUDIO_ENCODER_CONFS inventory;
    ASSERT_EQ(0, m_soap->GetAudioEncoderConfigurations(inventory, m_profiles));
    ONVIF_CONFS_STATUS_LIST g711;
    ASSERT_EQ(0, inventory.find(VUZ_AUDIO_FORMAT_G711U, g711));
    ASSERT_EQ(2u, g711.size());
    EXPECT_TRUE(g711.front().bUsed);
    ONVIF_CONFS_STATUS_LIST aac;
    ASSERT_EQ(0, inventory.find(VUZ_AUDIO_FORMAT_AAC, aac));
    EXPECT_FALSE(aac.front().bUsed);
    ONVIF_CONFS_STATUS_LIST g726;
    EXPECT_EQ(0, inventory.find(AUDIO_FORMAT_G726, g726));
}

TEST_F(AudioEncoderTest, OtherCodecIsTurnedIntoG711WithTheListedRates) {
    ASSERT_NO_FATAL_FAILURE(Start(R"("aud.options":"G711:64,32:8;G711:48:16;G726::8","aud.AEC_SPARE_1.bitrate":"96")"));
    ONVIF_AUDIO_ENCODER_CONFS onlyAac;
    onlyAac.bind(VUZ_AUDIO_FORMAT_AAC, {[] {
                     OnvifEncoderConfigurations c;
                     memset(&c, 0, sizeof(c));
                     strcpy(c.szConfiguration, "AEC_SPARE_1");
                     return c;
                 }()});
    std::string token;
    EXPECT_EQ(KEP_FAIL, m_soap->SetAudioEncoderConfiguration(VUZ_AUDIO_FORMAT_G711U, onlyAac, token))
        << "no options read yet";
    ASSERT_EQ(0, m_soap->GetAudioEncoderConfigurationOptions());
    ASSERT_EQ(0, m_soap->SetAudioEncoderConfiguration(VUZ_AUDIO_FORMAT_G711U, onlyAac, token));
    EXPECT_EQ("AEC_SPARE_1", token);
    EXPECT_EQ("G711", m_sim->Value("aud.AEC_SPARE_1.encoding"));
    EXPECT_EQ("48", m_sim->Value("aud.AEC_SPARE_1.bitrate")) << "the last G.711 entry decides";
    EXPECT_EQ("16", m_sim->Value("aud.AEC_SPARE_1.rate"));
    ONVIF_AUDIO_ENCODER_CONFS none;
    EXPECT_EQ(KEP_FAIL, m_soap->SetAudioEncoderConfiguration(VUZ_AUDIO_FORMAT_G711U, none, token));

    ASSERT_NO_FATAL_FAILURE(Start(R"("aud.options":"G711::","aud.AEC_SPARE_1.bitrate":"96")"));
    ASSERT_EQ(0, m_soap->GetAudioEncoderConfigurationOptions());
    ASSERT_EQ(0, m_soap->SetAudioEncoderConfiguration(VUZ_AUDIO_FORMAT_G711U, onlyAac, token));
    EXPECT_EQ("96", m_sim->Value("aud.AEC_SPARE_1.bitrate")) << "no listed bit rate: the device's stays";
}
