// Stream, snapshot and replay addresses and key-frame requests against the
// simulator.
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"
#include "vuz_onvif_config_mgr.h"

namespace {

const char* const kTwoStreams = R"({"services":{"media":"/onvif/Media","replay":"/onvif/Replay"},%s
    "profiles":[{"token":"Main","source":"VideoSource_1","encoder":"H264"},
                {"token":"Sub","source":"VideoSource_1","encoder":"H264"}]})";

std::string Config(const std::string& extra) {
    char text[1024];
    snprintf(text, sizeof(text), kTwoStreams, extra.c_str());
    return text;
}

}  // namespace

TEST_F(OnvifSessionTest, StreamAddressesOfEachStream) {
    ASSERT_EQ(0, LogOn(Config("")));
    ASSERT_EQ(0, m_soap->LoadProfileTable());
    char uri[512] = {0};
    ASSERT_EQ(0, m_soap->GetStreamUri("VideoSource_1", tt__TransportProtocol__RTSP, tt__StreamType__RTP_Unicast, uri,
                                      STREAM_TYPE_REAL_MAIN));
    EXPECT_STREQ("rtsp://127.0.0.1:554/Main", uri);
    ASSERT_EQ(0, m_soap->GetStreamUri("VideoSource_1", tt__TransportProtocol__RTSP, tt__StreamType__RTP_Unicast, uri,
                                      STREAM_TYPE_REAL_SUB1));
    EXPECT_STREQ("rtsp://127.0.0.1:554/Sub", uri);
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_soap->GetStreamUri("VideoSource_1", 2, 0, uri, STREAM_TYPE_REAL_SUB2));
    EXPECT_EQ(0, m_soap->SetSynchronizationPoint("VideoSource_1", STREAM_TYPE_REAL_SUB1));
    EXPECT_EQ(KEP_FAIL, m_soap->SetSynchronizationPoint("VS9", STREAM_TYPE_REAL_MAIN));
    std::string snapshot;
    ASSERT_EQ(0, m_soap->GetSnapshotUri("VideoSource_1", snapshot));
    EXPECT_EQ("http://127.0.0.1:" + std::to_string(m_sim->Port()) + "/snapshot/Main", snapshot);
    ASSERT_EQ(0, m_soap->GetReplayUri("VideoSource_1", tt__TransportProtocol__RTSP, 0, uri, "Rec_1"));
    EXPECT_STREQ("rtsp://127.0.0.1:554/replay/Rec_1", uri);
    EXPECT_EQ(KEP_NULL_POINTER, m_soap->GetReplayUri("VideoSource_1", 2, 0, nullptr, "Rec_1"));
    std::string first;
    ASSERT_EQ(0, m_soap->GetProfile(first, nullptr));
    EXPECT_EQ("Main", first);
}

TEST_F(OnvifSessionTest, LongAddressesAreCutOnlyInFixedBuffers) {
    ASSERT_EQ(0, LogOn(Config(R"("uri_length":600,)")));
    ASSERT_EQ(0, m_soap->LoadProfileTable());
    char uri[512];
    ASSERT_EQ(0, m_soap->GetStreamUri("VideoSource_1", 2, 0, uri, STREAM_TYPE_REAL_MAIN));
    EXPECT_EQ(511u, strlen(uri));
    ASSERT_EQ(0, m_soap->GetReplayUri("VideoSource_1", 2, 0, uri, "Rec_1"));
    EXPECT_EQ(511u, strlen(uri));
    std::string snapshot;
    ASSERT_EQ(0, m_soap->GetSnapshotUri("VideoSource_1", snapshot));
    EXPECT_EQ(600u, snapshot.size());
}

TEST_F(OnvifSessionTest, SnapshotWithoutAddressIsUnsupported) {
    ASSERT_EQ(0, LogOn(Config(R"("no_snapshot":true,)")));
    ASSERT_EQ(0, m_soap->LoadProfileTable());
    std::string snapshot = "kept";
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_soap->GetSnapshotUri("VideoSource_1", snapshot));
    EXPECT_EQ("kept", snapshot);
}

TEST_F(OnvifSessionTest, StreamFaultsAreClassified) {
    ASSERT_EQ(0, LogOn(Config(R"("faults":{"GetStreamUri":{"reason":"Sender not authorized"}},)")));
    ASSERT_EQ(0, m_soap->LoadProfileTable());
    char uri[512];
    EXPECT_EQ(KEP_VUZ_UNAUTHORIZED, m_soap->GetStreamUri("VideoSource_1", 2, 0, uri, STREAM_TYPE_REAL_MAIN));
    EXPECT_EQ(KEP_PASSWORD_ERROR, m_soap->GetStreamUriByProfile("Main")) << "unauthorised is a password error here";
}

TEST_F(OnvifSessionTest, StreamAddressRefusalNamesTheScheme) {
    // A digest camera that leaves everything up to the profiles open: the
    // session logs on without credentials and learns the scheme from the
    // stream-address refusal.
    ASSERT_EQ(0, LogOn(R"({"auth":"digest","open":["GetSystemDateAndTime","GetDeviceInformation",
        "GetCapabilities","GetServices","GetProfiles"]})"));
    ASSERT_EQ(enAuthType_None, m_soap->GetAuthorizeType());
    std::string uri;
    EXPECT_EQ(KEP_VUZ_HTTP_DIGEST_AUTHORIZE_ERROR, m_soap->GetStreamUri(uri));
    EXPECT_EQ(enAuthType_Http_Digest, m_soap->GetAuthorizeType());
    EXPECT_TRUE(uri.empty());
}

TEST_F(OnvifSessionTest, StreamUriTestMessageLearnsAProfileToken) {
    COnvifConfigManager::Destroy();
    kep::test::TempDir dir("onvif-vendor");
    kep::test::writeFile(dir.file("special.xml"),
                         "<DeviceInfoList><ProtocolConfig><Manufacturer name=\"SIMVENDOR\"><Model name=\"Default\">"
                         "<FirmwareVersion name=\"Default\"><TestMessage>GetStreamUri</TestMessage>"
                         "</FirmwareVersion></Model></Manufacturer></ProtocolConfig></DeviceInfoList>");
    ASSERT_EQ(0, COnvifConfigManager::Instance()->LoadOnvifVendorSpecialCaseConfig(dir.file("special.xml").c_str()));
    ASSERT_EQ(0, LogOn(R"({"auth":"wsse"})"));
    EXPECT_EQ(Msg_GetStreamUri, m_soap->GetTestMsgType());
    EXPECT_EQ(enAuthType_WS_UsernameToken, m_soap->GetAuthorizeType());
    COnvifConfigManager::Destroy();
}
