// The SDP readers: device answers from a table of cases, SDP written by
// ffmpeg, and talk offers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kep_process_test_util.h"
#include "vuz_sip_sdp.h"

namespace {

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

const char* GB_ANSWER =
    "v=0\n"
    "o=34020000001320000001 0 0 IN IP4 10.0.0.7\n"
    "s=Play\n"
    "c=IN IP4 10.0.0.7\n"
    "t=0 0\n"
    "m=video 15060 RTP/AVP 96\n"
    "a=sendonly\n"
    "a=rtpmap:96 PS/90000\n"
    "y=0100000001\n"
    "f=";

struct Expect {
    int rc = 0;
    uint32_t ip = 0;  // network order, 0: not checked
    uint32_t videoPort = 0;
    uint32_t audioPort = 0;
    uint32_t trans = 1;
    uint32_t videoPt = 0;
    uint32_t audioPt = 0;
};

}  // namespace

TEST(SdpReader, DeviceAnswers) {
    struct Case {
        const char* name;
        std::string text;
        Expect e;
        void (*before)(SdpStreamFields&);
    } cases[] = {
        {"gb answer with crlf", Crlf(GB_ANSWER), {0, inet_addr("10.0.0.7"), 15060, 0, 1, 96, 0}, nullptr},
        {"gb answer with bare line feeds",
         std::string(GB_ANSWER) + "\n",
         {0, inet_addr("10.0.0.7"), 15060, 0, 1, 96, 0},
         nullptr},
        {"last line without terminator is not read",
         "m=video 15060 RTP/AVP 96\nc=IN IP4 1.2.3.4",
         {0, 0, 15060, 0, 1, 0, 0},
         nullptr},
        {"tcp transport", "m=video 15060 TCP/RTP/AVP 96\n", {0, 0, 15060, 0, 2, 0, 0}, nullptr},
        {"no format fails", "m=video 15060 RTP/AVP\n", {1, 0, 15060, 0, 1, 0, 0}, nullptr},
        {"transport compared case-sensitively", "m=video 15060 rtp/avp 96\n", {1, 0, 15060, 0, 1, 0, 0}, nullptr},
        {"two video lines: first wins",
         "m=video 1000 RTP/AVP 96\nm=video 2000 TCP 96\n",
         {0, 0, 1000, 0, 1, 0, 0},
         nullptr},
        {"port already set stays, transport unread",
         "m=video 1000 TCP 96\n",
         {0, 0, 555, 0, 1, 0, 0},
         [](SdpStreamFields& f) { f.m_nSrcRtpVideoPort = 555; }},
        {"application sets both ports", "m=application 9000 TCP 0\n", {0, 0, 9000, 9000, 2, 0, 0}, nullptr},
        {"unknown media changes nothing", "m=text 9000 RTP/AVP 0\n", {0, 0, 0, 0, 1, 0, 0}, nullptr},
        {"port cut to 16 bits", "m=audio 70000 RTP/AVP 8\n", {0, 0, 0, 4464, 1, 0, 0}, nullptr},
        {"space after o= address fails", "o=- 0 0 IN IP4 1.2.3.4 \n", {1, 0, 0, 0, 1, 0, 0}, nullptr},
        {"short o= line fails", "o=- 0 0 IN\n", {1, 0, 0, 0, 1, 0, 0}, nullptr},
        {"multicast address with ttl is no address",
         "c=IN IP4 224.2.1.1/127\n",
         {0, 0xFFFFFFFFu, 0, 0, 1, 0, 0},
         nullptr},
        {"c= without address type fails", "c=IN\n", {1, 0, 0, 0, 1, 0, 0}, nullptr},
        {"later rtpmap wins", "a=rtpmap:96 PS/90000\na=rtpmap:98 H264/90000\n", {0, 0, 0, 0, 1, 98, 0}, nullptr},
        {"h265 rtpmap stores nothing", "a=rtpmap:96 H265/90000\n", {0, 0, 0, 0, 1, 0, 0}, nullptr},
        {"pcma rtpmap", "a=rtpmap:8 PCMA/8000\n", {0, 0, 0, 0, 1, 0, 8}, nullptr},
        {"empty lines and unknown types skipped",
         "\n\nv=0\nz=what\nb=AS:64\nm=audio 8 RTP/AVP 0\n",
         {0, 0, 0, 8, 1, 0, 0},
         nullptr},
        {"several media in odd order",
         "m=audio 7002 RTP/AVP 0\na=rtpmap:0 PCMU/8000\nc=IN IP4 10.9.9.9\nm=video 7000 RTP/AVP/TCP 98\n"
         "a=rtpmap:98 H264/90000\no=- 1 1 IN IP4 10.9.9.9\n",
         {0, inet_addr("10.9.9.9"), 7000, 7002, 2, 98, 0},
         nullptr},
        {"line of 1024 characters fails",
         "m=video 1 RTP/AVP 9" + std::string(1005, '9') + "\n",
         {1, 0, 0, 0, 1, 0, 0},
         nullptr},
    };
    for (const Case& c : cases) {
        SdpStreamFields f;
        if (c.before != nullptr) c.before(f);
        EXPECT_EQ(c.e.rc, CServiceSDP().DecodeSDP(c.text, &f)) << c.name;
        if (c.e.ip != 0) {
            EXPECT_EQ(c.e.ip, f.m_nSrcRtpVideoIp) << c.name;
            EXPECT_EQ(c.e.ip, f.m_nSrcRtpAudioIp) << c.name;
        }
        EXPECT_EQ(c.e.videoPort, f.m_nSrcRtpVideoPort) << c.name;
        EXPECT_EQ(c.e.audioPort, f.m_nSrcRtpAudioPort) << c.name;
        EXPECT_EQ(c.e.trans, f.m_nSrcTransProtocol) << c.name;
        EXPECT_EQ(c.e.videoPt, f.m_nVideoPayLoadType) << c.name;
        EXPECT_EQ(c.e.audioPt, f.m_nAudioPayLoadType) << c.name;
    }
}

TEST(SdpReader, SessionIdOnlyForActiveTcp) {
    SdpStreamFields f;
    EXPECT_EQ(0, CServiceSDP().DecodeSDP("o=- 0 0 IN IP4 1.2.3.4\n", &f));
    EXPECT_EQ("", f.m_strSessionID);
    f.m_nDstTransProtocol = 2;
    EXPECT_EQ(0, CServiceSDP().DecodeSDP("O = dev 77 0 IN IP4 1.2.3.4\n", &f));
    EXPECT_EQ("77", f.m_strSessionID);
    EXPECT_EQ(2, CServiceSDP().DecodeSDP("", &f));
    EXPECT_EQ(2, CServiceSDP().DecodeSDP("v=0\n", nullptr));
}

TEST(SdpReader, ReadsWhatFfmpegWrites) {
    kep::test::TempDir dir("sdpff");
    std::string sdpFile = dir.file("out.sdp");
    // Real ports are not needed: ffmpeg sends a few packets to loopback.
    int rc = kep::test::runCommand({"ffmpeg",
                                    "-hide_banner",
                                    "-loglevel",
                                    "error",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "testsrc=size=160x120:rate=10:duration=0.2",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "sine=sample_rate=8000:duration=0.2",
                                    "-map",
                                    "0:v",
                                    "-c:v",
                                    "libx264",
                                    "-f",
                                    "rtp",
                                    "rtp://127.0.0.1:40010",
                                    "-map",
                                    "1:a",
                                    "-c:a",
                                    "pcm_alaw",
                                    "-ar",
                                    "8000",
                                    "-ac",
                                    "1",
                                    "-f",
                                    "rtp",
                                    "rtp://127.0.0.1:40012",
                                    "-sdp_file",
                                    sdpFile});
    ASSERT_EQ(0, rc);
    std::string text = kep::test::readFile(sdpFile);
    SdpStreamFields f;
    ASSERT_EQ(0, CServiceSDP().DecodeSDP(text, &f)) << text;
    EXPECT_EQ(inet_addr("127.0.0.1"), f.m_nSrcRtpVideoIp);
    EXPECT_EQ(40010u, f.m_nSrcRtpVideoPort);
    EXPECT_EQ(40012u, f.m_nSrcRtpAudioPort);
    EXPECT_EQ(1u, f.m_nSrcTransProtocol);
    EXPECT_EQ(96u, f.m_nVideoPayLoadType);  // dynamic H.264
    EXPECT_EQ(0u, f.m_nAudioPayLoadType);   // static PCMA: ffmpeg writes no rtpmap
}

TEST(SdpReader, TalkOffers) {
    struct Case {
        const char* name;
        std::string text;
        int rc;
        uint32_t audioPort;
        uint32_t trans;
        uint32_t audioPt;
    } cases[] = {
        {"sendrecv offer", Crlf("v=0\nc=IN IP4 10.1.1.1\nm=audio 8000 RTP/AVP 8\na=rtpmap:8 PCMA/8000\na=sendrecv\n"),
         0, 8000, 1, 8},
        {"sendonly offer leaves the fields", Crlf("m=audio 8000 TCP 8\na=rtpmap:8 PCMA/8000\na=sendonly\n"), 0, 0, 1,
         0},
        {"empty line fails", Crlf("v=0\n\nm=audio 8000 RTP/AVP 8\n"), 1, 0, 1, 0},
        {"unreadable rtpmap fails", Crlf("m=audio 8000 RTP/AVP 8\na=rtpmap:x PCMA/8000\n"), 1, 0, 1, 0},
        {"video section copies audio port 0", Crlf("m=video 9000 TCP 98\na=rtpmap:98 H264/90000\n"), 0, 0, 2, 0},
        {"section ends at the next m= line",
         Crlf("m=audio 8000 RTP/AVP 8\na=rtpmap:8 PCMA/8000\nm=audio 9000 TCP 0\na=rtpmap:0 PCMU/8000\n"), 0, 9000, 2,
         0},
        {"no crlf at all reads nothing", "m=audio 8000 RTP/AVP 8", 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SdpStreamFields f;
        EXPECT_EQ(c.rc, CServiceSDP().DecodeT28181TalkSDP(c.text, &f)) << c.name;
        EXPECT_EQ(c.audioPort, f.m_nSrcRtpAudioPort) << c.name;
        EXPECT_EQ(c.trans, f.m_nSrcTransProtocol) << c.name;
        EXPECT_EQ(c.audioPt, f.m_nAudioPayLoadType) << c.name;
    }
    // The general reader skips the empty line that fails the talk reader.
    SdpStreamFields f;
    EXPECT_EQ(0, CServiceSDP().DecodeSDP(Crlf("v=0\n\nm=audio 8000 RTP/AVP 8\n"), &f));
    EXPECT_EQ(8000u, f.m_nSrcRtpAudioPort);
}

TEST(SdpReader, WriterOutputReadsBack) {
    SdpStreamFields w;
    w.m_strServiceID = "s";
    w.m_nSrcRtpVideoIp = inet_addr("10.2.3.4");
    w.m_nSrcRtpVideoPort = 20000;
    w.m_nSrcRtpAudioPort = 20002;
    std::string text;
    ASSERT_EQ(0, CServiceSDP().EncodeSDPAt("lens", &w, text, true, 1));
    SdpStreamFields r;
    ASSERT_EQ(0, CServiceSDP().DecodeSDP(text, &r));
    EXPECT_EQ(w.m_nSrcRtpVideoIp, r.m_nSrcRtpVideoIp);
    EXPECT_EQ(20000u, r.m_nSrcRtpVideoPort);
    EXPECT_EQ(20002u, r.m_nSrcRtpAudioPort);
    EXPECT_EQ(99u, r.m_nVideoPayLoadType);
    EXPECT_EQ(8u, r.m_nAudioPayLoadType);
}

namespace {

// A stream record with the stream record's members and some of its own.
struct StreamRecord : SdpStreamFields {
    std::string m_natURL = "other";
    uint32_t m_nMediaTransMode = 7;
};

}  // namespace

TEST(SdpRecord, WholeRecordsGoThroughTheirSdpFields) {
    StreamRecord r;
    r.m_strServiceID = "svc";
    r.m_nSrcRtpVideoIp = inet_addr("10.2.3.4");
    r.m_nSrcRtpVideoPort = 20000;
    r.m_nDstTransProtocol = 2;
    std::string viaRecord;
    std::string viaFields;
    ASSERT_EQ(0, CServiceSDP().EncodeSDP("lens", &r, viaRecord, true));
    const SdpStreamFields& f = r;
    ASSERT_EQ(0, CServiceSDP().EncodeSDPAt("lens", &f, viaFields, true, 0));
    // Equal but for the session id taken from the clock.
    EXPECT_EQ(viaFields.substr(viaFields.find("s=")), viaRecord.substr(viaRecord.find("s=")));

    StreamRecord d;
    d.m_nDstTransProtocol = 2;
    EXPECT_EQ(0, CServiceSDP().DecodeSDP(std::string("o=- 42 0 IN IP4 1.1.1.1\nm=video 5000 TCP 96\n"
                                                     "a=rtpmap:96 PS/90000\n"),
                                         &d));
    EXPECT_EQ("42", d.m_strSessionID);
    EXPECT_EQ(5000u, d.m_nSrcRtpVideoPort);
    EXPECT_EQ(2u, d.m_nSrcTransProtocol);
    EXPECT_EQ(96u, d.m_nVideoPayLoadType);
    EXPECT_EQ(7u, d.m_nMediaTransMode);
    EXPECT_EQ(1, CServiceSDP().DecodeT28181TalkSDP(std::string("m=audio 1 RTP/AVP 8\r\na=rtpmap:x PCMA/8000\r\n"), &d));
    const StreamRecord* none = nullptr;
    EXPECT_EQ(2, CServiceSDP().EncodeSDP("lens", none, viaRecord, true));
    EXPECT_EQ(2, CServiceSDP().DecodeSDP("v=0\n", static_cast<StreamRecord*>(nullptr)));
}

// The SDP of GStreamer's RTSP server (its DESCRIBE answer).
TEST(SdpReader, ReadsWhatGStreamerWrites) {
    if (kep::test::runCommand({"/usr/bin/python3", "-c",
                               "import gi; gi.require_version('GstRtspServer', '1.0'); "
                               "from gi.repository import GstRtspServer"}) != 0) {
        GTEST_SKIP() << "GStreamer's RTSP server for Python is not installed";
    }
    kep::test::ChildProcess server("/usr/bin/python3", {RTSP_SERVER_SCRIPT, "none"});
    ASSERT_TRUE(server.WaitForOutput("PORT ", 20)) << server.Output();
    int port = atoi(server.Output().c_str() + server.Output().find("PORT ") + 5);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)));
    std::string req = "DESCRIBE rtsp://127.0.0.1:" + std::to_string(port) +
                      "/test RTSP/1.0\r\nCSeq: 1\r\nAccept: application/sdp\r\n\r\n";
    ASSERT_EQ(static_cast<ssize_t>(req.size()), send(fd, req.data(), req.size(), 0));
    std::string answer;
    ASSERT_TRUE(kep::test::readExactly(fd, 16, answer, 20));
    size_t bodyAt = std::string::npos;
    while ((bodyAt = answer.find("\r\n\r\n")) == std::string::npos) {
        ASSERT_TRUE(kep::test::readExactly(fd, 1, answer, 20));
    }
    size_t lenAt = answer.find("Content-Length: ");
    ASSERT_NE(std::string::npos, lenAt);
    size_t length = std::stoul(answer.substr(lenAt + 16));
    std::string rest;
    ASSERT_TRUE(kep::test::readExactly(fd, bodyAt + 4 + length - answer.size(), rest, 20));
    close(fd);
    std::string sdp = (answer + rest).substr(bodyAt + 4);
    ASSERT_NE(std::string::npos, sdp.find("a=tool:GStreamer")) << sdp;
    SdpStreamFields f;
    ASSERT_EQ(0, CServiceSDP().DecodeSDP(sdp, &f)) << sdp;
    EXPECT_EQ(0u, f.m_nSrcRtpVideoPort);  // the server names its port at SETUP
    EXPECT_EQ(1u, f.m_nSrcTransProtocol);
    EXPECT_EQ(96u, f.m_nVideoPayLoadType);
    EXPECT_EQ(inet_addr("0.0.0.0"), f.m_nSrcRtpVideoIp);
}
