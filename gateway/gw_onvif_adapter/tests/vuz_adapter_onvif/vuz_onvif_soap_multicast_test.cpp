// Multicast settings and streaming against the simulator.
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

TEST_F(OnvifSessionTest, MulticastIsWrittenIntoEachConfigurationAndStarted) {
    ASSERT_EQ(0, LogOn(R"({"profiles":[{"token":"Main","source":"VideoSource_1","encoder":"H264","audio":"G711"}],
                           "faults":{"StopMulticastStreaming":{"reason":"busy"}}})"));
    ASSERT_EQ(0, m_soap->LoadProfileTable());
    tt__MulticastConfiguration mc;
    tt__IPAddress addr;
    std::string ip = "239.1.2.3";
    addr.Type = tt__IPType__IPv4;
    addr.IPv4Address = &ip;
    mc.Address = &addr;
    mc.Port = 40000;
    mc.TTL = 128;
    mc.AutoStart = false;
    ASSERT_EQ(0, m_soap->SetVideoEncoderMulticastConfiguration("VideoSource_1", &mc, false, STREAM_TYPE_REAL_MAIN));
    EXPECT_EQ("239.1.2.3:40000:128:0", m_sim->Value("mc.VEC_Main"));
    EXPECT_EQ("false", m_sim->Value("enc.VEC_Main.persist"));
    mc.Port = 40002;
    ASSERT_EQ(0, m_soap->SetAudioEncoderMulticastConfiguration("VideoSource_1", &mc, false, STREAM_TYPE_REAL_MAIN));
    EXPECT_EQ("239.1.2.3:40002:128:0", m_sim->Value("mc.AEC_Main"));
    ASSERT_EQ(0, m_soap->StartMulticastStreaming("VideoSource_1", STREAM_TYPE_REAL_MAIN));
    EXPECT_EQ("true", m_sim->Value("mc.streaming.Main"));
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->StopMulticastStreaming("VideoSource_1", STREAM_TYPE_REAL_MAIN));

    EXPECT_EQ(KEP_FAIL, m_soap->StartMulticastStreaming("VideoSource_1", STREAM_TYPE_REAL_SUB1)) << "no profile";
    EXPECT_EQ(KEP_FAIL,
              m_soap->SetVideoEncoderMulticastConfiguration("VideoSource_1", nullptr, false, STREAM_TYPE_REAL_MAIN));
    EXPECT_NE(0, m_soap->SetMetadataMulticastConfiguration("VideoSource_1", &mc, true, STREAM_TYPE_REAL_MAIN))
        << "no metadata configuration token";
    ONVIF_PROFILES profiles;
    ASSERT_TRUE(m_soap->FindProfiles("VideoSource_1", profiles));
    profiles[0]->mapCfgToken.bind(META_DATA_CONFIG_TOKEN, "MDC_1");
    ASSERT_EQ(0, m_soap->SetMetadataMulticastConfiguration("VideoSource_1", &mc, true, STREAM_TYPE_REAL_MAIN));
    EXPECT_EQ("239.1.2.3:40002:128:0", m_sim->Value("mc.MDC_1"));
    addr.IPv4Address = nullptr;
    mc.Address = nullptr;
}
