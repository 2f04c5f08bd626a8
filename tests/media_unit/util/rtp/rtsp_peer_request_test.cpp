// Real requests of ffprobe and GStreamer's rtspsrc, captured by a small RTSP
// answering socket in the test, framed with checkRtsp and read by the parser.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "RtspPacket.h"
#include "RtspPlayMessage.h"
#include "GeConfig.h"
#include "RtspSetupMessage.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"

namespace {

// The program's full path from PATH (ChildProcess does not search it).
std::string Which(const std::string& name) {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return name;
}

struct SeenRequest {
    uint32_t method;
    std::string url;
    uint32_t cseq;
    std::string session;
    int rangeResult;
    uint32_t rangeType;
    uint32_t rangeStart;
};

const char kSession[] = "12345678";
const char kSdp[] =
    "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
    "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0IAKeKQFAe2AtwEBAaQeJEV,aM48gA==\r\n"
    "a=control:track1\r\n";

// Answers OPTIONS, DESCRIBE, SETUP and PLAY on one connection and records
// every request; closes the connection a moment after PLAY.
class RequestRecorder {
public:
    RequestRecorder() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        listen(m_listen, 1);
        socklen_t len = sizeof(addr);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~RequestRecorder() {
        m_stop = true;
        m_thread.join();
        close(m_listen);
    }
    int port() const { return m_port; }
    // Waits for the serving thread to finish (PLAY answered and closed, or time-out).
    void Finish() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        m_thread = std::thread([] {});
    }
    std::vector<SeenRequest> requests;
    std::vector<std::string> raw;
    int parseFailures = 0;

private:
    void Run() {
        pollfd pl{m_listen, POLLIN, 0};
        if (poll(&pl, 1, 20000) <= 0) {
            return;
        }
        int fd = accept(m_listen, nullptr, nullptr);
        std::string buf;
        bool played = false;
        int idleAfterPlay = 0;
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            int rc = poll(&p, 1, 100);
            if (rc == 0) {
                if (played && ++idleAfterPlay > 5) {
                    break;
                }
                continue;
            }
            char chunk[4096];
            ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
            if (n <= 0) {
                break;
            }
            buf.append(chunk, static_cast<size_t>(n));
            uint32_t msgLen = 0;
            while (!buf.empty() && CRtspPacket::checkRtsp(&buf[0], static_cast<uint32_t>(buf.size()), msgLen) == 0 &&
                   msgLen > 0 && msgLen <= buf.size()) {
                const std::string msg = buf.substr(0, msgLen);
                buf.erase(0, msgLen);
                raw.push_back(msg);
                CRtspPacket pkt;
                if (pkt.parse(msg.data(), static_cast<uint32_t>(msg.size())) != 0) {
                    ++parseFailures;
                    continue;
                }
                SeenRequest r{pkt.getMethodIndex(), pkt.getRtspUrl(), pkt.getCseq(), pkt.getSessionID(), 0, 0, 0};
                uint32_t stop = 0;
                r.rangeResult = pkt.getRangeTime(r.rangeType, r.rangeStart, stop);
                requests.push_back(r);
                const std::string answer = Answer(pkt);
                send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                played = played || r.method == RtspPlayMethod;
            }
        }
        close(fd);
    }

    std::string Answer(const CRtspPacket& req) const {
        std::string head = "RTSP/1.0 200 OK\r\nCSeq: " + std::to_string(req.getCseq()) + "\r\n";
        switch (req.getMethodIndex()) {
            case RtspOptionsMethod:
                return head + "Public: OPTIONS, DESCRIBE, SETUP, TEARDOWN, PLAY, PAUSE, GET_PARAMETER\r\n\r\n";
            case RtspDescribeMethod:
                return head + "Content-Base: " + req.getRtspUrl() +
                       "/\r\nContent-Type: application/sdp\r\nContent-Length: " + std::to_string(strlen(kSdp)) +
                       "\r\n\r\n" + kSdp;
            case RtspSetupMethod:
                return head + "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\nSession: " + kSession +
                       ";timeout=60\r\n\r\n";
            case RtspPlayMethod:
                return head + "Session: " + kSession + "\r\nRange: npt=0.000-\r\n\r\n";
            default:
                return head + "Session: " + kSession + "\r\n\r\n";
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void CheckSession(const RequestRecorder& rec, int port) {
    ASSERT_EQ(0, rec.parseFailures);
    std::vector<uint32_t> order;
    for (const auto& r : rec.requests) {
        if (order.empty() || order.back() != r.method) {
            order.push_back(r.method);
        }
    }
    const std::vector<uint32_t> expected = {RtspOptionsMethod, RtspDescribeMethod, RtspSetupMethod, RtspPlayMethod};
    ASSERT_GE(order.size(), expected.size());
    EXPECT_EQ(expected, std::vector<uint32_t>(order.begin(), order.begin() + 4));
    for (size_t i = 1; i < rec.requests.size(); ++i) {
        EXPECT_GT(rec.requests[i].cseq, rec.requests[i - 1].cseq) << "CSeq grows";
    }
    // The RTSP server's method messages read the same SETUP and PLAY texts.
    int setups = 0, plays = 0;
    for (const auto& text : rec.raw) {
        if (text.compare(0, 6, "SETUP ") == 0) {
            CRtspSetupMessage setup;
            ASSERT_EQ(RET_OK, setup.decodeMessage(text.data(), static_cast<uint32_t>(text.size()))) << text;
            EXPECT_EQ(static_cast<uint32_t>(TRANS_PROTOCAL_TCP), setup.getTransType()) << text;
            EXPECT_EQ(0u, setup.getInterleaveNum()) << text;
            ++setups;
        } else if (text.compare(0, 5, "PLAY ") == 0) {
            CRtspPlayMessage play;
            ASSERT_EQ(RET_OK, play.decodeMessage(text.data(), static_cast<uint32_t>(text.size()))) << text;
            EXPECT_EQ(kSession, play.getSession());
            MEDIA_RANGE_S_EX range;
            play.getRange(range);
            EXPECT_TRUE(play.hasRange()) << text;
            EXPECT_EQ(static_cast<uint32_t>(RANGE_TYPE_NPT), range.enRangeType) << text;
            EXPECT_EQ(0u, range.MediaBeginOffset) << text;
            ++plays;
        }
    }
    EXPECT_EQ(1, setups);
    EXPECT_EQ(1, plays);
    CRtspPacket reader;
    for (const auto& r : rec.requests) {
        RTSP_URL_INFO url;
        ASSERT_EQ(0, reader.parseRtspUrl(r.url, url)) << r.url;
        EXPECT_EQ(0x7F000001u, url.Ip);
        EXPECT_EQ(port, url.Port);
        if (r.method == RtspDescribeMethod) {
            EXPECT_EQ("cam1", url.ContentId);
            EXPECT_EQ("", r.session);
        }
        if (r.method == RtspPlayMethod) {
            EXPECT_EQ(kSession, r.session);
            EXPECT_EQ(0, r.rangeResult);
            EXPECT_EQ(static_cast<uint32_t>(RELATIVE_TIME), r.rangeType);
            EXPECT_EQ(0u, r.rangeStart);
        }
        if (r.method == RtspSetupMethod) {
            EXPECT_NE(std::string::npos, r.url.find("track1")) << r.url;
        }
    }
}

TEST(RtspPeerRequestTest, FfprobeRequestsParse) {
    if (kep::test::runCommand({"ffprobe", "-version"}) != 0) {
        KEP_TEST_SKIP("ffprobe is not installed");
    }
    RequestRecorder rec;
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(rec.port()) + "/cam1.sdp";
    kep::test::ChildProcess probe(Which("ffprobe"),
                                  {"-v", "error", "-rtsp_transport", "tcp", "-timeout", "5000000", url});
    rec.Finish();
    probe.Wait(10);
    CheckSession(rec, rec.port());
}

TEST(RtspPeerRequestTest, GstreamerRtspsrcRequestsParse) {
    if (kep::test::runCommand({"gst-inspect-1.0", "rtspsrc"}) != 0) {
        KEP_TEST_SKIP("GStreamer's rtspsrc is not installed");
    }
    RequestRecorder rec;
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(rec.port()) + "/cam1.sdp";
    kep::test::ChildProcess gst(Which("gst-launch-1.0"), {"-q", "rtspsrc", "location=" + url, "protocols=tcp",
                                                          "timeout=5000000", "!", "fakesink"});
    rec.Finish();
    CheckSession(rec, rec.port());
}

}  // namespace
