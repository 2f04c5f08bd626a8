// Profile construction against the simulator: profiles created, completed,
// kept or deleted, configurations attached and changed.
#include <cstring>

#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

OnvifEncoderConfigurations Conf(const char* token, bool used) {
    OnvifEncoderConfigurations c;
    memset(&c, 0, sizeof(c));
    strncpy(c.szConfiguration, token, sizeof(c.szConfiguration) - 1);
    c.bUsed = used;
    return c;
}

std::string Token(const COnvifProfile& p, OnvifTokenType kind) {
    std::string token;
    p.mapCfgToken.find(kind, token);
    return token;
}

std::vector<std::string> InventoryTokens(COnvifSoap& soap) {
    ONVIF_PROFILES profiles;
    soap.GetProfiles(profiles);
    std::vector<std::string> out;
    for (const COnvifProfile* p : profiles) {
        out.push_back(p->strProfileToken);
    }
    COnvifSoap::ClearProfilesVector(profiles);
    return out;
}

const char* const kOneSource =
    R"({"spare_encoders":["H264","JPEG"],"spare_audio":["AAC","G711"],
        "profiles":[{"token":"Profile_1","source":"VideoSource_1","encoder":"H264","audio":"G711"}]})";

}  // namespace

TEST_F(OnvifSessionTest, CreatedProfilesAreCompletedAndKept) {
    ASSERT_EQ(0, LogOn(kOneSource));
    ONVIF_ENCODER_CONFS inventory;
    inventory.bind(VIDEO_DEC_H264, {Conf("VEC_Profile_1", true), Conf("VEC_SPARE_1", false)});
    ASSERT_EQ(0, m_soap->HandleCreateProfile("VideoSource_1", 2, inventory));
    std::vector<std::string> tokens = InventoryTokens(*m_soap);
    ASSERT_EQ((std::vector<std::string>{"Profile_1", "SimCreated_1", "SimCreated_2"}), tokens);
    for (const char* token : {"SimCreated_1", "SimCreated_2"}) {
        COnvifProfile p;
        p.strProfileToken = token;
        ASSERT_EQ(0, m_soap->GetProfile(p)) << token;
        EXPECT_EQ("VideoSource_1", Token(p, VIDEO_SOURCE_TOKEN)) << token;
        // The choice does not mark the configuration used: both get it.
        EXPECT_EQ("VEC_SPARE_1", Token(p, VIDEO_ENCODE_CONFIG_TOKEN)) << token;
        EXPECT_EQ("ASC_1", Token(p, AUDIO_SOURCE_CONFIG_TOKEN)) << token;
    }
}

TEST_F(OnvifSessionTest, CreatedProfileWithoutStreamAddressIsDeleted) {
    ASSERT_EQ(0, LogOn(std::string(kOneSource).insert(1, R"("faults":{"GetStreamUri":{"reason":"busy"}},)")));
    ONVIF_ENCODER_CONFS inventory;
    inventory.bind(VIDEO_DEC_H264, {Conf("VEC_SPARE_1", false)});
    EXPECT_EQ(0, m_soap->HandleCreateProfile("VideoSource_1", 1, inventory));
    EXPECT_EQ((std::vector<std::string>{"Profile_1"}), InventoryTokens(*m_soap));
}

TEST_F(OnvifSessionTest, CreatedProfileWithoutAudioSourceStaysIncomplete) {
    ASSERT_EQ(0, LogOn(std::string(kOneSource).insert(1, R"("audio_source_configs":0,)")));
    ONVIF_ENCODER_CONFS inventory;
    inventory.bind(VIDEO_DEC_H264, {Conf("VEC_SPARE_1", false)});
    EXPECT_EQ(KEP_FAIL, m_soap->HandleCreateProfile("VideoSource_1", 1, inventory));
    EXPECT_EQ((std::vector<std::string>{"Profile_1", "SimCreated_1"}), InventoryTokens(*m_soap));
}

TEST_F(OnvifSessionTest, CompleteProfileGetsNoAddRequests) {
    // Any add request would fail on this device.
    ASSERT_EQ(0, LogOn(std::string(kOneSource).insert(1, R"("faults":{
        "AddVideoSourceConfiguration":{"reason":"x"},"AddVideoEncoderConfiguration":{"reason":"x"},
        "AddAudioSourceConfiguration":{"reason":"x"}},)")));
    COnvifProfile p;
    p.strProfileToken = "Profile_1";
    ASSERT_EQ(0, m_soap->GetProfile(p));
    ONVIF_ENCODER_CONFS inventory;
    EXPECT_EQ(0, m_soap->HandleAddVideoSourceConfiguration("VideoSource_1", p));
    EXPECT_EQ(0, m_soap->HandleAddVideoEncodeConfiguration(p, inventory));
    EXPECT_EQ(0, m_soap->HandleAddAudioSourceConfiguration(p));
    std::string created;
    ASSERT_EQ(0, m_soap->CreateProfile("bare", created));
    COnvifProfile bare;
    bare.strProfileToken = created;
    EXPECT_EQ(KEP_FAIL, m_soap->HandleAddVideoSourceConfiguration("VideoSource_1", bare));
}

TEST_F(OnvifSessionTest, GetProfileReportsCodecsAndTokens) {
    ASSERT_EQ(0, LogOn(R"({"profiles":[{"token":"M","source":"VideoSource_1","encoder":"MPEG4","ptz":true}]})"));
    COnvifProfile p;
    p.strProfileToken = "M";
    ASSERT_EQ(0, m_soap->GetProfile(p));
    EXPECT_EQ(VIDEO_DEC_MPEG4, p.enVideoFormat);
    EXPECT_EQ("VEC_M", Token(p, VIDEO_ENCODE_CONFIG_TOKEN));
    EXPECT_EQ("PTZ_1", Token(p, PTZ_CONFIG_TOKEN));
    COnvifProfile missing;
    missing.strProfileToken = "nope";
    EXPECT_EQ(KEP_VUZ_DEV_LOGIN_HANDLE_INVALID, m_soap->GetProfile(missing));
}

TEST_F(OnvifSessionTest, ConfigurationListsAndAudioEncoderChange) {
    ASSERT_EQ(0, LogOn(std::string(kOneSource).insert(1, R"("video_sources":["VideoSource_1","VS2"],)")));
    ONVIF_CONFS_LIST list;
    ASSERT_EQ(0, m_soap->GetVideoSourceConfigurations("VS2", list));
    EXPECT_EQ((ONVIF_CONFS_LIST{"VSC_VS2"}), list);
    list.clear();
    ASSERT_EQ(0, m_soap->GetCompatibleAudioEncoderConfigurations("Profile_1", list));
    EXPECT_EQ((ONVIF_CONFS_LIST{"AEC_Profile_1", "AEC_SPARE_2"}), list) << "AAC is never offered";
    list.clear();
    ASSERT_EQ(0, m_soap->GetCompatibleVideoEncoderConfigurations("Profile_1", list));
    EXPECT_EQ((ONVIF_CONFS_LIST{"VEC_Profile_1", "VEC_SPARE_1", "VEC_SPARE_2"}), list);

    std::string profile = "Profile_1";
    std::string oldToken = "AEC_Profile_1";
    std::string newToken = "AEC_SPARE_2";
    ASSERT_EQ(0, m_soap->HandleModifyAudioEncodeConfiguration(profile, oldToken, newToken));
    COnvifProfile p;
    p.strProfileToken = profile;
    ASSERT_EQ(0, m_soap->GetProfile(p));
    EXPECT_EQ("AEC_SPARE_2", Token(p, AUDIO_ENCODE_CONFIG_TOKEN));
    std::string unknown = "AEC_NONE";
    EXPECT_EQ(KEP_FAIL, m_soap->HandleModifyAudioEncodeConfiguration(profile, newToken, unknown));

    EXPECT_EQ(0, m_soap->RemoveVideoEncoderConfiguration(profile));
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->RemoveVideoEncoderConfiguration("nope")) << "not classified";
    EXPECT_EQ(KEP_VUZ_DEV_LOGIN_HANDLE_INVALID, m_soap->RemoveAudioEncoderConfiguration("nope")) << "classified";
}
