// Capabilities and service end points read from the simulator.
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

TEST_F(OnvifSessionTest, CapabilitiesFillTheRecordAndFindMedia2) {
    ASSERT_EQ(0, LogOn(R"({"services":{"media":"/onvif/Media","media2":"/onvif/media2_service","ptz":"/onvif/PTZ",
        "events":"/onvif/Events","search":"/onvif/Search","replay":"/onvif/Replay","deviceio":"/onvif/DeviceIO"}})"));
    std::string base = "http://127.0.0.1:" + std::to_string(m_sim->Port());
    _OnvifCapabilities caps;
    m_soap->GetCapabilities(caps);
    EXPECT_EQ(base + "/onvif/Media", std::string(caps.Media.XAddr));
    EXPECT_EQ(base + "/onvif/PTZ", std::string(caps.PTZ.XAddr));
    EXPECT_EQ(base + "/onvif/Events", std::string(caps.Event.XAddr));
    EXPECT_TRUE(caps.Event.WSPullPointSupport);
    EXPECT_EQ(base + "/onvif/Search", std::string(caps.Search.XAddr));
    EXPECT_EQ(base + "/onvif/Replay", std::string(caps.Replay.XAddr));
    EXPECT_EQ(base + "/onvif/DeviceIO", std::string(caps.DeviceIO.XAddr));
    EXPECT_EQ(base + "/onvif/media2_service", std::string(caps.Media2.XAddr));
    EXPECT_TRUE(caps.Media.Streaming.RTP_USCORERTSP_USCORETCP);
    EXPECT_TRUE(caps.Device.FirmwareUpgrade);
    EXPECT_EQ(2, caps.Device.Version.Major);
    EXPECT_EQ(60, caps.Device.Version.Minor);
    EXPECT_TRUE(m_dev->GetIsSupportH265());
    short cache = 0;
    m_soap->GetSupportCache(cache);
    EXPECT_EQ(1, cache);
    // Analytics announced with rule support but without an address: nothing taken.
    EXPECT_FALSE(caps.Analytics.RuleSupport);
    EXPECT_EQ(nullptr, caps.getXAddr(ONVIF_SERVICE_ANALYTICS));
}

TEST_F(OnvifSessionTest, ServiceWithoutAddressIsCalledAtTheDeviceService) {
    // No media service announced: media calls go to the device service address.
    ASSERT_EQ(0, LogOn(R"({"services":{},"video_sources":["A","B"]})"));
    EXPECT_TRUE(m_soap->GetServiceEndPoint(ONVIF_SERVICE_MEDIA).empty());
    EXPECT_EQ(0, m_soap->GetVideoSources());
    EXPECT_EQ(2u, m_soap->GetVideoSourceCount());
    EXPECT_FALSE(m_dev->GetIsSupportH265());
}

TEST_F(OnvifSessionTest, FailedGetServicesStillLogsOn) {
    ASSERT_EQ(0, LogOn(R"({"faults":{"GetServices":{"reason":"Method not found"}}})"));
    _OnvifCapabilities caps;
    m_soap->GetCapabilities(caps);
    EXPECT_EQ(nullptr, caps.getXAddr(ONVIF_SERVICE_MEDIA2));
    EXPECT_NE(nullptr, caps.getXAddr(ONVIF_SERVICE_MEDIA));
}

TEST_F(OnvifSessionTest, FailedGetCapabilitiesFailsTheLogOn) {
    EXPECT_EQ(KEP_VUZ_DEV_GET_ABILITY_ERROR, LogOn(R"({"faults":{"GetCapabilities":{"reason":"Internal"}}})"));
}
