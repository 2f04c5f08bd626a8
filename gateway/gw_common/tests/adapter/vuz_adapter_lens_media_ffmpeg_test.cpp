// Whole streams through the packetiser: ffmpeg makes an H.264 and an H.265
// elementary stream, the test cuts them into frames with four-byte start
// codes and sends them frame by frame over UDP to an ffmpeg that reads the
// SDP of the channel base's start-stream answer; ffprobe then counts
// the frames ffmpeg received and reads their size.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "KepErrorCode.h"
#include "StreamParam.h"
#include "kep_test_util.h"
#include "test_adapter_objects.h"
#include "vuz_sip_sdp.h"

namespace {

const int FRAMES = 40;

struct UdpOut {
    int fd = -1;
    sockaddr_in to{};
};

int SendUdp(const MEDIA_DATA& md, const STREAM_TYPE_EX&) {
    UdpOut* out = static_cast<UdpOut*>(md.pUserInfo);
    size_t len = md.nVideoSize + md.nAudioSize + md.nMetaDataSize;
    sendto(out->fd, md.pDataBuf, len, 0, reinterpret_cast<const sockaddr*>(&out->to), sizeof(out->to));
    return 0;
}

// NAL units of an Annex B stream (three- or four-byte start codes).
std::vector<std::string> SplitNals(const std::string& es) {
    std::vector<size_t> starts;  // first byte after each start code
    for (size_t i = 0; i + 3 <= es.size(); ++i) {
        if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    }
    std::vector<std::string> nals;
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : es.size();
        std::string nal = es.substr(starts[k], end - starts[k]);
        while (!nal.empty() && nal.back() == 0) nal.pop_back();
        if (!nal.empty()) nals.push_back(nal);
    }
    return nals;
}

// Access units with four-byte start codes: a unit ends with its picture's slice.
std::vector<std::string> Frames(const std::string& es, bool hevc) {
    std::vector<std::string> frames;
    std::string cur;
    for (const std::string& nal : SplitNals(es)) {
        cur += std::string("\0\0\0\1", 4) + nal;
        uint8_t b = static_cast<uint8_t>(nal[0]);
        bool vcl = hevc ? ((b >> 1) & 0x3F) < 32 : ((b & 0x1F) >= 1 && (b & 0x1F) <= 5);
        if (vcl) {
            frames.push_back(cur);
            cur.clear();
        }
    }
    return frames;
}

uint16_t FreeUdpPort() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return static_cast<uint16_t>(ntohs(a.sin_port) & 0xFFFE);
}

// Whether some socket is bound to the UDP port; read from /proc so that the
// check itself never holds the port.
bool PortTaken(uint16_t port) {
    std::string table = kep::test::readFile("/proc/net/udp");
    char needle[8];
    snprintf(needle, sizeof(needle), ":%04X ", port);
    return table.find(needle) != std::string::npos;
}

MainDeviceInfo Info() {
    MainDeviceInfo info;
    memset(&info, 0, sizeof(info));
    strcpy(info.szIP, "127.0.0.1");
    return info;
}

struct Probe {
    int frames = -1;
    int width = 0;
    int height = 0;
};

Probe ProbeFile(const std::string& path) {
    std::string out;
    kep::test::runCommand({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                           "stream=width,height,nb_read_frames", "-of", "csv=p=0", path},
                          &out);
    Probe p;
    sscanf(out.c_str(), "%d,%d,%d", &p.width, &p.height, &p.frames);
    return p;
}

// Sends the stream through the packetiser to an ffmpeg reading `sdp` on `port`.
Probe SendThroughFfmpeg(const kep::test::TempDir& dir, const std::string& es, bool hevc, const std::string& sdp,
                        uint16_t port) {
    kep::test::writeFile(dir.file("in.sdp"), sdp);
    std::string out = dir.file(hevc ? "out.hevc" : "out.h264");
    int ffrc = -1;
    std::string fflog;
    std::thread ff([&] {
        ffrc = kep::test::runCommand({"timeout",
                                      "40",
                                      "ffmpeg",
                                      "-hide_banner",
                                      "-loglevel",
                                      "error",
                                      "-protocol_whitelist",
                                      "file,udp,rtp",
                                      "-allowed_media_types",
                                      "video",
                                      "-i",
                                      dir.file("in.sdp"),
                                      "-map",
                                      "0:v",
                                      "-c",
                                      "copy",
                                      "-frames:v",
                                      std::to_string(FRAMES),
                                      "-f",
                                      hevc ? "hevc" : "h264",
                                      "-y",
                                      out},
                                     &fflog);
    });
    for (int i = 0; i < 400 && !PortTaken(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));

    adapter_test::TestDev dev(Info());
    adapter_test::TestLens lens("34020000001320000001", 1, dev);
    CMediaChannel* slot = lens.GetMediaChannel(0);
    slot->m_pMediaBufWithRTP = new ACE_Message_Block(1500);
    slot->m_pSendStreamFunc = &SendUdp;
    UdpOut udp;
    udp.fd = socket(AF_INET, SOCK_DGRAM, 0);
    int sndbuf = 4 << 20;
    setsockopt(udp.fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof(sndbuf));
    udp.to.sin_family = AF_INET;
    udp.to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    udp.to.sin_port = htons(port);
    std::vector<std::string> frames = Frames(es, hevc);
    EXPECT_EQ(static_cast<size_t>(FRAMES), frames.size());
    for (std::string& f : frames) {
        MEDIA_DATA md;
        memset(&md, 0, sizeof(md));
        md.pUserInfo = &udp;
        md.nVideoSize = static_cast<uint32_t>(f.size());
        md.eVideoFormatType = hevc ? VIDEO_DEC_H265 : VIDEO_DEC_H264;
        md.nTimeTick = 3600;  // 25 frames a second at 90 kHz
        EXPECT_EQ(0, lens.H264ToRtp(reinterpret_cast<unsigned char*>(&f[0]), static_cast<int>(f.size()), md, 0, false,
                                    false, 0, 0, false));
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    ff.join();
    close(udp.fd);
    EXPECT_EQ(0, ffrc) << fflog;
    return ProbeFile(out);
}

std::string MakeStream(const kep::test::TempDir& dir, bool hevc) {
    std::string path = dir.file(hevc ? "src.hevc" : "src.h264");
    std::vector<std::string> cmd = {
        "ffmpeg",    "-hide_banner",         "-loglevel", "error",  "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
        "-frames:v", std::to_string(FRAMES), "-pix_fmt",  "yuv420p"};
    if (hevc) {
        cmd.insert(cmd.end(), {"-c:v", "libx265", "-x265-params", "bframes=0:log-level=error", "-f", "hevc", path});
    } else {
        cmd.insert(cmd.end(), {"-c:v", "libx264", "-bf", "0", "-f", "h264", path});
    }
    EXPECT_EQ(0, kep::test::runCommand(cmd));
    return kep::test::readFile(path);
}

// The channel base's answer to a start-stream request for the stream.
std::string AnswerSdp(uint16_t port, bool hevc) {
    adapter_test::TestDev dev(Info());
    adapter_test::TestLens lens("34020000001320000001", 1, dev);
    CStreamParam p("svc");
    p.m_nMediaTransMode = 1;  // no gateway ports to give back
    p.m_strSrcCode = "34020000001320000001";
    p.m_nBusinessType = 1;
    p.m_nVideoFormat = hevc ? 6 : 1;
    p.m_nSrcRtpVideoIp = inet_addr("127.0.0.1");
    p.m_nSrcRtpAudioIp = inet_addr("127.0.0.1");
    p.m_nSrcRtpVideoPort = port;
    p.m_nSrcRtpAudioPort = port + 2;
    std::string sdp;
    EXPECT_EQ(0, lens.EncodeRspSDP(&p, sdp));
    return sdp;
}

}  // namespace

TEST(LensMediaFfmpeg, H264ThroughAnswerSdp) {
    kep::test::TempDir dir("rtp264");
    std::string es = MakeStream(dir, false);
    uint16_t port = FreeUdpPort();
    std::string sdp = AnswerSdp(port, false);
    Probe p = SendThroughFfmpeg(dir, es, false, sdp, port);
    EXPECT_EQ(FRAMES, p.frames);
    EXPECT_EQ(320, p.width);
    EXPECT_EQ(240, p.height);
}

TEST(LensMediaFfmpeg, H265ThroughAnswerSdp) {
    kep::test::TempDir dir("rtp265");
    std::string es = MakeStream(dir, true);
    uint16_t port = FreeUdpPort();
    std::string sdp = AnswerSdp(port, true);
    Probe p = SendThroughFfmpeg(dir, es, true, sdp, port);
    EXPECT_EQ(FRAMES, p.frames);
    EXPECT_EQ(320, p.width);
    EXPECT_EQ(240, p.height);
}
