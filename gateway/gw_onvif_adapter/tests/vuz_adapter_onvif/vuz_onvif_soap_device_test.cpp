// Device information and source inventory read from the simulator.
#include <cstring>

#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

TEST_F(OnvifSessionTest, DeviceInformationIsUpperCasedCutAndDefaulted) {
    std::string model40(40, 'm');
    ASSERT_EQ(0, LogOn(R"({"device":{"manufacturer":"HikVision","model":")" + model40 +
                       R"(","firmware":"","serial":"S1","hardware":"H1"}})"));
    _OnvifDeviceInfo info;
    ASSERT_EQ(0, m_soap->GetDeviceInformation(info));
    EXPECT_STREQ("HIKVISION", info.Manufacturer);
    EXPECT_EQ(std::string(32, 'm'), info.Model);
    EXPECT_STREQ("Default", info.FirmwareVersion);
    EXPECT_STREQ("S1", info.SerialNumber);
    EXPECT_STREQ("H1", info.HardwareId);

    ASSERT_EQ(0, LogOn(R"({"device":{"manufacturer":""}})"));
    _OnvifDeviceInfo none;
    ASSERT_EQ(0, m_soap->GetDeviceInformation(none));
    EXPECT_STREQ("Default", none.Manufacturer);
}

TEST_F(OnvifSessionTest, VideoSourcesWithoutTokenLeaveNoGap) {
    ASSERT_EQ(0, LogOn(R"({"video_sources":["VS1","","VS2"]})"));
    ASSERT_EQ(0, m_soap->GetVideoSources());
    EXPECT_EQ(2u, m_soap->GetVideoSourceCount());
    EXPECT_EQ("VS1", m_soap->GetVideoSource(0));
    EXPECT_EQ("VS2", m_soap->GetVideoSource(1));
    EXPECT_EQ("", m_soap->GetVideoSource(2));
}

TEST_F(OnvifSessionTest, VideoSourceFaultEmptiesTheList) {
    ASSERT_EQ(0, LogOn(R"({"video_sources":["VS1"]})"));
    ASSERT_EQ(0, m_soap->GetVideoSources());
    ASSERT_EQ(0, LogOn(R"({"faults":{"GetVideoSources":{"reason":"busy"}}})"));
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->GetVideoSources());
    EXPECT_EQ(0u, m_soap->GetVideoSourceCount());
}

TEST_F(OnvifSessionTest, AudioAlarmAndPtzCounts) {
    ASSERT_EQ(0, LogOn(R"({"audio_sources":[1,2],"audio_outputs":3,"ptz_nodes":2,"inputs":4,"relays":2})"));
    short count = -1;
    EXPECT_EQ(0, m_soap->GetAudioSources(count));
    EXPECT_EQ(2, count);
    EXPECT_EQ(0, m_soap->GetAudioOutputs(count));
    EXPECT_EQ(3, count);
    EXPECT_EQ(0, m_soap->GetPTZNum(count));
    EXPECT_EQ(2, count);
    short inputs = -1;
    short outputs = -1;
    EXPECT_EQ(0, m_soap->GetAlarmSources(inputs, outputs));
    EXPECT_EQ(4, inputs);
    EXPECT_EQ(2, outputs);
    unsigned channels = 9;
    EXPECT_EQ(0, m_soap->GetAudioSourceChannel(1, channels));
    EXPECT_EQ(2u, channels);
    channels = 9;
    EXPECT_EQ(0, m_soap->GetAudioSourceChannel(3, channels));
    EXPECT_EQ(9u, channels) << "no such source: unchanged";
}

TEST_F(OnvifSessionTest, CountsOnFaults) {
    ASSERT_EQ(0, LogOn(R"({"faults":{"GetAudioSources":{"reason":"Method not found"},
        "GetNodes":{"reason":"busy"},"GetAudioOutputs":{"reason":"busy"}}})"));
    short count = 5;
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_soap->GetAudioSources(count));
    EXPECT_EQ(0, count);
    count = 5;
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->GetPTZNum(count));
    EXPECT_EQ(0, count);
    count = 5;
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->GetAudioOutputs(count));
    EXPECT_EQ(5, count);
    unsigned channels = 9;
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_soap->GetAudioSourceChannel(0, channels));
    EXPECT_EQ(1u, channels);
}
