// Media profile inventory, the profile table and its token look-up, and
// profiles created and deleted on the simulator.
#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

// Tokens of the profiles a fresh Media inventory keeps.
std::vector<std::string> Tokens(const ONVIF_PROFILES& profiles) {
    std::vector<std::string> out;
    for (const COnvifProfile* p : profiles) {
        out.push_back(p == nullptr ? "<null>" : p->strProfileToken);
    }
    return out;
}

std::string Token(const COnvifProfile& p, OnvifTokenType kind) {
    std::string token;
    p.mapCfgToken.find(kind, token);
    return token;
}

const char* const kMixedProfiles = R"({"video_sources":["VS1","VS2"],"ptz_nodes":1,"profiles":[
    {"token":"P1","source":"VS1","encoder":"H264","audio":"G711","ptz":true},
    {"token":"P2","source":"VS1","encoder":"JPEG"},
    {"token":"P3","source":"VS1"},
    {"token":"P4","encoder":"H264"},
    {"token":"P5","encoder":"MPEG4"},
    {"token":"P6","encoder":"H264","fixed":true},
    {"token":"P7","source":"VS2","encoder":"H264","audio":"AAC"}]})";

}  // namespace

TEST_F(OnvifSessionTest, MediaInventoryKeepsUsableProfilesAndDeletesIncompleteOnes) {
    ASSERT_EQ(0, LogOn(kMixedProfiles));
    ONVIF_PROFILES profiles;
    ASSERT_EQ(0, m_soap->GetProfiles(profiles));
    EXPECT_EQ((std::vector<std::string>{"P1", "P2", "P7"}), Tokens(profiles));
    const COnvifProfile& p1 = *profiles[0];
    EXPECT_EQ(VIDEO_DEC_H264, p1.enVideoFormat);
    EXPECT_EQ(VUZ_AUDIO_FORMAT_G711U, p1.enAudioFormat);
    EXPECT_EQ("VS1", Token(p1, VIDEO_SOURCE_TOKEN));
    EXPECT_EQ("VSC_VS1", Token(p1, VIDEO_SOURCE_CONFIG_TOKEN));
    EXPECT_EQ("VEC_P1", Token(p1, VIDEO_ENCODE_CONFIG_TOKEN));
    EXPECT_EQ("AudioSource_1", Token(p1, AUDIO_SOURCE_TOKEN));
    EXPECT_EQ("AEC_P1", Token(p1, AUDIO_ENCODE_CONFIG_TOKEN));
    EXPECT_EQ("PTZNode_1", Token(p1, PTZ_NODE_TOKEN));
    EXPECT_EQ("PTZ_1", Token(p1, PTZ_CONFIG_TOKEN));
    EXPECT_EQ(VIDEO_DEC_MJPEG, profiles[1]->enVideoFormat);
    EXPECT_EQ(AUDIO_FORMAT_BUTS, profiles[1]->enAudioFormat);
    EXPECT_EQ(VUZ_AUDIO_FORMAT_AAC, profiles[2]->enAudioFormat);
    COnvifSoap::ClearProfilesVector(profiles);

    // P3 and P4 were deleted on the device; the MPEG4 profile was only
    // skipped and the fixed one refused its deletion.
    ONVIF_PROFILES again;
    ASSERT_EQ(0, m_soap->GetProfiles(again));
    EXPECT_EQ((std::vector<std::string>{"P1", "P2", "P7"}), Tokens(again));
    COnvifSoap::ClearProfilesVector(again);
    ONVIF_PROFILES none;
    EXPECT_EQ(0, m_soap->GetProfiles(none));
    COnvifSoap::ClearProfilesVector(none);
}

TEST_F(OnvifSessionTest, InventoryWithNoUsableProfileFails) {
    ASSERT_EQ(0,
              LogOn(R"({"profiles":[{"token":"A","source":"VideoSource_1"},{"token":"B","source":"VideoSource_1"}]})"));
    int before = BP_MemGet(BP_MEM_ID_MAX);
    ONVIF_PROFILES profiles;
    EXPECT_EQ(KEP_FAIL, m_soap->GetProfiles(profiles));
    EXPECT_TRUE(profiles.empty());
    EXPECT_EQ(before, BP_MemGet(BP_MEM_ID_MAX)) << "dropped records are released";
    std::string token;
    EXPECT_EQ(0, m_soap->CreateProfile("OtriumProfile0", token));
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(0, m_soap->DeleteProfile(token));
    EXPECT_EQ(KEP_VUZ_DEV_LOGIN_HANDLE_INVALID, m_soap->DeleteProfile("A")) << "A was deleted by the inventory";
}

TEST_F(OnvifSessionTest, InventoryFaultIsNotClassified) {
    ASSERT_EQ(0, LogOn(R"({"faults":{"GetProfiles":{"reason":"Method not found"}}})"));
    ONVIF_PROFILES profiles;
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->GetProfiles(profiles));
}

TEST_F(OnvifSessionTest, Media2InventoryReadsCodecTextsAndKeepsBareProfiles) {
    ASSERT_EQ(0, LogOn(R"({"services":{"media":"/onvif/Media","media2":"/onvif/media2_service"},"profiles":[
        {"token":"M1","source":"VideoSource_1","encoder":"H265","audio":"AAC"},
        {"token":"M2"},
        {"token":"M3","source":"VideoSource_1","encoder":"MPEG4"},
        {"token":"M4","encoder":"H264"}]})"));
    ASSERT_TRUE(m_dev->GetIsUsingH265());
    ONVIF_PROFILES profiles;
    ASSERT_EQ(0, m_soap->GetProfiles2(profiles));
    EXPECT_EQ((std::vector<std::string>{"M1", "M2"}), Tokens(profiles));
    EXPECT_EQ(VIDEO_DEC_H265, profiles[0]->enVideoFormat);
    EXPECT_EQ(VUZ_AUDIO_FORMAT_AAC, profiles[0]->enAudioFormat);
    EXPECT_EQ("VEC_M1", Token(*profiles[0], VIDEO_ENCODE_CONFIG_TOKEN));
    EXPECT_EQ(0u, profiles[1]->mapCfgToken.current_size()) << "no configurations: token and flags only";
    COnvifSoap::ClearProfilesVector(profiles);
}

TEST_F(OnvifSessionTest, ProfileTableAnswersTokenLookUps) {
    ASSERT_EQ(0, LogOn(kMixedProfiles));
    int before = BP_MemGet(BP_MEM_ID_MAX);
    ASSERT_EQ(0, m_soap->LoadProfileTable());
    EXPECT_EQ(2u, m_soap->GetStreamNum("VS1"));
    EXPECT_EQ(1u, m_soap->GetStreamNum("VS2"));
    EXPECT_EQ(0u, m_soap->GetStreamNum("VS9"));

    const struct {
        const char* name;
        const char* source;
        STREAM_TYPE_EX stream;
        OnvifTokenType kind;
        int result;
        const char* token;
    } cases[] = {
        {"main profile", "VS1", STREAM_TYPE_REAL_MAIN, PROFILE_TOKEN, 0, "P1"},
        {"sub encoder", "VS1", STREAM_TYPE_REAL_SUB1, VIDEO_ENCODE_CONFIG_TOKEN, 0, "VEC_P2"},
        {"second source", "VS2", STREAM_TYPE_REAL_MAIN, AUDIO_ENCODE_CONFIG_TOKEN, 0, "AEC_P7"},
        {"missing stream", "VS1", STREAM_TYPE_REAL_SUB2, PROFILE_TOKEN, KEP_VUZ_DEV_UN_SUPPORT, "kept"},
        {"stream not set", "VS1", STREAM_TYPE_UN_SET, PROFILE_TOKEN, KEP_VUZ_DEV_UN_SUPPORT, "kept"},
        {"unknown source", "VS9", STREAM_TYPE_REAL_MAIN, PROFILE_TOKEN, KEP_FAIL, "kept"},
        {"missing kind", "VS1", STREAM_TYPE_REAL_SUB1, PTZ_CONFIG_TOKEN, KEP_FAIL, ""},
    };
    for (const auto& c : cases) {
        std::string token = "kept";
        EXPECT_EQ(c.result, m_soap->GetToken(c.source, c.stream, c.kind, token)) << c.name;
        EXPECT_EQ(c.token, token) << c.name;
    }
    std::string audio;
    EXPECT_EQ(0, m_soap->GetAudioSourceBindWithVideoSource("VS1", audio));
    EXPECT_EQ("AudioSource_1", audio);
    EXPECT_EQ(KEP_FAIL, m_soap->GetAudioSourceBindWithVideoSource("VS9", audio));
    m_soap->ClearAllProfiles();
    EXPECT_EQ(0u, m_soap->GetStreamNum("VS1"));
    EXPECT_EQ(before, BP_MemGet(BP_MEM_ID_MAX)) << "every record of the table is released";
}

TEST(SelectProfiles, RanksFixedThenRicherThenH264OverJpeg) {
    COnvifProfile fixedRich;
    fixedRich.bFixed = true;
    fixedRich.mapCfgToken.bind(VIDEO_SOURCE_TOKEN, "v");
    COnvifProfile plain;
    plain.mapCfgToken.bind(VIDEO_SOURCE_TOKEN, "v");
    COnvifProfile richer;
    richer.mapCfgToken.bind(VIDEO_SOURCE_TOKEN, "v");
    richer.mapCfgToken.bind(VIDEO_ENCODE_CONFIG_TOKEN, "e");
    COnvifProfile jpeg;
    jpeg.mapCfgToken.bind(VIDEO_SOURCE_TOKEN, "v");
    jpeg.enVideoFormat = VIDEO_DEC_MJPEG;
    EXPECT_FALSE(COnvifSoap::selectprofiles(&richer, &fixedRich)) << "not fixed after fixed";
    EXPECT_TRUE(COnvifSoap::selectprofiles(&richer, &plain));
    EXPECT_FALSE(COnvifSoap::selectprofiles(&plain, &richer));
    EXPECT_TRUE(COnvifSoap::selectprofiles(&plain, &jpeg));
    EXPECT_FALSE(COnvifSoap::selectprofiles(&jpeg, &plain));
    EXPECT_FALSE(COnvifSoap::selectprofiles(&plain, &plain));
}

TEST(OnvifTokenMap, BindKeepsRebindReplacesFindLeavesOutputOnAbsence) {
    ONVIF_TOKEN_MAP map;
    EXPECT_EQ(0, map.bind(PTZ_CONFIG_TOKEN, "a"));
    EXPECT_EQ(1, map.bind(PTZ_CONFIG_TOKEN, "b"));
    std::string out = "x";
    EXPECT_EQ(0, map.find(PTZ_CONFIG_TOKEN, out));
    EXPECT_EQ("a", out);
    map.rebind(PTZ_CONFIG_TOKEN, "c");
    EXPECT_EQ(0, map.find(PTZ_CONFIG_TOKEN, out));
    EXPECT_EQ("c", out);
    out = "untouched";
    EXPECT_EQ(-1, map.find(REPLAY_TOKEN, out));
    EXPECT_EQ("untouched", out);
    EXPECT_EQ(1u, map.current_size());
}
