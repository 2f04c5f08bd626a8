// Authentication detection against the simulator in each of its modes.
#include <thread>
#include <vector>

#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

std::string AuthConfig(const char* mode, const char* extra = "") {
    return std::string(R"({"auth":")") + mode + R"(","user":"admin","password":"admin")" + extra + "}";
}

}  // namespace

TEST_F(OnvifSessionTest, DetectsEachSchemeAndLaterCallsCarryIt) {
    const struct {
        const char* mode;
        _OnvifAuthorizeType expected;
    } cases[] = {
        {"none", enAuthType_None},
        {"digest", enAuthType_Http_Digest},
        {"wsse", enAuthType_WS_UsernameToken},
        {"basic", enAuthType_Http_Basic},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, LogOn(AuthConfig(c.mode))) << c.mode;
        EXPECT_EQ(c.expected, m_soap->GetAuthorizeType()) << c.mode;
        _OnvifDeviceInfo info;
        EXPECT_EQ(0, m_soap->GetDeviceInformation(info)) << c.mode;
        EXPECT_STREQ("SIMVENDOR", info.Manufacturer) << c.mode;
        EXPECT_EQ(0, m_soap->GetVideoSources()) << c.mode;
        EXPECT_EQ(1u, m_soap->GetVideoSourceCount()) << c.mode;
        EXPECT_EQ(0u, m_soap->GetHttpDaCount()) << c.mode << ": every digest record released";
    }
}

TEST_F(OnvifSessionTest, WrongPasswordFailsTheLogOnInEachMode) {
    for (const char* mode : {"digest", "wsse", "basic"}) {
        EXPECT_EQ(KEP_VUZ_DEV_AUTHORIZE_ERROR, LogOn(AuthConfig(mode), "wrong")) << mode;
        EXPECT_EQ(0u, m_soap->GetHttpDaCount()) << mode;
    }
}

TEST_F(OnvifSessionTest, DeviceThatAnswersWithoutCredentialsGetsNone) {
    // A digest device that leaves the test request (and the capabilities)
    // open is taken as needing no credentials: its protected calls then go
    // out without any and fail.
    ASSERT_EQ(0,
              LogOn(AuthConfig("digest", R"(,"open":["GetDeviceInformation","GetSystemDateAndTime","GetCapabilities",)"
                                         R"("GetServices"])")));
    EXPECT_EQ(enAuthType_None, m_soap->GetAuthorizeType());
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->GetVideoSources());
    EXPECT_EQ(0u, m_soap->GetHttpDaCount());
}

TEST_F(OnvifSessionTest, EmptyPasswordIsRefusedWithoutGuessing) {
    EXPECT_EQ(KEP_VUZ_DEV_AUTHORIZE_ERROR, LogOn(AuthConfig("digest"), ""));
    EXPECT_EQ(KEP_VUZ_DEV_AUTHORIZE_ERROR, LogOn(AuthConfig("wsse"), ""));
}

TEST_F(OnvifSessionTest, BasicIsTakenOnlyWhenNothingElseWorks) {
    // The simulator in basic mode refuses a WS-Security token: Basic is the
    // last resort. In WS-Security mode the same token is taken.
    ASSERT_EQ(0, LogOn(AuthConfig("basic")));
    EXPECT_EQ(enAuthType_Http_Basic, m_soap->GetAuthorizeType());
    EXPECT_EQ(0, m_soap->SendHeartbeat());
}

TEST_F(OnvifSessionTest, ConcurrentDigestCallsEachGetTheirOwnRecord) {
    ASSERT_EQ(0, LogOn(AuthConfig("digest")));
    std::vector<std::thread> threads;
    std::vector<int> results(8, -1);
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([this, &results, i] {
            _OnvifDeviceInfo info;
            results[i] = m_soap->GetDeviceInformation(info);
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (int r : results) {
        EXPECT_EQ(0, r);
    }
    EXPECT_EQ(0u, m_soap->GetHttpDaCount());
}

TEST_F(OnvifSessionTest, UnreachableDeviceIsAConnectionFailure) {
    int port = 0;
    {
        onvif_test::SimProcess probe("{}");
        port = probe.Port();
    }  // the simulator is gone: nothing listens there any more
    onvif_test::TestOnvifDev dev("127.0.0.1", static_cast<uint16_t>(port));
    COnvifSoap soap;
    std::string stored = m_passwords.Store("admin");
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/onvif/device_service";
    EXPECT_EQ(KEP_VUZ_DEV_NET_CONNECT_ERROR,
              soap.Init(url.c_str(), "127.0.0.1", static_cast<uint16_t>(port), "admin", stored.c_str(), false, &dev));
}

TEST_F(OnvifSessionTest, UndecryptablePasswordFailsLogOnAndCalls) {
    ASSERT_EQ(0, LogOn(R"({"auth":"none"})"));
    // A stored password the security manager cannot read: the call must not
    // go out without credentials.
    std::string url = m_sim->DeviceUrl();
    ASSERT_EQ(0, m_soap->InitLoginParam(url.c_str(), "127.0.0.1", static_cast<uint16_t>(m_sim->Port()), "admin",
                                        "not-a-stored-password"));
    EXPECT_EQ(KEP_FAIL, m_soap->SystemReboot());
    EXPECT_EQ(KEP_FAIL, m_soap->SendHeartbeat());
    EXPECT_EQ(KEP_FAIL, m_soap->Init(url.c_str(), "127.0.0.1", static_cast<uint16_t>(m_sim->Port()), "admin",
                                     "not-a-stored-password", false, m_dev.get()));
}

TEST_F(OnvifSessionTest, OverlongUserOrPasswordIsRefused) {
    COnvifSoap soap;
    std::string longUser(65, 'u');
    std::string longStored(256, 'p');
    EXPECT_EQ(KEP_PARA_INVALID,
              soap.InitLoginParam("http://127.0.0.1/onvif/device_service", "127.0.0.1", 8080, longUser.c_str(), "x"));
    EXPECT_EQ(KEP_PARA_INVALID,
              soap.InitLoginParam("http://127.0.0.1/onvif/device_service", "127.0.0.1", 8080, "u", longStored.c_str()));
    std::string user64(64, 'u');
    EXPECT_EQ(0, soap.InitLoginParam("http://127.0.0.1/onvif/device_service", "127.0.0.1", 8080, user64.c_str(), "x"));
}

TEST_F(OnvifSessionTest, NullArgumentsAreRefused) {
    COnvifSoap soap;
    onvif_test::TestOnvifDev dev("127.0.0.1", 8080);
    EXPECT_EQ(KEP_PARA_INVALID, soap.Init(nullptr, "127.0.0.1", 8080, "u", "p", false, &dev));
    EXPECT_EQ(KEP_PARA_INVALID, soap.Init("http://x/", "127.0.0.1", 8080, "u", "p", false, nullptr));
}
