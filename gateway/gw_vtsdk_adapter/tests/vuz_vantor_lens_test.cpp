// The channel object against the simulated device: live stream negotiation
// (ffprobe decodes what the device pushes to the negotiated address), the
// request the device receives for each kind of stream, and the stream errors.
#include <arpa/inet.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"
#include "vtsdk_lens_fixture.h"

namespace {

using vtsdk_test::LensFixture;

// What the real-play receiver saw (the SDK's receive thread writes it).
struct RealPlaySeen {
    std::mutex mutex;
    int packets = 0;
    bool allRtp = true;
    bool allVideo = true;
    void* user = nullptr;
};
RealPlaySeen g_realPlay;

void VoiceSink(const MEDIA_DATA&, const STREAM_TYPE_EX&) {}

int CountRealPlay(const MEDIA_DATA& frame, const STREAM_TYPE_EX& type) {
    std::lock_guard<std::mutex> lock(g_realPlay.mutex);
    ++g_realPlay.packets;
    const unsigned char* p = static_cast<const unsigned char*>(frame.pDataBuf);
    g_realPlay.allRtp = g_realPlay.allRtp && frame.nVideoSize >= 12 && (p[0] >> 6) == 2;
    g_realPlay.allVideo = g_realPlay.allVideo && frame.FrameType == FRAME_BP && frame.nAudioSize == 0 && type == 0;
    g_realPlay.user = frame.pUserInfo;
    return 0;
}

class VantorLensStreamTest : public LensFixture {
protected:
    std::unique_ptr<CVantorStreamParam> Param(uint32_t business, uint32_t transport, uint16_t port) {
        std::unique_ptr<CVantorStreamParam> p(new CVantorStreamParam("svc-0001"));
        p->m_nMediaTransMode = 1;  // no gateway ports to give back
        p->m_nBusinessType = business;
        p->m_nSrcTransProtocol = transport;
        p->m_nDstVideoIP = ntohl(inet_addr("127.0.0.1"));
        p->m_nDstAudioIP = ntohl(inet_addr("127.0.0.1"));
        p->m_nDstVideoPort = port;
        p->m_nDstAudioPort = port + 2;
        p->m_nVedioAnalysePort = port + 4;
        return p;
    }
    vtsim::VtSimConfig Sim() {
        vtsim::VtSimConfig c = Device();
        c.channels = 4;
        c.mediaDir = m_media.path();
        return c;
    }
};

TEST_F(VantorLensStreamTest, NegotiatedLiveVideoArrivesAtTheDestinationAndDecodes) {
    ASSERT_NO_FATAL_FAILURE(Connect(Sim()));
    auto lens = Lens(2);
    ASSERT_TRUE(lens);
    EXPECT_EQ(2002u, lens->GetLensChannelId());
    EXPECT_EQ(103u, lens->GetLensOldChannelId());
    std::unique_ptr<CStreamParam> base(lens->CreateStreamParam("svc-live"));
    ASSERT_TRUE(base);
    CVantorStreamParam* p = dynamic_cast<CVantorStreamParam*>(base.get());
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, kep::test::Val(p->m_ulSessionId));
    ASSERT_EQ(0, lens->CheckSpecialCase(p));
    EXPECT_EQ(1u, kep::test::Val(p->m_nMediaTransMode));
    uint16_t port = static_cast<uint16_t>(kep::test::freeTcpPort());
    p->m_nBusinessType = 1;
    p->m_nSrcTransProtocol = RTP_OVER_UDP;
    p->m_nDstVideoIP = ntohl(inet_addr("127.0.0.1"));
    p->m_nDstVideoPort = port;
    ASSERT_EQ(0, lens->NegotiateStreamParam(p));
    EXPECT_NE(0u, kep::test::Val(p->m_ulSessionId));
    EXPECT_EQ(99u, kep::test::Val(p->m_nVideoPayLoadType)) << "H.264";
    EXPECT_EQ(8u, kep::test::Val(p->m_nAudioPayLoadType)) << "G.711 A-law";
    EXPECT_EQ(inet_addr("127.0.0.1"), kep::test::Val(p->m_nSrcRtpVideoIp));
    auto asked = m_sim->LastMediaPlay();
    EXPECT_EQ("127.0.0.1", asked["dst_ip"]);
    EXPECT_EQ(std::to_string(port), asked["video_port"]);
    EXPECT_EQ("2002", asked["channel"]);
    EXPECT_EQ("rtsp://127.0.0.1:" + std::to_string(port) + "/svc-live.sdp", asked["session_url"]);
    p->m_strSrcCode = "34020000001310000001";
    std::string sdp;
    EXPECT_EQ(0, lens->EncodeRspSDP(p, sdp));
    EXPECT_NE(std::string::npos, sdp.find("m=video")) << sdp;

    ASSERT_EQ(0, lens->StartStream(nullptr, nullptr, p, false));
    std::string sdpFile = m_sim->SdpPath(p->m_ulSessionId);
    ASSERT_TRUE(kep::test::Eventually(
        [&] {
            struct stat st;
            return stat(sdpFile.c_str(), &st) == 0 && st.st_size > 0;
        },
        20));
    std::string out;
    int rc = kep::test::runCommand({"ffprobe", "-v", "error", "-protocol_whitelist", "file,udp,rtp", "-show_entries",
                                    "stream=codec_name,width,height", "-of", "default=nw=1", sdpFile},
                                   &out);
    EXPECT_EQ(0, rc) << out;
    EXPECT_NE(std::string::npos, out.find("codec_name=h264")) << out;
    EXPECT_NE(std::string::npos, out.find("width=320")) << out;

    EXPECT_EQ(0, lens->RequestKeyframe(p));
    EXPECT_EQ(1, m_sim->KeyFrames());
    EXPECT_EQ(0, lens->StopStream(p, false));
    EXPECT_EQ(0, m_sim->ActivePushes());
    EXPECT_EQ(KEP_VUZ_STOP_REAL_STREAM_ERROR, lens->StopStream(p, false)) << "the session is gone";
    EXPECT_EQ(KEP_VUZ_START_STREAM_ERROR, lens->StartStream(nullptr, nullptr, p, false));
}

TEST_F(VantorLensStreamTest, TheRequestFollowsTransportAndBusinessType) {
    ASSERT_NO_FATAL_FAILURE(Connect(Sim()));
    auto lens = Lens(0);
    struct Case {
        const char* name;
        uint32_t business;
        uint32_t transport;
        uint32_t cast;
        const char* protocol;
        const char* videoPort;
        const char* audioPort;
        const char* interleaved;
        const char* videoType;
    } cases[] = {
        {"udp live", 1, RTP_OVER_UDP, 1, "0", "30000", "30002", "0", "2"},
        {"tcp live", 1, RTP_OVER_TCP, 1, "1", "30000", "0", "30000", "2"},
        {"multicast", 1, 9, MULTI_CAST, "2", "30000", "30002", "0", "2"},
        {"unknown transport", 1, 9, 1, "0", "0", "0", "0", "2"},
        {"voice call", 5, RTP_OVER_UDP, 1, "0", "30000", "30002", "0", "1"},
        {"metadata", 30, RTP_OVER_UDP, 1, "0", "30000", "30002", "0", "4"},
    };
    for (const Case& c : cases) {
        auto p = Param(c.business, c.transport, 30000);
        p->m_nDstCast = c.cast;
        ASSERT_EQ(0, lens->NegotiateStreamParam(p.get())) << c.name;
        auto asked = m_sim->LastMediaPlay();
        EXPECT_EQ("101", asked["channel"]) << c.name;
        EXPECT_EQ(c.protocol, asked["protocol"]) << c.name;
        EXPECT_EQ(c.videoPort, asked["video_port"]) << c.name;
        EXPECT_EQ(c.audioPort, asked["audio_port"]) << c.name;
        EXPECT_EQ(c.interleaved, asked["interleaved_port"]) << c.name;
        EXPECT_EQ(c.videoType, asked["video_type"]) << c.name;
        EXPECT_EQ("30004", asked["igt_port"]) << c.name;
        EXPECT_EQ("0", asked["link_mode"]) << c.name << ": a client receives";
    }
    // Live video carries the metadata multiplex type and the marker byte.
    auto p = Param(1, RTP_OVER_UDP, 30000);
    p->m_nRecvStreamMode = 2;
    ASSERT_EQ(0, lens->NegotiateStreamParam(p.get()));
    EXPECT_EQ("1", m_sim->LastMediaPlay()["link_mode"]) << "the media unit receives";
    std::string reserved = m_sim->LastMediaPlay()["reserved"];
    EXPECT_EQ("01", reserved.substr(2, 2));
    EXPECT_EQ("01", reserved.substr(40, 2));
    // Voice answers take the device's media address.
    auto voice = Param(5, RTP_OVER_UDP, 30000);
    ASSERT_EQ(0, lens->NegotiateStreamParam(voice.get()));
    EXPECT_EQ(inet_addr("127.0.0.1"), kep::test::Val(voice->m_nSrcRtpAudioIp));
}

TEST_F(VantorLensStreamTest, MetadataUrlGivesTheNatSessionAndIsTheAnswer) {
    ASSERT_NO_FATAL_FAILURE(Connect(Sim()));
    auto lens = Lens(0);
    struct Case {
        const char* url;
        const char* session;
    } cases[] = {
        {"rtsp://10.1.1.1/meta?token=AbC123&x=1", "AbC123"},
        {"rtsp://10.1.1.1/meta?x=1&TOKEN=zz9", "zz9"},
        {"rtsp://10.1.1.1/meta?x=1", ""},
    };
    for (const Case& c : cases) {
        auto p = Param(31, RTP_OVER_UDP, 30000);
        p->m_natURL = c.url;
        p->m_strRecordStartTime = "20240102030405";
        p->m_strRecordEndTime = "20240102040506";
        ASSERT_EQ(0, lens->NegotiateStreamParam(p.get())) << c.url;
        auto asked = m_sim->LastMediaPlay();
        EXPECT_EQ(c.url, asked["session_url"]);
        EXPECT_EQ(c.session, asked["nat_session"]) << c.url;
        EXPECT_EQ("3", asked["business"]) << "cached metadata is a record download";
        EXPECT_EQ("20240102030405", asked["start"]);
        EXPECT_EQ("20240102040506", asked["end"]);
        std::string answer;
        EXPECT_EQ(0, lens->EncodeRspSDP(p.get(), answer));
        EXPECT_EQ(c.url, answer);
    }
}

TEST_F(VantorLensStreamTest, MediaKeysAndTheirLimits) {
    ASSERT_NO_FATAL_FAILURE(Connect(Sim()));
    auto lens = Lens(0);
    std::string key43(43, 'k');
    auto p = Param(1, RTP_OVER_UDP, 30000);
    p->m_nMediaSecurityEnable = MEDIA_SECURITY_ENABLE;
    p->m_nMediaSecurityAlgorithm = VT_KEP_IPC_ENCRYPT_AES256_CBC;
    strcpy(p->m_securityKeyOfMedia, key43.c_str());
    strcpy(p->m_securityKeyOfAudio, "audio-key");
    memcpy(p->m_CBCSecurityAlgorithmIV, "0123456789abcdef", 16);
    ASSERT_EQ(0, lens->NegotiateStreamParam(p.get()));
    auto asked = m_sim->LastMediaPlay();
    EXPECT_EQ(key43, asked["video_key"]);
    EXPECT_EQ(key43, asked["meta_key"]);
    EXPECT_EQ("audio-key", asked["audio_key"]);
    EXPECT_EQ("5", asked["crypto_type"]);
    EXPECT_EQ(std::string("30313233343536373839616263646566"), asked["reserved"].substr(4, 32)) << "the IV from byte 2";
    EXPECT_EQ('\0', kep::test::Val(p->m_securityKeyOfMedia[0])) << "the key is not kept";

    auto q = Param(1, RTP_OVER_UDP, 30000);
    q->m_nMediaSecurityEnable = MEDIA_SECURITY_ENABLE;
    strcpy(q->m_securityKeyOfMedia, std::string(44, 'k').c_str());
    m_sim->LastMediaPlay();
    EXPECT_EQ(KEP_FAIL, lens->NegotiateStreamParam(q.get()));
    EXPECT_EQ('\0', kep::test::Val(q->m_securityKeyOfMedia[0]));
}

TEST_F(VantorLensStreamTest, RefusalsMapToTheGatewayCodes) {
    vtsim::VtSimConfig c = Sim();
    ASSERT_NO_FATAL_FAILURE(Connect(c));
    auto lens = Lens(0);
    auto playback = Param(8, RTP_OVER_UDP, 30000);
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, lens->NegotiateStreamParam(playback.get()));
    EXPECT_TRUE(m_sim->LastMediaPlay().empty()) << "front-end playback never reaches the device";
    EXPECT_EQ(KEP_PARA_INVALID, lens->NegotiateStreamParam(nullptr));
    struct Case {
        uint64_t sdkError;
        int expected;
    } cases[] = {{10109, KEP_VUZ_USER_OVER_LIMIT},
                 {10114, KEP_VUZ_UNSUPPORTED_CBC_SECURITY},
                 {10004, KEP_VUZ_REV_STREAM_REQUEST_ERROR}};
    for (const Case& k : cases) {
        m_sim->SetError("media_play", k.sdkError);
        auto p = Param(1, RTP_OVER_UDP, 30000);
        EXPECT_EQ(k.expected, lens->NegotiateStreamParam(p.get())) << k.sdkError;
        EXPECT_EQ(0u, kep::test::Val(p->m_ulSessionId));
    }
    m_sim->SetError("media_play", 0);
    auto bad = Lens(9, "34020000001310000009");  // channel 10009: no such channel on this device
    auto p = Param(1, RTP_OVER_UDP, 30000);
    EXPECT_EQ(KEP_VUZ_REV_STREAM_REQUEST_ERROR, bad->NegotiateStreamParam(p.get()));

    m_sim->SetError("key_frame", 10004);
    p->m_nStreamID = 7;
    EXPECT_EQ(KEP_VUZ_REQUEST_IFRAME_ERROR, lens->RequestKeyframe(p.get()));
    EXPECT_EQ(KEP_FAIL, lens->StopVoiceStream(nullptr));
    EXPECT_EQ(KEP_PARA_INVALID, lens->StopStream(nullptr, false));
    EXPECT_EQ(KEP_PARA_INVALID, lens->StartVoiceStream(nullptr, nullptr, nullptr));
    CStreamParam* untouched = p.get();
    EXPECT_EQ(0, lens->PopFrontRecordIndex(untouched));
    EXPECT_EQ(p.get(), untouched);
}

TEST_F(VantorLensStreamTest, PayloadTypesFollowTheDeviceCodecs) {
    struct Case {
        uint64_t video, audio;
        uint32_t videoPt, audioPt;
    } cases[] = {{PU_ENC_H265, PU_ENC_G711U, 108, 0}, {PU_ENC_MJPEG, PU_ENC_G711A, 26, 8}, {5, 7, 99, 0}};
    for (const Case& k : cases) {
        vtsim::VtSimConfig c = Sim();
        c.videoCodec = k.video;
        c.audioCodec = k.audio;
        c.mediaPeerIp = "127.0.0.9";
        ASSERT_NO_FATAL_FAILURE(Connect(c));
        auto lens = Lens(0);
        auto p = Param(1, RTP_OVER_UDP, 30000);
        ASSERT_EQ(0, lens->NegotiateStreamParam(p.get()));
        EXPECT_EQ(k.videoPt, kep::test::Val(p->m_nVideoPayLoadType)) << k.video;
        EXPECT_EQ(k.audioPt, kep::test::Val(p->m_nAudioPayLoadType)) << k.audio;
        EXPECT_EQ(inet_addr("127.0.0.1"), kep::test::Val(p->m_nSrcRtpVideoIp))
            << "the device's own address, not the peer's";
        lens.reset();
        m_dev.reset();
        m_sim.reset();
    }
}

TEST_F(VantorLensStreamTest, SdkReceivedRealPlayDeliversWholeRtpPackets) {
    ASSERT_NO_FATAL_FAILURE(Connect(Sim()));
    auto lens = Lens(0);
    CVantorStreamInfo& stream = lens->MainStream();
    EXPECT_EQ(KEP_PARA_INVALID, stream.StartStream(nullptr));
    int context = 0;
    stream.SetReceiver(CountRealPlay, &context);
    stream.SetStreamType(STREAM_TYPE_REAL_MAIN);
    stream.SetTransProtocol(RTP_OVER_UDP);
    ASSERT_EQ(0, stream.StartStream(lens.get()));
    uint64_t handle = stream.RealPlayHandle();
    ASSERT_NE(0u, handle);
    EXPECT_EQ(0, stream.StartStream(lens.get())) << "a second start opens nothing";
    EXPECT_EQ(handle, stream.RealPlayHandle());
    ASSERT_TRUE(kep::test::Eventually(
        [&] {
            std::lock_guard<std::mutex> lock(g_realPlay.mutex);
            return g_realPlay.packets >= 20;
        },
        20));
    {
        std::lock_guard<std::mutex> lock(g_realPlay.mutex);
        EXPECT_TRUE(g_realPlay.allRtp);
        EXPECT_TRUE(g_realPlay.allVideo);
        EXPECT_EQ(&context, kep::test::Val(g_realPlay.user));
    }
    EXPECT_EQ(0, stream.StopStream(0));
    EXPECT_EQ(0u, stream.RealPlayHandle());
    EXPECT_TRUE(kep::test::Eventually([&] { return m_sim->ActivePushes() == 0; }, 10));
    EXPECT_EQ(0, stream.RequestKeyframe(lens.get()));

    CVantorStreamInfo idle;
    idle.SetOwner(lens.get());
    EXPECT_EQ(KEP_VUZ_DEV_LOGIN_HANDLE_INVALID, idle.StartStream(lens.get()));
    CVantorStreamInfo orphan;
    EXPECT_EQ(KEP_NULL_POINTER, orphan.StartStream(lens.get()));
    // Talk-back: the audio encoding is written, but no talk session is opened on this path.
    CVantorStreamInfo& audio = stream;
    audio.SetAudioFormat(VUZ_AUDIO_FORMAT_G711U);
    EXPECT_EQ(KEP_PARA_INVALID, audio.StartAudioStream(lens.get(), nullptr, nullptr));
    EXPECT_EQ(KEP_VUZ_START_VOICE_STREAM_ERROR, audio.StartAudioStream(lens.get(), &context, VoiceSink));
    PU_AUDIO_INFO written{};
    ASSERT_TRUE(m_sim->Record("audio", 101, written));
    EXPECT_EQ(PU_ENC_G711U, kep::test::Val(written.enAudioEncodeMode));
    char junk[5] = {1, 2, 3, 4, 5};
    CVantorStreamInfo::fRealplayMessageCallback(junk, sizeof(junk), &stream);  // too short for RTP: dropped
}

TEST_F(VantorLensStreamTest, SelfRegisteredDeviceBehindNatIsSentToTheNatAddress) {
    uint16_t tlsPort = static_cast<uint16_t>(kep::test::freeTcpPort());
    VuzConfigMgr()->SetConfValue("VT_INIT_TLS_PORT", std::to_string(tlsPort));
    ASSERT_EQ(0, m_sdk->ModifyListenIp("127.0.0.1"));
    MainDeviceInfo info;
    memset(&info, 0, sizeof(info));
    strncpy(info.szIP, "127.0.0.1", sizeof(info.szIP) - 1);
    info.nPort = tlsPort;
    strncpy(info.szUserName, "admin", sizeof(info.szUserName) - 1);
    strncpy(info.szPassword, Stored(m_devicePassword).c_str(), sizeof(info.szPassword) - 1);
    strncpy(info.szDevID, "34020000001320000007", sizeof(info.szDevID) - 1);
    strncpy(info.szConnectID, "34020000001320000007", sizeof(info.szConnectID) - 1);
    CAdapterDevBase* made = nullptr;
    ASSERT_EQ(0, m_sdk->CreateDevice(info, made));
    m_dev.reset(static_cast<CVantorDev*>(made));
    vtsim::VtSimConfig c = Sim();
    c.certFile.clear();
    c.deviceId = "34020000001320000007";
    c.registerIp = "127.0.0.1";
    c.registerPort = tlsPort;
    c.registerCaFile = m_pki.caCert;
    c.platformIp = "10.20.30.40";  // the device knows the gateway by another address: behind NAT
    m_sim.reset(new vtsim::VtSimDevice(c));
    std::string err;
    ASSERT_TRUE(m_sim->Start(err)) << err;
    std::string redirect;
    std::thread reg([&] { m_sim->RegisterOnce(redirect); });
    ASSERT_TRUE(kep::test::Eventually([&] { return m_dev->GetTemporaryHandle() != 0; }, 10));
    reg.join();
    ASSERT_EQ(0, m_dev->Login());
    ASSERT_TRUE(m_dev->GetRegType());
    auto lens = Lens(0);
    auto p = Param(1, RTP_OVER_UDP, 30000);
    p->m_nDstVideoIP = ntohl(inet_addr("10.0.0.1"));
    p->m_nDstNatIP = ntohl(inet_addr("127.0.0.1"));
    p->m_nNatVideoPort = 41000;
    p->m_nNatAudioPort = 41002;
    p->m_nNatIntelPort = 41004;
    ASSERT_EQ(0, lens->NegotiateStreamParam(p.get()));
    auto asked = m_sim->LastMediaPlay();
    EXPECT_EQ("127.0.0.1", asked["dst_ip"]);
    EXPECT_EQ("41000", asked["video_port"]);
    EXPECT_EQ("41002", asked["audio_port"]);
    EXPECT_EQ("41004", asked["igt_port"]);
    EXPECT_EQ("rtsp://127.0.0.1:41000/svc-0001.sdp", asked["session_url"]);
    struct in_addr destination;
    struct in_addr nat;
    inet_pton(AF_INET, "10.0.0.1", &destination);
    inet_pton(AF_INET, "127.0.0.9", &nat);
    EXPECT_EQ("127.0.0.9", lens->GetStreamServerIP(destination, nat)) << "behind NAT the NAT address is chosen";
    m_dev->ClearAdapterInfo();
}

}  // namespace
