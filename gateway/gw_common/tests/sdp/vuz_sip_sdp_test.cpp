// The SDP writers: RTSP-style answer and GB/T 28181 bodies, byte for byte.
#include "vuz_sip_sdp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

const int64_t NOW = 1700000000;
const char* LENS = "34020000001320000001";

// "a\nb" -> "a\r\nb\r\n"
std::string Crlf(const std::string& lines) {
    std::string out;
    size_t pos = 0;
    while (pos < lines.size()) {
        size_t nl = lines.find('\n', pos);
        out += lines.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos) + "\r\n";
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return out;
}

SdpStreamFields LiveAnswer() {
    SdpStreamFields f;
    f.m_strServiceID = "svc1";
    f.m_nBusinessType = 1;
    f.m_nSrcRtpVideoIp = inet_addr("10.1.1.2");
    f.m_nSrcRtpAudioIp = inet_addr("10.1.1.2");
    f.m_nSrcRtpVideoPort = 20000;
    f.m_nSrcRtpAudioPort = 20002;
    return f;
}

bool Has(const std::string& text, const std::string& line) { return text.find(line + "\r\n") != std::string::npos; }

}  // namespace

TEST(SdpWriter, AnswerExampleByteForByte) {
    SdpStreamFields f = LiveAnswer();
    std::string out;
    ASSERT_EQ(0, CServiceSDP().EncodeSDPAt(LENS, &f, out, true, NOW));
    EXPECT_EQ(Crlf("v=0\n"
                   "o=34020000001320000001 1700000000 1700000000 IN IP4 10.1.1.2\n"
                   "s=Play\n"
                   "i=Play to Pu\n"
                   "u=rtsp://10.1.1.2:20000/svc1.sdp\n"
                   "c=IN IP4 10.1.1.2\n"
                   "t=0 0\n"
                   "m=video 20000 RTP/AVP 99\n"
                   "a=rtpmap:99 H264/90000\n"
                   "a=control:trackID=1\n"
                   "m=audio 20002 RTP/AVP 8\n"
                   "a=rtpmap:8 PCMA/8000\n"
                   "a=control:trackID=2\n"
                   "a=sendrecv"),
              out);
}

TEST(SdpWriter, RtspStyleVariants) {
    struct Case {
        const char* name;
        void (*edit)(SdpStreamFields&);
        bool resp;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"tcp destination: application section first, active",
         [](SdpStreamFields& f) { f.m_nDstTransProtocol = 2; },
         true,
         {"m=application 20000 UDP vss_rtsp", "a=setup:active", "a=Transport:interleaved=0-1"},
         {}},
        {"passive for another receive mode",
         [](SdpStreamFields& f) {
             f.m_nDstTransProtocol = 2;
             f.m_nRecvStreamMode = 2;
             f.m_nSrcTransProtocol = 2;
         },
         true,
         {"m=application 20000 TCP vss_rtsp", "a=setup:passive", "m=video 20000 RTP/AVP/TCP 99",
          "m=audio 20002 RTP/AVP/TCP 8"},
         {}},
        {"source tcp alone writes no application section",
         [](SdpStreamFields& f) { f.m_nSrcTransProtocol = 2; },
         true,
         {"m=video 20000 RTP/AVP/TCP 99"},
         {"m=application 20000 TCP vss_rtsp"}},
        {"audio call",
         [](SdpStreamFields& f) { f.m_nBusinessType = 5; },
         true,
         {"s=Play", "a=sendrecv"},
         {"m=video 20000 RTP/AVP 99"}},
        {"broadcast uses the audio pair",
         [](SdpStreamFields& f) {
             f.m_nBusinessType = 6;
             f.m_nSrcRtpAudioIp = inet_addr("10.1.1.3");
         },
         true,
         {"u=rtsp://10.1.1.3:20002/svc1.sdp", "a=sendonly"},
         {"a=sendrecv", "m=video 20000 RTP/AVP 99"}},
        {"download with record times",
         [](SdpStreamFields& f) {
             f.m_nBusinessType = 7;
             f.m_strRecordStartTime = "20240102030405";
             f.m_strRecordEndTime = "2024010203040";
         },
         true,
         {"s=Download", "i=Download to Pu", "t=1704164645 "},
         {}},
        {"upload", [](SdpStreamFields& f) { f.m_nBusinessType = 27; }, true, {"s=Download", "t= "}, {}},
        {"playback", [](SdpStreamFields& f) { f.m_nBusinessType = 8; }, true, {"s=Playback"}, {}},
        {"session id written twice",
         [](SdpStreamFields& f) { f.m_strSessionID = "abc"; },
         true,
         {"o=34020000001320000001 abc abc IN IP4 10.1.1.2"},
         {}},
        {"h265 override ignored in a request",
         [](SdpStreamFields& f) {
             f.m_nVideoFormat = 6;
             f.m_nVideoPayLoadType = 96;
         },
         false,
         {"m=video 0 RTP/AVP 108", "a=rtpmap:108 H265/90000"},
         {}},
        {"h264 override in a request",
         [](SdpStreamFields& f) { f.m_nVideoPayLoadType = 96; },
         false,
         {"m=video 0 RTP/AVP 96", "a=rtpmap:96 H264/90000"},
         {}},
        {"video override ignored in an answer",
         [](SdpStreamFields& f) { f.m_nVideoPayLoadType = 96; },
         true,
         {"m=video 20000 RTP/AVP 99"},
         {}},
        {"audio override in an answer",
         [](SdpStreamFields& f) { f.m_nAudioPayLoadType = 97; },
         true,
         {"m=audio 20002 RTP/AVP 97", "a=rtpmap:97 PCMA/8000"},
         {}},
        {"aac falls back to pcma",
         [](SdpStreamFields& f) { f.m_nAudioFormat = 4; },
         true,
         {"m=audio 20002 RTP/AVP 8", "a=rtpmap:8 PCMA/8000"},
         {}},
        {"g711u and mjpeg",
         [](SdpStreamFields& f) {
             f.m_nAudioFormat = 2;
             f.m_nVideoFormat = 2;
         },
         true,
         {"a=rtpmap:0 PCMU/8000", "a=rtpmap:26 JPEG/90000"},
         {}},
        {"audio transport 3 is rtp/avp",
         [](SdpStreamFields& f) { f.m_nBusinessType = 5, f.m_nSrcTransProtocol = 3; },
         true,
         {"m=audio 20002 RTP/AVP 8"},
         {}},
        {"simple encryption keys",
         [](SdpStreamFields& f) {
             f.m_nMediaSecurityEnable = 1;
             strcpy(f.m_securityKeyOfMedia, "VKEY");
             strcpy(f.m_securityKeyOfAudio, "AKEY");
         },
         true,
         {"m=video 20000 RTP/AVP 99\r\na=crypto:1 VT_KEP_IPC_ENCRYPT_SIMPLE inline:VKEY",
          "m=audio 20002 RTP/AVP 8\r\na=crypto:1 VT_KEP_IPC_ENCRYPT_SIMPLE inline:AKEY"},
         {}},
        {"other algorithms write no crypto line",
         [](SdpStreamFields& f) {
             f.m_nMediaSecurityEnable = 1;
             f.m_nMediaSecurityAlgorithm = 5;
         },
         true,
         {},
         {"a=crypto:1 VT_KEP_IPC_ENCRYPT_SIMPLE inline:"}},
        {"request addresses from the host-order destination",
         [](SdpStreamFields& f) {
             f.m_nDstVideoIP = 0xC0A80001;
             f.m_nDstVideoPort = 5000;
         },
         false,
         {"o=34020000001320000001 1700000000 1700000000 IN IP4 192.168.0.1", "c=IN IP4 192.168.0.1",
          "u=rtsp://192.168.0.1:5000/svc1.sdp"},
         {}},
    };
    for (const Case& c : cases) {
        SdpStreamFields f = LiveAnswer();
        c.edit(f);
        std::string out;
        ASSERT_EQ(0, CServiceSDP().EncodeSDPAt(LENS, &f, out, c.resp, NOW)) << c.name;
        for (const auto& l : c.present) EXPECT_TRUE(Has(out, l)) << c.name << ": " << l << "\n" << out;
        for (const auto& l : c.absent) EXPECT_FALSE(Has(out, l)) << c.name << ": " << l << "\n" << out;
    }
    // The application section comes before the video section.
    SdpStreamFields f = LiveAnswer();
    f.m_nDstTransProtocol = 2;
    std::string out;
    ASSERT_EQ(0, CServiceSDP().EncodeSDPAt(LENS, &f, out, true, NOW));
    EXPECT_LT(out.find("m=application"), out.find("m=video"));
}

TEST(SdpWriter, RtspStyleFailuresLeaveOutput) {
    SdpStreamFields f = LiveAnswer();
    std::string out = "unchanged";
    EXPECT_EQ(2, CServiceSDP().EncodeSDPAt("", &f, out, true, NOW));
    EXPECT_EQ(2, CServiceSDP().EncodeSDPAt(LENS, nullptr, out, true, NOW));
    f.m_nSrcTransProtocol = 3;
    EXPECT_EQ(1, CServiceSDP().EncodeSDPAt(LENS, &f, out, true, NOW));
    f = LiveAnswer();
    f.m_nBusinessType = 8;
    f.m_strRecordStartTime = "2024XX02030405";
    EXPECT_EQ(1, CServiceSDP().EncodeSDPAt(LENS, &f, out, true, NOW));
    EXPECT_EQ("unchanged", out);
}

TEST(SdpWriter, T28181ExampleByteForByte) {
    SdpStreamFields f;
    f.m_nBusinessType = 1;
    f.m_nDstVideoIP = 0xC0A8010A;
    f.m_nDstVideoPort = 30000;
    std::string out;
    ASSERT_EQ(0, CServiceSDP().EncodeT28181SDPWith(LENS, &f, out, false, false, NOW, SdpT28181Settings()));
    EXPECT_EQ(Crlf("v=0\n"
                   "o=34020000001320000001 1700000000 1700000000 IN IP4 192.168.1.10\n"
                   "s=Play\n"
                   "i=Play to Pu\n"
                   "u=34020000001320000001:0\n"
                   "c=IN IP4 192.168.1.10\n"
                   "t=0 0\n"
                   "m=video 30000 RTP/AVP 96 97 98 99 111\n"
                   "a=rtpmap:96 PS/90000\n"
                   "a=rtpmap:97 MPEG4/90000\n"
                   "a=rtpmap:98 H264/90000\n"
                   "a=rtpmap:99 SVAC/90000\n"
                   "a=rtpmap:111 H265/90000\n"
                   "a=control:trackID=1\n"
                   "a=recvonly"),
              out);
}

TEST(SdpWriter, T28181Variants) {
    SdpStreamFields base;
    base.m_nBusinessType = 1;
    base.m_nDstVideoIP = 0xC0A8010A;
    base.m_nDstVideoPort = 30000;
    base.m_nDstNatIP = 0x01020304;
    base.m_nNatVideoPort = 40000;
    base.m_nSrcRtpVideoIp = inet_addr("10.0.0.1");
    base.m_nSrcRtpVideoPort = 50000;
    struct Case {
        const char* name;
        void (*edit)(SdpStreamFields&, SdpT28181Settings&, CServiceSDP&);
        bool resp;
        bool nat;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"nat request",
         [](SdpStreamFields&, SdpT28181Settings&, CServiceSDP&) {},
         false,
         true,
         {"c=IN IP4 1.2.3.4", "m=video 40000 RTP/AVP 96 97 98 99 111"},
         {}},
        {"answer ignores nat",
         [](SdpStreamFields&, SdpT28181Settings&, CServiceSDP&) {},
         true,
         true,
         {"c=IN IP4 10.0.0.1", "m=video 50000 RTP/AVP 96 97 98 99 111"},
         {}},
        {"tcp is passive whatever the mode",
         [](SdpStreamFields& f, SdpT28181Settings&, CServiceSDP&) { f.m_nDstTransProtocol = 2; },
         false,
         false,
         {"m=video 30000 TCP/RTP/AVP 96 97 98 99 111\r\na=setup:passive\r\na=connection:new\r\na=rtpmap:96 PS/90000"},
         {}},
        {"area 2 with h265",
         [](SdpStreamFields& f, SdpT28181Settings& s, CServiceSDP&) {
             s.supportAreaType = "2";
             f.m_nVideoFormat = 6;
             f.m_nStreamID = 1;
         },
         false,
         false,
         {"m=video 30000 RTP/AVP 96 97 98 99 108", "a=rtpmap:108 H265/90000",
          "a=control:trackID=1\r\nf=v/5/102///a///"},
         {}},
        {"area 2 with codec 9",
         [](SdpStreamFields& f, SdpT28181Settings& s, CServiceSDP&) {
             s.supportAreaType = "2";
             f.m_nVideoFormat = 9;
         },
         false,
         false,
         {"f=v/1/101///a///"},
         {}},
        {"unknown area",
         [](SdpStreamFields&, SdpT28181Settings& s, CServiceSDP&) { s.supportAreaType = "5"; },
         false,
         false,
         {"m=video 30000 RTP/AVP"},
         {"a=rtpmap:111 H265/90000", "f=v/1/101///a///"}},
        {"live view setting",
         [](SdpStreamFields&, SdpT28181Settings& s, CServiceSDP&) { s.liveViewVideo = "sendrecv"; },
         false,
         false,
         {"a=control:trackID=1\r\na=sendrecv"},
         {}},
        {"playback",
         [](SdpStreamFields& f, SdpT28181Settings&, CServiceSDP& sdp) {
             f.m_nBusinessType = 8;
             f.m_strRecordStartTime = "20240102030405";
             f.m_strRecordEndTime = "20240102040405";
             sdp.SetPlaybackType(3);
         },
         false,
         false,
         {"s=Playback", "i=Playback to Pu", "u=34020000001320000001:3", "t=1704164645 1704168245"},
         {}},
        {"talk through the media writer",
         [](SdpStreamFields& f, SdpT28181Settings&, CServiceSDP&) { f.m_nBusinessType = 5; },
         false,
         false,
         {"s=Talk",
          "m=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=control:trackID=2\r\na=sendonly\r\nm=audio 0 RTP/AVP 8"},
         {"i=Talk to Pu", "m=video"}},
    };
    for (const Case& c : cases) {
        SdpStreamFields f = base;
        SdpT28181Settings s;
        CServiceSDP sdp;
        c.edit(f, s, sdp);
        std::string out;
        ASSERT_EQ(0, sdp.EncodeT28181SDPWith(LENS, &f, out, c.resp, c.nat, NOW, s)) << c.name;
        for (const auto& l : c.present) EXPECT_TRUE(Has(out, l)) << c.name << ": " << l << "\n" << out;
        for (const auto& l : c.absent) EXPECT_FALSE(Has(out, l)) << c.name << ": " << l << "\n" << out;
    }
    // The unknown area's m= line ends right after the transport.
    SdpStreamFields f = base;
    SdpT28181Settings s;
    s.supportAreaType = "5";
    std::string out;
    ASSERT_EQ(0, CServiceSDP().EncodeT28181SDPWith(LENS, &f, out, false, false, NOW, s));
    EXPECT_NE(std::string::npos, out.find("m=video 30000 RTP/AVP\r\n"));
    f.m_nDstTransProtocol = 3;
    EXPECT_EQ(1, CServiceSDP().EncodeT28181SDPWith(LENS, &f, out, false, false, NOW, s));
    EXPECT_EQ(2, CServiceSDP().EncodeT28181SDPWith("", &f, out, false, false, NOW, s));
}

TEST(SdpWriter, T28181Talk) {
    SdpStreamFields f;
    f.m_strServiceID = "svc9";
    f.m_nDstVideoIP = 0x0A000001;
    f.m_nDstAudioPort = 6000;
    f.m_nDstNatIP = 0x0B000001;
    std::string out;
    ASSERT_EQ(0, CServiceSDP().EncodeT28181TalkSDPAt(6, LENS, &f, out, false, false, NOW));
    EXPECT_EQ(Crlf("v=0\n"
                   "o=34020000001320000001 svc9 1700000000 IN IP4 10.0.0.1\n"
                   "s=BroadCast\n"
                   "c=IN IP4 10.0.0.1\n"
                   "t=0 0\n"
                   "m=audio 6000 RTP/AVP 8\n"
                   "a=rtpmap:8 PCMA/8000\n"
                   "a=control:trackID=2\n"
                   "f=v/////a/1/8/1\n"
                   "a=sendonly"),
              out);
    ASSERT_EQ(0, CServiceSDP().EncodeT28181TalkSDPAt(5, LENS, &f, out, false, true, NOW));
    EXPECT_TRUE(Has(out, "s=Play"));
    EXPECT_TRUE(Has(out, "c=IN IP4 11.0.0.1"));
    EXPECT_TRUE(Has(out, "m=audio 6000 RTP/AVP 8"));  // the nat flag changes no port
    EXPECT_EQ("a=recvonly\r\n", out.substr(out.size() - 12));
    ASSERT_EQ(0, CServiceSDP().EncodeT28181TalkSDPAt(1, LENS, &f, out, false, false, NOW));
    EXPECT_EQ(5, std::count(out.begin(), out.end(), '\n'));
}
