// The profile set-up of the log-on against the simulator.
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

std::string Token(COnvifSoap& soap, STREAM_TYPE_EX stream, OnvifTokenType kind) {
    std::string token;
    soap.GetToken("VideoSource_1", stream, kind, token);
    return token;
}

OnvifEncoderConfigurations Conf(const char* token) {
    OnvifEncoderConfigurations c{};
    snprintf(c.szConfiguration, sizeof(c.szConfiguration), "%s", token);
    return c;
}

}  // namespace

TEST_F(OnvifSessionTest, LogOnCreatesTheMissingProfileAndSharesOneG711Encoder) {
    ASSERT_EQ(0, LogOn(R"({"spare_encoders":["H264","JPEG"],"spare_audio":["G711","G726"],"audio_sources":[1],
        "profiles":[{"token":"Main","source":"VideoSource_1","encoder":"H264","audio":"AAC"}]})",
                       "admin", "admin", true));
    EXPECT_EQ("Main", Token(*m_soap, STREAM_TYPE_REAL_MAIN, PROFILE_TOKEN));
    EXPECT_EQ("SimCreated_1", Token(*m_soap, STREAM_TYPE_REAL_SUB1, PROFILE_TOKEN))
        << "two H.264 encoders: two streams";
    EXPECT_EQ("", Token(*m_soap, STREAM_TYPE_REAL_SUB2, PROFILE_TOKEN));
    EXPECT_EQ("VEC_SPARE_1", Token(*m_soap, STREAM_TYPE_REAL_SUB1, VIDEO_ENCODE_CONFIG_TOKEN))
        << "the created profile takes the free encoder";
    for (STREAM_TYPE_EX s : {STREAM_TYPE_REAL_MAIN, STREAM_TYPE_REAL_SUB1}) {
        EXPECT_EQ("AEC_SPARE_1", Token(*m_soap, s, AUDIO_ENCODE_CONFIG_TOKEN)) << "one G.711 encoder for all " << s;
    }
    EXPECT_EQ("AEC_SPARE_2", Token(*m_soap, STREAM_TYPE_REAL_MAIN, AUDIO_ENCODE_CONFIG_COMPATIBLE_TOKEN))
        << "G.726 as the main stream's alternative";
    EXPECT_EQ("", Token(*m_soap, STREAM_TYPE_REAL_SUB1, AUDIO_ENCODE_CONFIG_COMPATIBLE_TOKEN)) << "taken already";
    EXPECT_EQ("PTZ_1", Token(*m_soap, STREAM_TYPE_REAL_MAIN, PTZ_CONFIG_TOKEN));
    EXPECT_FALSE(m_soap->GetUpgraded());
}

TEST_F(OnvifSessionTest, ProfilesWantedAreSharedAmongTheSources) {
    ASSERT_EQ(0, LogOn(R"({"video_sources":["VideoSource_1","VideoSource_2"]})"));
    ASSERT_EQ(0, m_soap->GetVideoSources());
    const struct {
        size_t h264;
        size_t jpeg;
        unsigned wanted;
    } cases[] = {{5, 0, 2}, {2, 7, 3}, {0, 0, 0}, {1, 1, 0}};
    for (const auto& c : cases) {
        ONVIF_ENCODER_CONFS confs;
        ONVIF_CONFS_STATUS_LIST h264(c.h264, Conf("h"));
        ONVIF_CONFS_STATUS_LIST jpeg(c.jpeg, Conf("j"));
        if (!h264.empty()) {
            confs.bind(VIDEO_DEC_H264, h264);
        }
        if (!jpeg.empty()) {
            confs.bind(VIDEO_DEC_MJPEG, jpeg);
        }
        EXPECT_EQ(c.wanted, m_soap->CalculateProfileNum(confs)) << c.h264 << " " << c.jpeg;
    }
}

TEST_F(OnvifSessionTest, StreamsSkipProfilesSharingAnEncoder) {
    ASSERT_EQ(0, LogOn(R"({"x":1})"));
    ONVIF_PROFILES old;
    const char* encoders[] = {"E1", "E1", "E2", "E3", "E4"};
    for (int i = 0; i < 5; ++i) {
        COnvifProfile* p = COnvifProfile::Create();
        p->strProfileToken = "P" + std::to_string(i);
        p->mapCfgToken.bind(VIDEO_ENCODE_CONFIG_TOKEN, encoders[i]);
        p->mapCfgToken.bind(VIDEO_SOURCE_TOKEN, i == 2 ? "Other" : "VideoSource_1");
        old.push_back(p);
    }
    ONVIF_PROFILES streams;
    m_soap->BindProfileToStream("VideoSource_1", old, streams);
    ASSERT_EQ(3u, streams.size()) << "the shared encoder and the other source are passed over";
    EXPECT_EQ("P0", streams[0]->strProfileToken);
    EXPECT_EQ("P3", streams[1]->strProfileToken);
    EXPECT_EQ("P4", streams[2]->strProfileToken);
    EXPECT_TRUE(old.empty());
    COnvifSoap::ClearProfilesVector(streams);
}
