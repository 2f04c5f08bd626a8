// Fixture of the channel stream tests: a main device on the scriptable test
// adapter with its own reactor, online, with one channel; media ports seeded
// into the gateway's port pools; the stream messages of the media unit built
// as records and run through the stream session; receivers as plain sockets.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SocketInfoMgr.h"
#include "StreamParam.h"
#include "VuzDeviceStreamSession.h"
#include "VuzLensDevice.h"
#include "VuzPortMgr.h"
#include "VuzReactor.h"
#include "VuzStreamTask.h"
#include "VuzStreamTaskMgr.h"
#include "main_device_test_util.h"
#include "zorv_msg_header.h"

namespace chantest {

const char* const kDevCode = "34020000001320000000";
const char* const kLensCode = "34020000001310000001";
const char* const kMuLink = "MU#0001";

// A UDP or TCP socket bound to a port of 127.0.0.1 that the system picked.
inline int BoundSocket(int type, uint16_t& port) {
    int fd = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return -1;
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// An even port (port and port + 1 free a moment ago) not handed out before
// in this process, so that the gateway's seeded media ports and the test's
// receivers never meet.
inline uint16_t FreeUdpPort() {
    static std::set<uint16_t> given;
    for (;;) {
        uint16_t port = 0;
        int fd = BoundSocket(SOCK_DGRAM, port);
        close(fd);
        port = static_cast<uint16_t>(port & 0xFFFE);
        if (port < 1024 || given.count(port) != 0 || given.count(static_cast<uint16_t>(port + 2)) != 0 ||
            given.count(static_cast<uint16_t>(port - 2)) != 0) {
            continue;
        }
        given.insert(port);
        return port;
    }
}

struct StartRequest {
    std::string serviceId = "SVC-0001";
    std::string code = kLensCode;
    uint32_t business = 1;
    uint32_t direct = 2;
    uint32_t streamType = 1;
    uint32_t protocol = 1;  // 1 RTP over UDP, 2 RTP over TCP
    uint32_t videoPort = 0;
    uint32_t audioPort = 0;
    size_t length = sizeof(BP::STREAM_REQUEST_INFO_EXT);
};

// A text into a fixed field, cut at the field's size (no terminator when full).
template <size_t N>
void Fill(char (&field)[N], const std::string& text) {
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

inline void PutHeader(char* out, uint16_t type, uint32_t length, uint32_t rspCode = 0) {
    ZorvMsgHeader header;
    std::memset(&header, 0, sizeof(header));
    header.usiProtocolVersion = 0x0100;
    header.usiMsgType = type;
    header.uiSeqID = 7;
    std::strcpy(header.szTransactionNo, "TRANS-STREAM-0001");
    header.uiRspCode = rspCode;
    header.uiPacketLength = length;
    BP::CZorvMsgBase::HeaderToNet(header, out);
}

inline std::string StartBytes(const StartRequest& r) {
    BP::STREAM_REQUEST_INFO_EXT req;
    std::memset(&req, 0, sizeof(req));
    PutHeader(reinterpret_cast<char*>(&req), 0x0501, static_cast<uint32_t>(r.length));
    Fill(req.chServiceID, r.serviceId);
    Fill(req.chSrcCode, r.code);
    req.nBusinessType = htonl(r.business);
    req.nDirect = htonl(r.direct);
    req.nDstCast = htonl(1);
    req.nStreamType = htonl(r.streamType);
    req.nVideoFormat = htonl(1);
    req.nAudioFormat = htonl(1);
    req.nSrcTransProtocol = htonl(r.protocol);
    req.nDstTransProtocol = htonl(r.protocol);
    req.nDstVideoIP = htonl(INADDR_LOOPBACK);
    req.nDstVideoPort = htonl(r.videoPort);
    req.nDstAudioIP = htonl(INADDR_LOOPBACK);
    req.nDstAudioPort = htonl(r.audioPort);
    return std::string(reinterpret_cast<const char*>(&req), r.length);
}

inline std::string StopBytes(uint16_t type, const std::string& serviceId, const std::string& code) {
    BP::STREAM_STOP_OR_IFRAME_REQUEST req;
    std::memset(&req, 0, sizeof(req));
    PutHeader(reinterpret_cast<char*>(&req), type, sizeof(req));
    Fill(req.chServerID, serviceId);
    Fill(req.chSrcCode, code);
    return std::string(reinterpret_cast<const char*>(&req), sizeof(req));
}

inline std::string AckBytes(const std::string& serviceId, uint32_t rspCode = 0) {
    BP::STREAM_REQUEST_ACK ack;
    std::memset(&ack, 0, sizeof(ack));
    PutHeader(reinterpret_cast<char*>(&ack), 0x0502, sizeof(ack), rspCode);
    Fill(ack.chServiceID, serviceId);
    return std::string(reinterpret_cast<const char*>(&ack), sizeof(ack));
}

inline std::string ControlBytes(const std::string& serviceId, uint32_t code, uint32_t rate, uint32_t time) {
    BP::STREAM_CONTROL_REQUEST req;
    std::memset(&req, 0, sizeof(req));
    PutHeader(reinterpret_cast<char*>(&req), 0x0507, sizeof(req));
    Fill(req.chServerID, serviceId);
    req.iControlCode = htonl(code);
    req.iPlayRate = htonl(rate);
    req.iPlayTime = htonl(time);
    return std::string(reinterpret_cast<const char*>(&req), sizeof(req));
}

// What one stream message got back.
struct Outcome {
    int result = -1;
    bool answered = false;
    uint32_t rspCode = 0xFFFFFFFF;
    std::string body;  // the answer's body (after the header)
    BP::STREAM_REQUEST_RSP Start() const {
        BP::STREAM_REQUEST_RSP rsp;
        std::memset(&rsp, 0, sizeof(rsp));
        if (body.size() == sizeof(rsp)) std::memcpy(&rsp, body.data(), sizeof(rsp));
        return rsp;
    }
};

class ChannelFixture : public devtest::MainDeviceFixture {
protected:
    ChannelFixture() {
        BP::CLensDevice::SetSwitchRetryPauseMs(20);
        BP::CLensDevice::SetTcpStallLimitMs(10000);
        CSocketInfoMgr::Instance().Init();
        CVuzPortMgr::Instance().Init();
        for (int i = 0; i < 8; ++i) {
            uint32_t udp = FreeUdpPort();
            CVuzPortMgr::Instance().FreePort(VUZ_MEDIA_SEND_UDP, udp);
            uint32_t tcp = static_cast<uint32_t>(kep::test::freeTcpPort());
            CVuzPortMgr::Instance().FreePort(VUZ_MEDIA_SEND_TCP, tcp);
        }
        device = MakeDevice(kDevCode);
        device->SetReactor(&m_reactor);
        device->SetStreamTransType(STREAM_FORWARDING);
        BringOnline(device);
        lens = device->CreateLens(kLensCode, "c1", 1);
        EXPECT_NE(nullptr, lens);
    }
    ~ChannelFixture() override {
        BP::CDeviceMgr::Instance().FindSubDevByMainDevIDAndUnbind(kDevCode);
        CVuzPortMgr::Instance().UnInit();
    }

    Outcome Run(uint16_t type, const std::string& bytes, const std::string& link = kMuLink) {
        ACE_Message_Block* block = new ACE_Message_Block(bytes.size() + 1);
        block->copy(bytes.data(), bytes.size());
        BP::CCmd cmd;
        cmd.SetReqID(type);
        cmd.SetTransID("TRANS-STREAM-0001");
        cmd.SetNetLinkID(link);
        cmd.SetMsgBlock(block);
        BP::CDeviceStreamSession session;
        session.SetCmd(&cmd);
        session.SetRespDevID(kDevCode);
        Outcome out;
        out.result = session.HandleCmd(&cmd);
        const std::vector<linktest::Seen> answers = SentOfType(type + 0x9000u);
        out.answered = !answers.empty();
        if (out.answered) {
            out.rspCode = answers.back().Header().uiRspCode;
            out.body = answers.back().bytes.substr(ZORV_HEADER_LENGTH);
        }
        return out;
    }

    // Starts and acknowledges a stream; the start answer.
    BP::STREAM_REQUEST_RSP StartAndAck(const StartRequest& r) {
        const Outcome start = Run(0x0501, StartBytes(r));
        EXPECT_EQ(0, start.result);
        EXPECT_EQ(0u, start.rspCode);
        Run(0x0502, AckBytes(r.serviceId));
        return start.Start();
    }

    CVuzStreamTask* Task(const std::string& serviceId) {
        CVuzStreamTask* task = nullptr;
        if (!lens->FindStreamTaskAndIncRef(serviceId, task)) return nullptr;
        task->DecreaseRef();  // the table keeps its own reference
        return task;
    }

    int State(const std::string& serviceId) {
        CVuzStreamTask* task = Task(serviceId);
        return task == nullptr ? -1 : task->GetCurrentState();
    }

    int Count(const char* op) { return devtest::Adapter().count(kLensCode, op); }

    CVuzReactor m_reactor;
    BP::CMainDevice* device = nullptr;
    BP::CLensDevice* lens = nullptr;
};

// An H.264 elementary stream of `frames` pictures made by ffmpeg.
// With `noise` the pictures are random, so every frame is large.
inline std::string MakeH264(const kep::test::TempDir& dir, int frames, bool noise = false) {
    const std::string path = dir.file("src.h264");
    const std::string source =
        noise ? "nullsrc=size=640x480:rate=25,geq=random(1)*255:128:128" : "testsrc=size=320x240:rate=25";
    kep::test::runCommand({"ffmpeg",   "-hide_banner", "-loglevel", "error",     "-f",
                           "lavfi",    "-i",           source,      "-frames:v", std::to_string(frames),
                           "-pix_fmt", "yuv420p",      "-c:v",      "libx264",   "-bf",
                           "0",        "-f",           "h264",      "-y",        path});
    return path;
}

// Receives datagrams until `idleMs` pass without one.
inline std::vector<std::string> DrainUdp(int fd, int idleMs) {
    std::vector<std::string> packets;
    char buf[2048];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, idleMs) <= 0) break;
        const ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) break;
        packets.emplace_back(buf, static_cast<size_t>(n));
    }
    return packets;
}

// Reads interleaved RTP packets from a TCP stream until `idleMs` pass idle;
// false when a prefix is malformed.
inline bool ReadInterleaved(int fd, int idleMs, std::vector<std::string>& packets) {
    std::string data;
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, idleMs) <= 0) break;
        const ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    size_t at = 0;
    while (at + 4 <= data.size()) {
        if (data[at] != '$') return false;
        const size_t len = (static_cast<uint8_t>(data[at + 2]) << 8) | static_cast<uint8_t>(data[at + 3]);
        if (at + 4 + len > data.size()) return false;
        packets.push_back(data.substr(at + 4, len));
        at += 4 + len;
    }
    return at == data.size();
}

// Frames in RTP packets: the distinct time stamps.
inline int Frames(const std::vector<std::string>& packets) {
    std::set<std::string> stamps;
    for (const std::string& p : packets) {
        if (p.size() >= 12) stamps.insert(p.substr(4, 4));
    }
    return static_cast<int>(stamps.size());
}

}  // namespace chantest
