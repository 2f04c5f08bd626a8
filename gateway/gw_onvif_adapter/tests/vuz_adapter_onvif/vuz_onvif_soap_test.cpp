// Session values that need no device: HTTPS address rewriting, the
// capability record's look-up, the context owner.
#include <gtest/gtest.h>

#include <cstring>

#include "BPMemStat.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"

TEST(ConvertToHttpsURL, RewritesHttpAddressesOntoTheHttpsPort) {
    const struct {
        const char* name;
        const char* in;
        const char* out;
    } cases[] = {
        {"port replaced", "http://10.1.2.3:8080/onvif/device_service", "https://10.1.2.3:443/onvif/device_service"},
        {"no port", "http://10.1.2.3/onvif/Media", "https://10.1.2.3:443/onvif/Media"},
        {"ptz", "http://10.1.2.3/onvif/ptz_service", "https://10.1.2.3:443/onvif/ptz_service"},
        {"not http", "rtsp://10.1.2.3/stream", "rtsp://10.1.2.3/stream"},
        {"already https", "https://10.1.2.3/onvif/Media", "https://10.1.2.3/onvif/Media"},
        {"host too long", "http://camera.example.local/onvif", "http://camera.example.local/onvif"},
        {"port not a number", "http://10.1.2.3:abc/onvif", "http://10.1.2.3:abc/onvif"},
    };
    for (const auto& c : cases) {
        char url[128] = {0};
        strncpy(url, c.in, sizeof(url) - 1);
        ConvertToHttpsURL(url, sizeof(url), 443);
        EXPECT_STREQ(c.out, url) << c.name;
    }
}

TEST(ConvertToHttpsURL, StaysInsideTheBuffer) {
    char url[32] = "http://10.1.2.3/onvif/abcdefgh";
    ConvertToHttpsURL(url, sizeof(url), 443);
    EXPECT_EQ(sizeof(url) - 1, strlen(url));
    EXPECT_EQ(0, strncmp(url, "https://10.1.2.3:443/onvif/", 27));
}

TEST(OnvifCapabilities, AddressLookUpByService) {
    _OnvifCapabilities caps;
    EXPECT_EQ(nullptr, caps.getXAddr(ONVIF_SERVICE_MEDIA)) << "empty address";
    strcpy(caps.Media.XAddr, "http://h/media");
    strcpy(caps.Media2.XAddr, "http://h/media2");
    strcpy(caps.DeviceIO.XAddr, "http://h/io");
    EXPECT_STREQ("http://h/media", caps.getXAddr(ONVIF_SERVICE_MEDIA));
    EXPECT_STREQ("http://h/media2", caps.getXAddr(ONVIF_SERVICE_MEDIA2));
    EXPECT_STREQ("http://h/io", caps.getXAddr(ONVIF_SERVICE_DEVICEIO));
    EXPECT_EQ(nullptr, caps.getXAddr(static_cast<_OnvifServiceType>(42)));
    caps.Device.Version.Major = 2;
    caps.Device.FirmwareUpgrade = true;
    caps.Init();
    EXPECT_EQ(nullptr, caps.getXAddr(ONVIF_SERVICE_MEDIA));
    EXPECT_FALSE(caps.Device.FirmwareUpgrade);
    EXPECT_EQ(2, caps.Device.Version.Major) << "the version survives a reset";
}

TEST(CVuzSoap, CountsItsContextInTheAllocationStatistics) {
    int before = BP_MemGet(BP_MEM_ID_MAX);
    {
        CVuzSoap owner;
        ASSERT_NE(nullptr, owner.pSoap);
        EXPECT_EQ(before + 1, BP_MemGet(BP_MEM_ID_MAX));
        COnvifSoap session;
        session.InitSoap(*owner.pSoap);
        session.DestroySoap(owner.pSoap);
        EXPECT_EQ(0, owner.pSoap->state);
    }
    EXPECT_EQ(before, BP_MemGet(BP_MEM_ID_MAX));
}

TEST(COnvifSoap, ToStringNamesAddressAndAuthType) {
    COnvifSoap soap;
    ASSERT_EQ(0, soap.InitLoginParam("http://10.1.2.3/onvif/device_service", "10.1.2.3", 80, "u", ""));
    EXPECT_EQ("IP: 10.1.2.3 port: 80 MainDevID:  authType: -1 soap_endpoint:http://10.1.2.3/onvif/device_service",
              soap.toString());
    short cache = 7;
    soap.GetSupportCache(cache);
    EXPECT_EQ(0, cache);
}
