// The SDK against the simulated device, over TLS and plain links.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "VtSimDevice.h"
#include "VtTestPki.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"
#include "vtpusdk.h"

namespace {

struct Seen {
    std::mutex mutex;
    std::vector<PU_EVENT_NOTIFY_BODY> events;
    std::vector<PU_ALARM_REPORT> alarms;
    std::vector<void*> alarmUsers;
};
Seen* g_seen = nullptr;

LONG OnEvent(void* p) {
    std::lock_guard<std::mutex> lock(g_seen->mutex);
    g_seen->events.push_back(*static_cast<PU_EVENT_NOTIFY_BODY*>(p));
    return 0;
}

LONG OnAlarm(PU_ALARM_REPORT* r, void* user) {
    std::lock_guard<std::mutex> lock(g_seen->mutex);
    g_seen->alarms.push_back(*r);
    g_seen->alarmUsers.push_back(user);
    return 0;
}

class SdkSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(vttest::MakeVtTestPki(m_dir.file("pki"), m_pki, err)) << err;
        g_seen = &m_seen;
    }
    void TearDown() override {
        KEP_PU_Cleanup();
        g_seen = nullptr;
    }
    // InitEx with the test CA; with the client identity when withCert.
    BOOL Init(bool withCert, ULONG allowPlain = 0, const std::string& ca = std::string()) {
        PU_CERT_FILE_PATH_PARA para;
        memset(&para, 0, sizeof(para));
        strncpy(para.szCACertFilePath, (ca.empty() ? m_pki.caCert : ca).c_str(), 511);
        if (withCert) {
            strncpy(para.szCertFilePath, m_pki.clientCert.c_str(), 511);
            strncpy(para.szKeyFilePath, m_pki.clientKey.c_str(), 511);
            strncpy(para.szKeyPasswd, m_pki.keyPassword.c_str(), 67);
        }
        BOOL ok = KEP_PU_InitEx(PU_MANUALLOGIN_MODE, "127.0.0.1", allowPlain, 0, &para);
        if (ok) {
            KEP_PU_EventStatesCallBack(OnEvent);
            KEP_PU_WriteLogToFile(0, m_dir.file("log").c_str(), 10, 1 << 20);
        }
        return ok;
    }
    vtsim::VtSimConfig TlsDevice() {
        vtsim::VtSimConfig c;
        c.certFile = m_pki.deviceCert;
        c.keyFile = m_pki.deviceKey;
        c.password = "Dev1ce-pass";
        c.platformIp = "127.0.0.9";
        return c;
    }
    size_t Events(int type) {
        std::lock_guard<std::mutex> lock(m_seen.mutex);
        size_t n = 0;
        for (auto& e : m_seen.events) n += e.stPuEventCommon.enEventType == type ? 1 : 0;
        return n;
    }

    kep::test::TempDir m_dir{"vtsdk"};
    vttest::VtTestPki m_pki;
    Seen m_seen;
};

TEST_F(SdkSimTest, LoginOverTlsAndTheOperationResults) {
    ASSERT_TRUE(Init(false));
    vtsim::VtSimDevice dev(TlsDevice());
    std::string err;
    ASSERT_TRUE(dev.Start(err)) << err;

    EXPECT_EQ(0u, KEP_PU_Login("127.0.0.1", dev.Port(), "admin", "wrong"));
    EXPECT_EQ(static_cast<ULONG>(PU_ERROR_CODE_USER_PASSWORD), KEP_PU_GetLastError());
    EXPECT_EQ(0u, KEP_PU_Login("127.0.0.1", dev.Port(), "guest", "Dev1ce-pass"));
    EXPECT_EQ(static_cast<ULONG>(PU_ERROR_CODE_USER_PASSWORD), KEP_PU_GetLastError());

    ULONG h = KEP_PU_Login("127.0.0.1", dev.Port(), "admin", "Dev1ce-pass");
    ASSERT_NE(0u, h);
    PU_PLATFORM_SDK_PARA platform;
    EXPECT_EQ(1, KEP_PU_GetSDKPlatformPara(h, &platform));
    EXPECT_STREQ("127.0.0.9", platform.szPlatformIp);
    EXPECT_NE(0, KEP_PU_Reboot(h));

    // The three exceptions to "non-zero is success".
    char out[64];
    std::string json = "{\"a\":\n1}";
    std::string path = "/config/x";
    PU_CONFIG_JSON_INPUT in;
    memset(&in, 0, sizeof(in));
    in.pRequestUrl = path.c_str();
    in.ulRequestUrlLen = path.size();
    in.pInBuffer = json.c_str();
    in.ulInBufferSize = json.size();
    PU_CONFIG_JSON_OUTPUT res;
    memset(&res, 0, sizeof(res));
    res.pOutBuffer = out;
    res.ulInputBufferSize = sizeof(out);
    EXPECT_EQ(1, KEP_PU_JsonConfig_Option(h, &in, &res));
    EXPECT_EQ(json, std::string(out, res.ulRealBufferSize));
    res.ulInputBufferSize = 4;
    EXPECT_EQ(0, KEP_PU_JsonConfig_Option(h, &in, &res));  // answer does not fit
    EXPECT_EQ(1, KEP_PU_PlatformTaskAccept(h, "{}"));
    unsigned char bytes[3] = {1, 2, 255};
    PU_PU_AI_TRANS_DATA_PARAM record = {bytes, sizeof(bytes)};
    EXPECT_EQ(0, KEP_PU_AI_SetOption(h, PU_AI_LEVEL_PU_PU, PU_PU_AI_TRANS_DATA, &record, sizeof(record)));
    EXPECT_EQ(PU_ERROR_CODE_INVALID_HANDLE,
              KEP_PU_AI_SetOption(h + 1000, PU_AI_LEVEL_PU_PU, PU_PU_AI_TRANS_DATA, &record, sizeof(record)));
    EXPECT_EQ(PU_ERROR_CODE_PARAM, KEP_PU_AI_SetOption(h, PU_AI_LEVEL_PU_PU, PU_PU_AI_TRANS_DATA, &record, 3));

    EXPECT_NE(0, KEP_PU_Logout(h));
    EXPECT_EQ(0, KEP_PU_Reboot(h));
    EXPECT_EQ(static_cast<ULONG>(PU_ERROR_CODE_INVALID_HANDLE), KEP_PU_GetLastError());
    EXPECT_EQ(0, KEP_PU_Logout(h));
}

TEST_F(SdkSimTest, DeviceErrorsAndPeerChecksReachTheCaller) {
    ASSERT_TRUE(Init(false));
    std::string err;
    vtsim::VtSimConfig locked = TlsDevice();
    locked.loginError = PU_ERROR_CODE_USER_LOCKED;
    vtsim::VtSimDevice lockedDev(locked);
    ASSERT_TRUE(lockedDev.Start(err)) << err;
    EXPECT_EQ(0u, KEP_PU_Login("127.0.0.1", lockedDev.Port(), "admin", "Dev1ce-pass"));
    EXPECT_EQ(static_cast<ULONG>(PU_ERROR_CODE_USER_LOCKED), KEP_PU_GetLastError());

    // A device whose certificate is not from our CA is refused.
    vttest::VtTestPki other;
    ASSERT_TRUE(vttest::MakeVtTestPki(m_dir.file("other"), other, err)) << err;
    vtsim::VtSimConfig stranger = TlsDevice();
    stranger.certFile = other.deviceCert;
    stranger.keyFile = other.deviceKey;
    vtsim::VtSimDevice strangerDev(stranger);
    ASSERT_TRUE(strangerDev.Start(err)) << err;
    EXPECT_EQ(0u, KEP_PU_Login("127.0.0.1", strangerDev.Port(), "admin", "Dev1ce-pass"));
    EXPECT_EQ(static_cast<ULONG>(PU_ERROR_CODE_TLS), KEP_PU_GetLastError());

    // A plain device is not reached: links are TLS unless plain was allowed.
    vtsim::VtSimConfig plain = TlsDevice();
    plain.certFile.clear();
    vtsim::VtSimDevice plainDev(plain);
    ASSERT_TRUE(plainDev.Start(err)) << err;
    EXPECT_EQ(0u, KEP_PU_Login("127.0.0.1", plainDev.Port(), "admin", "Dev1ce-pass"));

    // Nobody listening.
    uint16_t closedPort = static_cast<uint16_t>(kep::test::freeTcpPort());
    EXPECT_EQ(0u, KEP_PU_Login("127.0.0.1", closedPort, "admin", "x"));
    EXPECT_EQ(static_cast<ULONG>(PU_ERROR_CODE_CONNECT), KEP_PU_GetLastError());
}

TEST_F(SdkSimTest, CertificateModeNeedsTheClientIdentity) {
    vtsim::VtSimConfig c = TlsDevice();
    c.clientCaFile = m_pki.caCert;
    vtsim::VtSimDevice dev(c);
    std::string err;
    ASSERT_TRUE(dev.Start(err)) << err;

    ASSERT_TRUE(Init(false));
    EXPECT_EQ(0u, KEP_PU_Login("127.0.0.1", dev.Port(), "admin", "Dev1ce-pass"));
    KEP_PU_Cleanup();

    ASSERT_TRUE(Init(true));
    ULONG h = KEP_PU_Login("127.0.0.1", dev.Port(), "admin", "Dev1ce-pass");
    EXPECT_NE(0u, h);
    EXPECT_NE(0, KEP_PU_Logout(h));
}

TEST_F(SdkSimTest, InitRefusesUnusableCertificates) {
    PU_CERT_FILE_PATH_PARA para;
    memset(&para, 0, sizeof(para));
    strncpy(para.szCACertFilePath, m_dir.file("missing.pem").c_str(), 511);
    EXPECT_EQ(0, KEP_PU_InitEx(PU_MANUALLOGIN_MODE, "127.0.0.1", 0, 0, &para));
    EXPECT_EQ(static_cast<ULONG>(PU_ERROR_CODE_TLS), KEP_PU_GetLastError());
    // The client key with a wrong password.
    strncpy(para.szCACertFilePath, m_pki.caCert.c_str(), 511);
    strncpy(para.szCertFilePath, m_pki.clientCert.c_str(), 511);
    strncpy(para.szKeyFilePath, m_pki.clientKey.c_str(), 511);
    strncpy(para.szKeyPasswd, "wrong", 67);
    EXPECT_EQ(0, KEP_PU_InitEx(PU_MANUALLOGIN_MODE, "127.0.0.1", 0, 0, &para));
    EXPECT_EQ(0u, KEP_PU_Login("127.0.0.1", 1, "admin", "x"));
    EXPECT_EQ(static_cast<ULONG>(PU_ERROR_CODE_NOT_INIT), KEP_PU_GetLastError());
}

TEST_F(SdkSimTest, AlarmsArePushedAndALostLinkIsReported) {
    ASSERT_TRUE(Init(false));
    vtsim::VtSimConfig c = TlsDevice();
    c.channels = 4;
    vtsim::VtSimDevice dev(c);
    std::string err;
    ASSERT_TRUE(dev.Start(err)) << err;
    ULONG h = KEP_PU_Login("127.0.0.1", dev.Port(), "admin", "Dev1ce-pass");
    ASSERT_NE(0u, h);
    int user = 0;
    ASSERT_NE(0, KEP_PU_AlarmInfoStatesCallBack(h, OnAlarm, &user));
    for (int i = 0; i < 50; ++i) ASSERT_EQ(1, dev.PushAlarm(2001 + i % 3, 7, PU_ALARM_ACTION_HAPPEN));
    ASSERT_TRUE(kep::test::Eventually(
        [&] {
            std::lock_guard<std::mutex> lock(m_seen.mutex);
            return m_seen.alarms.size() == 50;
        },
        10));
    {
        std::lock_guard<std::mutex> lock(m_seen.mutex);
        EXPECT_EQ(2001u, m_seen.alarms[0].ulDeviceId);
        EXPECT_EQ(7, m_seen.alarms[0].enAlarmType);
        EXPECT_EQ(4u, strlen(m_seen.alarms[0].stTime.szYear));
        EXPECT_EQ(&user, m_seen.alarmUsers[49]);
    }
    dev.DropAll();
    ASSERT_TRUE(kep::test::Eventually([&] { return Events(PU_EVENT_TYPE_DISCONNECT) == 1; }, 10));
    {
        std::lock_guard<std::mutex> lock(m_seen.mutex);
        EXPECT_EQ(h, kep::test::Val(m_seen.events.back().stPuEventCommon.ulIdentifyID));
    }
    EXPECT_EQ(0, KEP_PU_Reboot(h));
    EXPECT_EQ(static_cast<ULONG>(PU_ERROR_CODE_CONNECT), KEP_PU_GetLastError());
    EXPECT_NE(0, KEP_PU_Logout(h));  // the handle is dropped in any case
}

TEST_F(SdkSimTest, RegisteredDeviceIsAnsweredAndLoggedInByItsId) {
    ASSERT_TRUE(Init(true));
    uint16_t regPort = static_cast<uint16_t>(kep::test::freeTcpPort());
    ASSERT_NE(0, KEP_PU_StartAcceptRegister("127.0.0.1", 0, regPort));

    vtsim::VtSimConfig c = TlsDevice();
    c.certFile.clear();  // the device's own port is not used here
    c.registerIp = "127.0.0.1";
    c.registerPort = regPort;
    c.registerCaFile = m_pki.caCert;
    c.deviceId = "REG-DEVICE-01";
    vtsim::VtSimDevice dev(c);
    std::string err;
    ASSERT_TRUE(dev.Start(err)) << err;

    std::atomic<int> code{-2};
    std::string redirect;
    std::thread reg([&] { code = dev.RegisterOnce(redirect); });
    ASSERT_TRUE(kep::test::Eventually([&] { return Events(PU_EVENT_TYPE_REGISTER) == 1; }, 10));
    PU_EVENT_REGISTER r;
    {
        std::lock_guard<std::mutex> lock(m_seen.mutex);
        r = m_seen.events.back().stRegister;
    }
    EXPECT_STREQ("REG-DEVICE-01", r.szDeviceId);
    EXPECT_STREQ("127.0.0.1", r.szDeviceIp);
    ULONG id = r.stPuEventCommon.ulIdentifyID;
    EXPECT_EQ(0, KEP_PU_LoginByID(id, "admin", "Dev1ce-pass"));  // not answered yet
    PU_DEVICE_REGISTER_RSP rsp;
    memset(&rsp, 0, sizeof(rsp));
    ASSERT_NE(0, KEP_PU_ResponseDeviceRegister(id, &rsp));
    reg.join();
    EXPECT_EQ(0, code.load());
    EXPECT_EQ(0, KEP_PU_ResponseDeviceRegister(id, &rsp));  // answered once
    EXPECT_EQ(0, KEP_PU_LoginByID(id, "admin", "wrong"));
    EXPECT_EQ(static_cast<ULONG>(PU_ERROR_CODE_USER_PASSWORD), KEP_PU_GetLastError());
    ASSERT_NE(0, KEP_PU_LoginByID(id, "admin", "Dev1ce-pass"));
    EXPECT_NE(0, KEP_PU_Reboot(id));

    // A second registration is redirected.
    std::thread reg2([&] { code = dev.RegisterOnce(redirect); });
    ASSERT_TRUE(kep::test::Eventually([&] { return Events(PU_EVENT_TYPE_REGISTER) == 2; }, 10));
    {
        std::lock_guard<std::mutex> lock(m_seen.mutex);
        id = m_seen.events.back().stPuEventCommon.ulIdentifyID;
    }
    rsp.enErrorCode = PU_ERROR_CODE_REGISTER_REDIRECT;
    strncpy(rsp.szRedirectIp, "10.1.2.3", 15);
    rsp.ulRedirectPort = 5060;
    ASSERT_NE(0, KEP_PU_ResponseDeviceRegister(id, &rsp));
    reg2.join();
    EXPECT_EQ(20, code.load());
    EXPECT_EQ("10.1.2.3:5060", redirect);
    EXPECT_EQ(0, KEP_PU_LoginByID(id, "admin", "Dev1ce-pass"));
    EXPECT_NE(0, KEP_PU_StopAcceptRegister());
}

TEST_F(SdkSimTest, PlainRegistrationPortStaysShutUnlessAllowed) {
    ASSERT_TRUE(Init(true));
    uint16_t plainPort = static_cast<uint16_t>(kep::test::freeTcpPort());
    EXPECT_EQ(0, KEP_PU_StartAcceptRegister("127.0.0.1", plainPort, 0));
    KEP_PU_Cleanup();
    ASSERT_TRUE(Init(true, 1));
    EXPECT_NE(0, KEP_PU_StartAcceptRegister("127.0.0.1", plainPort, 0));
    vtsim::VtSimConfig c = TlsDevice();
    c.certFile.clear();
    c.registerIp = "127.0.0.1";
    c.registerPort = plainPort;
    vtsim::VtSimDevice dev(c);
    std::string err;
    ASSERT_TRUE(dev.Start(err)) << err;
    std::string redirect;
    std::thread reg([&] { dev.RegisterOnce(redirect); });
    EXPECT_TRUE(kep::test::Eventually([&] { return Events(PU_EVENT_TYPE_REGISTER) == 1; }, 10));
    KEP_PU_Cleanup();  // closes the pending link; the device's wait ends
    reg.join();
}

TEST_F(SdkSimTest, SimulatorProgramServesLogins) {
    ASSERT_TRUE(Init(false));
    kep::test::ChildProcess sim(VTSDK_SIM_PATH, {"--cert", m_pki.deviceCert, "--key", m_pki.deviceKey, "--password",
                                                 "Dev1ce-pass", "--type", "NVR", "--channels", "8"});
    ASSERT_TRUE(sim.WaitForOutput("VTSIM LISTEN ", 10));
    ASSERT_TRUE(sim.WaitForOutput("\n", 10));
    std::string out = sim.Output();
    uint16_t port = static_cast<uint16_t>(atoi(out.substr(out.find("LISTEN ") + 7).c_str()));
    ULONG h = KEP_PU_Login("127.0.0.1", port, "admin", "Dev1ce-pass");
    ASSERT_NE(0u, h);
    EXPECT_NE(0, KEP_PU_Logout(h));
}

}  // namespace

namespace {

TEST_F(SdkSimTest, NegotiatedLiveVideoIsPushedAndDecodes) {
    ASSERT_TRUE(Init(false));
    vtsim::VtSimConfig c = TlsDevice();
    c.channels = 4;
    c.mediaDir = m_dir.path();
    vtsim::VtSimDevice dev(c);
    std::string err;
    ASSERT_TRUE(dev.Start(err)) << err;
    ULONG h = KEP_PU_Login("127.0.0.1", dev.Port(), "admin", "Dev1ce-pass");
    ASSERT_NE(0u, h);

    PU_MEDIA_PLAY_INFO_V2 req;
    memset(&req, 0, sizeof(req));
    req.ulChannelId = 2009;  // no such channel
    strncpy(req.szLocalIp, "127.0.0.1", 15);
    uint16_t port = static_cast<uint16_t>(kep::test::freeTcpPort());
    req.stLocalPortInfo.ulVideoRtpPort = port;
    req.enVideoType = PU_VIDEO_TYPE_MUX;
    PU_MEDIA_PLAY_RSP rsp;
    EXPECT_EQ(0, KEP_PU_MediaPlay_V2(h, &req, &rsp));
    EXPECT_EQ(static_cast<ULONG>(PU_ERROR_CODE_INVALID_CHANNEL), KEP_PU_GetLastError());

    req.ulChannelId = 2002;
    ASSERT_NE(0, KEP_PU_MediaPlay_V2(h, &req, &rsp));
    EXPECT_NE(0u, rsp.ulSessionId);
    EXPECT_EQ(PU_ENC_H264, rsp.enVideoEncodeType);
    ASSERT_NE(0, KEP_PU_MeidaPlayAck(h, rsp.ulSessionId, 99, 8, 107));
    std::string sdp = dev.SdpPath(rsp.ulSessionId);
    ASSERT_TRUE(kep::test::Eventually(
        [&] {
            struct stat st;
            return stat(sdp.c_str(), &st) == 0 && st.st_size > 0;
        },
        20))
        << sdp;
    std::string out;
    int rc = kep::test::runCommand({"ffprobe", "-v", "error", "-protocol_whitelist", "file,udp,rtp", "-show_entries",
                                    "stream=codec_name,width,height", "-of", "default=nw=1", sdp},
                                   &out);
    EXPECT_EQ(0, rc) << out;
    EXPECT_NE(std::string::npos, out.find("codec_name=h264")) << out;
    EXPECT_NE(std::string::npos, out.find("width=320")) << out;

    EXPECT_NE(0, KEP_PU_KeyFrameRequest(h, 2002, PU_VIDEO_MAIN_STREAM));
    EXPECT_EQ(1, dev.KeyFrames());
    EXPECT_EQ(1, dev.ActivePushes());
    EXPECT_NE(0, KEP_PU_MeidaStop(h, rsp.ulSessionId));
    EXPECT_EQ(0, dev.ActivePushes());
    EXPECT_EQ(0, KEP_PU_MeidaStop(h, rsp.ulSessionId)) << "a stopped session is gone";
    EXPECT_NE(0, KEP_PU_Logout(h));
}

}  // namespace
