// Streams of a channel against real peers: the media unit's stream messages
// run through the stream session, the test adapter plays ffmpeg-made H.264
// as the adapter's media thread would, and the receivers are plain sockets
// or ffmpeg reading the stream.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "KepErrorCode.h"
#include "VuzService.h"
#include "lens_stream_test_util.h"

namespace {

using namespace chantest;

const int kFrames = 30;

// ffmpeg receiving one RTP/H.264 stream on `port` into a file, for ffprobe.
class FfmpegReceiver {
public:
    // The gateway's answer SDP with the receiving port put into its video line.
    FfmpegReceiver(const kep::test::TempDir& dir, const std::string& answerSdp, uint16_t port, int frames)
        : m_out(dir.file("out.h264")) {
        std::string sdp = answerSdp;
        const size_t m = sdp.find("m=video ");
        if (m != std::string::npos) {
            const size_t end = sdp.find(' ', m + 8);
            sdp.replace(m + 8, end - (m + 8), std::to_string(port));
        }
        // Only the video: ffmpeg would bind the audio line's port otherwise.
        const size_t audio = sdp.find("m=audio");
        if (audio != std::string::npos) {
            const size_t next = sdp.find("m=", audio + 2);
            sdp.erase(audio, next == std::string::npos ? std::string::npos : next - audio);
        }
        kep::test::writeFile(dir.file("in.sdp"), sdp);
        const std::string sdpPath = dir.file("in.sdp");
        m_thread = std::thread([this, sdpPath, frames] {
            m_rc = kep::test::runCommand({"timeout",
                                          "40",
                                          "ffmpeg",
                                          "-hide_banner",
                                          "-loglevel",
                                          "error",
                                          "-protocol_whitelist",
                                          "file,udp,rtp",
                                          "-i",
                                          sdpPath,
                                          "-map",
                                          "0:v",
                                          "-c",
                                          "copy",
                                          "-frames:v",
                                          std::to_string(frames),
                                          "-f",
                                          "h264",
                                          "-y",
                                          m_out},
                                         &m_log);
        });
        // ffmpeg binds the port once it has read the SDP.
        for (int i = 0; i < 400 && !PortTaken(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Frames ffprobe decodes in what ffmpeg received.
    int DecodedFrames() {
        m_thread.join();
        EXPECT_EQ(0, m_rc) << m_log;
        std::string out;
        kep::test::runCommand({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                               "stream=nb_read_frames", "-of", "csv=p=0", m_out},
                              &out);
        return std::atoi(out.c_str());
    }
    static bool PortTaken(uint16_t port) {
        const std::string table = kep::test::readFile("/proc/net/udp");
        char needle[8];
        snprintf(needle, sizeof(needle), ":%04X ", port);
        return table.find(needle) != std::string::npos;
    }

private:
    std::string m_out;
    std::thread m_thread;
    int m_rc = -1;
    std::string m_log;
};

class LensStreamTest : public ChannelFixture {};

TEST_F(LensStreamTest, UdpStreamIsDecodedByFfmpegAndStopsCleanly) {
    kep::test::TempDir dir("chan");
    const std::string h264 = MakeH264(dir, kFrames);
    const uint16_t port = FreeUdpPort();
    StartRequest r;
    r.videoPort = port;
    r.audioPort = port + 2;
    const size_t portsBefore = CVuzPortMgr::Instance().FreePortCount(VUZ_MEDIA_SEND_UDP);

    const Outcome start = Run(0x0501, StartBytes(r));
    ASSERT_EQ(0, start.result);
    const BP::STREAM_REQUEST_RSP rsp = start.Start();
    EXPECT_EQ(r.serviceId, BP::RecordText(rsp.chServiceID));
    EXPECT_NE(0u, ntohl(rsp.SrcVideoPort));
    EXPECT_EQ(inet_addr("127.0.0.1"), rsp.SrcVideoIP);
    EXPECT_EQ(1u, ntohl(rsp.nSrcTransProtocol));
    EXPECT_EQ(1u, ntohl(rsp.nStreamType));
    EXPECT_NE(std::string::npos, std::string(rsp.strSDP).find("m=video")) << "the adapter's answer SDP";
    ASSERT_NE(nullptr, Task(r.serviceId));
    EXPECT_EQ(STREAM_TASK_WAIT_ACK, State(r.serviceId));
    EXPECT_EQ(lens, CStreamTaskMgr::Instance().FindLensByStreamID(r.serviceId));
    EXPECT_EQ(0u, lens->SocketCount()) << "sockets open only when the media unit acknowledges";

    FfmpegReceiver ffmpeg(dir, rsp.strSDP, port, kFrames);
    const Outcome ack = Run(0x0502, AckBytes(r.serviceId));
    EXPECT_EQ(0, ack.result);
    EXPECT_FALSE(ack.answered) << "an acknowledgement is never answered";
    EXPECT_EQ(1, Count("StartStream"));
    EXPECT_EQ(STREAM_TASK_WAIT_KEY_FRAME, State(r.serviceId));
    EXPECT_EQ(1u, lens->SocketCount());
    EXPECT_EQ(kFrames, devtest::Adapter().playH264(kLensCode, h264.c_str(), 4));
    EXPECT_EQ(kFrames, ffmpeg.DecodedFrames());

    const Outcome key = Run(0x0504, StopBytes(0x0504, r.serviceId, kLensCode));
    EXPECT_EQ(0u, key.rspCode);
    EXPECT_EQ(1, Count("RequestKeyframe"));
    EXPECT_EQ(0u, Run(0x0504, StopBytes(0x0504, r.serviceId, kLensCode)).rspCode) << "key frames may repeat";
    EXPECT_EQ(STREAM_TASK_WAIT_BYE, State(r.serviceId));

    const Outcome control = Run(0x0507, ControlBytes(r.serviceId, 4, 0x00010004, 0xFFFFFFFE));
    EXPECT_EQ(0u, control.rspCode);
    int code = -1;
    int rate = -1;
    ASSERT_EQ(0, devtest::Adapter().lastControl(kLensCode, &code, &rate));
    EXPECT_EQ(PLAYPAUSE, code);
    EXPECT_EQ(RATE_4X, rate);

    const Outcome stop = Run(0x0503, StopBytes(0x0503, r.serviceId, kLensCode));
    EXPECT_TRUE(stop.answered);
    EXPECT_EQ(0u, stop.rspCode);
    EXPECT_EQ(1, Count("StopStream"));
    EXPECT_EQ(nullptr, Task(r.serviceId));
    EXPECT_EQ(nullptr, CStreamTaskMgr::Instance().FindLensByStreamID(r.serviceId));
    EXPECT_EQ(0u, lens->SocketCount());
    EXPECT_EQ(portsBefore, CVuzPortMgr::Instance().FreePortCount(VUZ_MEDIA_SEND_UDP))
        << "ports go back with the stream";
    EXPECT_EQ(-1, devtest::Adapter().playH264(kLensCode, h264.c_str(), 0)) << "no stream runs any more";
    EXPECT_EQ(0u, Run(0x0503, StopBytes(0x0503, r.serviceId, kLensCode)).rspCode) << "a stop for a gone stream is fine";
}

TEST_F(LensStreamTest, TcpStreamToTheMediaUnitCarriesInterleavedFrames) {
    kep::test::TempDir dir("chan");
    const std::string h264 = MakeH264(dir, kFrames);
    uint16_t muPort = 0;
    int listener = BoundSocket(SOCK_STREAM, muPort);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(0, listen(listener, 4));
    StartRequest r;
    r.protocol = 2;
    r.videoPort = muPort;
    const BP::STREAM_REQUEST_RSP rsp = StartAndAck(r);
    const int mu = accept(listener, nullptr, nullptr);
    ASSERT_GE(mu, 0);
    sockaddr_in peer{};
    socklen_t len = sizeof(peer);
    getpeername(mu, reinterpret_cast<sockaddr*>(&peer), &len);
    EXPECT_EQ(ntohl(rsp.SrcVideoPort), ntohs(peer.sin_port)) << "the gateway connects from its own media port";

    EXPECT_EQ(kFrames, devtest::Adapter().playH264(kLensCode, h264.c_str(), 0));
    std::vector<std::string> packets;
    ASSERT_TRUE(ReadInterleaved(mu, 300, packets));
    EXPECT_EQ(kFrames, Frames(packets));
    for (size_t i = 1; i < packets.size(); ++i) {
        const uint16_t prev = static_cast<uint16_t>((static_cast<uint8_t>(packets[i - 1][2]) << 8) |
                                                    static_cast<uint8_t>(packets[i - 1][3]));
        const uint16_t cur =
            static_cast<uint16_t>((static_cast<uint8_t>(packets[i][2]) << 8) | static_cast<uint8_t>(packets[i][3]));
        ASSERT_EQ(static_cast<uint16_t>(prev + 1), cur) << "no packet lost or reordered at " << i;
    }
    Run(0x0503, StopBytes(0x0503, r.serviceId, kLensCode));
    char byte;
    EXPECT_EQ(0, recv(mu, &byte, 1, 0)) << "the stop closes the connection";
    close(mu);
    close(listener);
}

TEST_F(LensStreamTest, DirectPlayClientGetsTheStreamOnTheListenPort) {
    kep::test::TempDir dir("chan");
    const std::string h264 = MakeH264(dir, 10);
    StartRequest r;
    r.direct = 1;
    r.protocol = 2;
    r.videoPort = 9;  // the client's; the gateway does not connect out
    const Outcome start = Run(0x0501, StartBytes(r));
    ASSERT_EQ(0, start.result);
    const uint16_t listenPort = static_cast<uint16_t>(ntohl(start.Start().SrcVideoPort));
    EXPECT_EQ(1u, lens->SocketCount()) << "the listener is ready before the answer";

    int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(listenPort);
    ASSERT_EQ(0, connect(client, reinterpret_cast<sockaddr*>(&to), sizeof(to)));
    Run(0x0502, AckBytes(r.serviceId));
    // The accept runs on the device reactor.
    std::vector<std::string> packets;
    for (int i = 0; i < 100 && packets.empty(); ++i) {
        devtest::Adapter().playH264(kLensCode, h264.c_str(), 0);
        ASSERT_TRUE(ReadInterleaved(client, 100, packets));
    }
    EXPECT_GT(Frames(packets), 0);

    int second = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(0, connect(second, reinterpret_cast<sockaddr*>(&to), sizeof(to))) << "one client per stream";
    close(second);
    Run(0x0503, StopBytes(0x0503, r.serviceId, kLensCode));
    close(client);
}

TEST_F(LensStreamTest, SlowTcpReceiverDoesNotHoldBackTheOthers) {
    kep::test::TempDir dir("chan");
    const int frames = 40;
    const std::string h264 = MakeH264(dir, frames, true);
    uint16_t slowPort = 0;
    uint16_t fastPort = 0;
    int slowListener = BoundSocket(SOCK_STREAM, slowPort);
    int fastListener = BoundSocket(SOCK_STREAM, fastPort);
    int small = 4096;
    setsockopt(slowListener, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    ASSERT_EQ(0, listen(slowListener, 4));
    ASSERT_EQ(0, listen(fastListener, 4));
    StartRequest slow;
    slow.serviceId = "SVC-SLOW";
    slow.protocol = 2;
    slow.videoPort = slowPort;
    StartRequest fast = slow;
    fast.serviceId = "SVC-FAST";
    fast.videoPort = fastPort;
    StartAndAck(slow);
    StartAndAck(fast);
    EXPECT_EQ(1, Count("StartStream"));
    EXPECT_EQ(1, Count("StartStreamShared")) << "the second receiver joins the running adapter stream";
    const int slowFd = accept(slowListener, nullptr, nullptr);  // never read
    const int fastFd = accept(fastListener, nullptr, nullptr);

    std::vector<std::string> packets;
    std::atomic<bool> done(false);
    std::thread reader([&] {
        while (!done.load()) ReadInterleaved(fastFd, 50, packets);
        ReadInterleaved(fastFd, 300, packets);
    });
    EXPECT_EQ(frames, devtest::Adapter().playH264(kLensCode, h264.c_str(), 5));
    done = true;
    reader.join();
    EXPECT_EQ(frames, Frames(packets)) << "the reading receiver got every frame";
    EXPECT_GT(lens->TcpDroppedPackets(), 0u) << "the stalled receiver lost packets instead";
    ASSERT_NE(nullptr, Task(slow.serviceId)) << "a full buffer alone does not stop a stream";

    Run(0x0503, StopBytes(0x0503, slow.serviceId, kLensCode));
    EXPECT_EQ(0, Count("StopStream")) << "the other receiver still needs the adapter stream";
    Run(0x0503, StopBytes(0x0503, fast.serviceId, kLensCode));
    EXPECT_EQ(1, Count("StopStream"));
    for (int fd : {slowFd, fastFd, slowListener, fastListener}) close(fd);
}

TEST_F(LensStreamTest, ClosedReceiverIsReportedOnceForAStop) {
    uint16_t muPort = 0;
    int listener = BoundSocket(SOCK_STREAM, muPort);
    ASSERT_EQ(0, listen(listener, 4));
    StartRequest r;
    r.protocol = 2;
    r.videoPort = muPort;
    StartAndAck(r);
    int mu = accept(listener, nullptr, nullptr);
    linger hard{1, 0};
    setsockopt(mu, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    close(mu);  // reset
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string packet(1200, 'x');
    packet[0] = '$';
    int first = 0;
    for (int i = 0; i < 20 && first == 0; ++i) {
        first = lens->SendMediaOverSocket(packet.data(), static_cast<int>(packet.size()), STREAM_TYPE_REAL_MAIN, true,
                                          RTP_OVER_TCP);
    }
    EXPECT_EQ(KEP_VUZ_OPEN_SOCKET_ERROR, first);
    EXPECT_EQ(0, lens->SendMediaOverSocket(packet.data(), static_cast<int>(packet.size()), STREAM_TYPE_REAL_MAIN, true,
                                           RTP_OVER_TCP))
        << "a receiver already reported is skipped";
    Run(0x0503, StopBytes(0x0503, r.serviceId, kLensCode));
    close(listener);
}

struct StartRefusal {
    const char* name;
    size_t length;
    const char* code;
    uint32_t expected;
    bool serviceIdInAnswer;
};

TEST_F(LensStreamTest, StartRequestsThatCannotStartAreAnsweredWithTheirCode) {
    const StartRefusal kCases[] = {
        {"751 bytes", 751, kLensCode, KEP_PARA_INVALID, false},
        {"953 bytes", 953, kLensCode, KEP_PARA_INVALID, false},
        {"unknown channel", sizeof(BP::STREAM_REQUEST_INFO_EXT), "34020000001310000999", KEP_VUZ_FIND_LENS_INVALID,
         true},
    };
    for (const StartRefusal& c : kCases) {
        StartRequest r;
        r.code = c.code;
        r.videoPort = 9;
        std::string bytes = StartBytes(r);
        bytes.resize(c.length, '\0');
        const Outcome out = Run(0x0501, bytes);
        EXPECT_EQ(static_cast<int>(c.expected), out.result) << c.name;
        EXPECT_EQ(c.expected, out.rspCode) << c.name;
        const BP::STREAM_REQUEST_RSP rsp = out.Start();
        EXPECT_EQ(c.serviceIdInAnswer ? r.serviceId : std::string(), BP::RecordText(rsp.chServiceID)) << c.name;
        EXPECT_EQ(0u, rsp.SrcVideoPort) << c.name;
        EXPECT_EQ(0u, lens->StreamTaskCount()) << c.name;
    }
    devtest::Adapter().setScript("{\"devices\":{\"*\":{\"negotiateResult\":189108033}}}");
    StartRequest r;
    r.videoPort = 9;
    const Outcome refused = Run(0x0501, StartBytes(r));
    EXPECT_EQ(189108033u, refused.rspCode) << "the adapter's refusal";
    EXPECT_EQ(0u, lens->StreamTaskCount()) << "the prepared stream is dropped again";
    EXPECT_EQ(nullptr, CStreamTaskMgr::Instance().FindLensByStreamID(r.serviceId));
}

TEST_F(LensStreamTest, OldFormRequestAndRepeatedStartReplaceTheStream) {
    StartRequest r;
    r.videoPort = FreeUdpPort();
    r.audioPort = r.videoPort + 2;
    r.length = BP::STREAM_REQUEST_INFO_OLD_SIZE;
    StartAndAck(r);
    ASSERT_EQ(1u, lens->StreamTaskCount());
    CVuzStreamTask* first = Task(r.serviceId);
    const Outcome again = Run(0x0501, StartBytes(r));
    EXPECT_EQ(0, again.result);
    EXPECT_EQ(1u, lens->StreamTaskCount()) << "replaced, never duplicated";
    EXPECT_EQ(1, Count("StopStream"));
    EXPECT_NE(nullptr, Task(r.serviceId));
    EXPECT_EQ(STREAM_TASK_WAIT_ACK, State(r.serviceId));
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(0, lens->UnitStream(nullptr)) << "stopping every stream leaves none";
    EXPECT_EQ(0u, lens->StreamTaskCount());
}

TEST_F(LensStreamTest, AcknowledgementsThatCannotStartChangeNothingOrStopTheStream) {
    StartRequest r;
    r.videoPort = FreeUdpPort();
    r.audioPort = r.videoPort + 2;
    ASSERT_EQ(0, Run(0x0501, StartBytes(r)).result);
    EXPECT_EQ(KEP_FAIL, Run(0x0502, AckBytes(r.serviceId, 5)).result) << "the media unit refused";
    EXPECT_EQ(STREAM_TASK_WAIT_ACK, State(r.serviceId));
    EXPECT_EQ(KEP_VUZ_FIND_LENS_INVALID, Run(0x0502, AckBytes("SVC-NONE")).result);
    EXPECT_EQ(0, Run(0x0502, AckBytes(r.serviceId)).result);
    EXPECT_EQ(KEP_FAIL, Run(0x0502, AckBytes(r.serviceId)).result) << "a second acknowledgement";
    EXPECT_EQ(STREAM_TASK_WAIT_KEY_FRAME, State(r.serviceId));
    Run(0x0503, StopBytes(0x0503, r.serviceId, kLensCode));

    devtest::Adapter().setScript("{\"devices\":{\"*\":{\"streamStartResult\":189108033}}}");
    r.serviceId = "SVC-0002";
    ASSERT_EQ(0, Run(0x0501, StartBytes(r)).result);
    EXPECT_EQ(189108033, Run(0x0502, AckBytes(r.serviceId)).result);
    EXPECT_EQ(nullptr, Task(r.serviceId)) << "a failed adapter start stops the stream";
    EXPECT_EQ(0u, lens->SocketCount());
}

TEST_F(LensStreamTest, TalkCarriesFfmpegG711ToTheAdapterAndDeviceAudioBack) {
    kep::test::TempDir dir("chan");
    const std::string alaw = dir.file("tone.alaw");
    ASSERT_EQ(0, kep::test::runCommand({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                        "sine=frequency=440:sample_rate=8000", "-t", "1", "-c:a", "pcm_alaw", "-f",
                                        "alaw", "-y", alaw}));
    uint16_t muAudioPort = 0;
    int muAudio = BoundSocket(SOCK_DGRAM, muAudioPort);
    StartRequest r;
    r.business = 5;
    r.videoPort = muAudioPort;
    r.audioPort = muAudioPort;
    const BP::STREAM_REQUEST_RSP rsp = StartAndAck(r);
    EXPECT_EQ(1, Count("StartVoiceStream"));
    EXPECT_EQ(4u, ntohl(rsp.nStreamType) - 1) << "talk-back stream kind";
    const uint16_t audioPort = static_cast<uint16_t>(ntohl(rsp.SrcAudioPort));
    ASSERT_NE(0, audioPort);
    ASSERT_EQ(0, kep::test::runCommand({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "alaw", "-ar", "8000",
                                        "-ac", "1", "-i", alaw, "-c:a", "copy", "-f", "rtp",
                                        "rtp://127.0.0.1:" + std::to_string(audioPort)}));
    const std::string sent = kep::test::readFile(alaw);
    std::string got;
    std::vector<char> buf(sent.size() + 1);
    for (int i = 0; i < 200 && got.size() < sent.size(); ++i) {
        const int n = devtest::Adapter().takeAudio(kLensCode, buf.data(), static_cast<int>(buf.size()));
        if (n > 0) got.append(buf.data(), static_cast<size_t>(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(sent, got) << "the adapter receives the payload ffmpeg sent";

    const std::string voice(160, 'v');
    ASSERT_EQ(0, devtest::Adapter().sendVoice(kLensCode, voice.data(), static_cast<int>(voice.size())));
    const std::vector<std::string> back = DrainUdp(muAudio, 500);
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(voice, back[0]);
    Run(0x0503, StopBytes(0x0503, r.serviceId, kLensCode));
    EXPECT_EQ(1, Count("StopVoiceStream"));
    close(muAudio);
}

TEST_F(LensStreamTest, AcknowledgementAndControlAreRoutedByTheirServiceId) {
    StartRequest r;
    r.videoPort = FreeUdpPort();
    r.audioPort = r.videoPort + 2;
    ASSERT_EQ(0, Run(0x0501, StartBytes(r)).result);
    BP::CVuzService service;
    struct Case {
        uint16_t type;
        std::string bytes;
        std::string device;
    } kCases[] = {
        {0x0502, AckBytes(r.serviceId), kDevCode},
        {0x0507, ControlBytes(r.serviceId, 1, 0x00010001, 0), kDevCode},
        {0x0502, AckBytes("SVC-UNKNOWN"), ""},
    };
    for (const Case& c : kCases) {
        ACE_Message_Block* block = new ACE_Message_Block(c.bytes.size());
        block->copy(c.bytes.data(), c.bytes.size());
        BP::CCmd cmd;
        cmd.SetReqID(c.type);
        cmd.SetMsgBlock(block);
        std::string device;
        service.GetDevId(&cmd, device);
        EXPECT_EQ(c.device, device) << std::hex << c.type;
    }
    lens->UnitStream(nullptr);
}

TEST_F(LensStreamTest, MissingAcknowledgementIsReportedOnceAfterItsWait) {
    BP::OSTime::SetManual(static_cast<int64_t>(1700000000) * 1000000);
    StartRequest r;
    r.videoPort = FreeUdpPort();
    r.audioPort = r.videoPort + 2;
    ASSERT_EQ(0, Run(0x0501, StartBytes(r)).result);
    CVuzStreamTask* task = nullptr;  // held: the report stops the stream
    ASSERT_TRUE(lens->FindStreamTaskAndIncRef(r.serviceId, task));
    EXPECT_NE(-1, task->GetTimerID()) << "the check runs on the device reactor";
    // The device reactor's timer runs the check as the clock moves.
    BP::OSTime::AdvanceSeconds(9);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(-1, task->GetTimerID()) << "9 s are still within the wait";
    BP::OSTime::AdvanceSeconds(6);
    EXPECT_TRUE(linktest::WaitFor([&] { return task->GetTimerID() == -1; }, 10))
        << "reported once: the check timer is gone";
    EXPECT_EQ(STREAM_TASK_WAIT_ACK, task->GetCurrentState()) << "the report itself changes nothing";
    lens->UnitStream(nullptr);
    if (task->DecreaseRef()) delete task;
    BP::OSTime::SetReal();
}

TEST_F(LensStreamTest, MediaUnitLinkLossStopsItsStreams) {
    StartRequest r;
    r.videoPort = FreeUdpPort();
    r.audioPort = r.videoPort + 2;
    StartAndAck(r);
    StartRequest other = r;
    other.serviceId = "SVC-OTHER";
    const Outcome start = Run(0x0501, StartBytes(other), "MU#0002");
    ASSERT_EQ(0, start.result);
    BP::CDeviceMgr::Instance().StopStreamByMuId(kMuLink);
    EXPECT_EQ(nullptr, Task(r.serviceId));
    EXPECT_NE(nullptr, Task(other.serviceId)) << "streams of other links stay";
    lens->UnitStream(nullptr);
}

}  // namespace
