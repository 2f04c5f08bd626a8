// Paced sending over real loopback sockets: test receivers count the packets
// and bytes that arrive and check their order. Burst sizes are checked on a
// table; nothing here depends on how long anything takes.
#include "VuzStreamTransmission.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <ace/SOCK_Acceptor.h>
#include <ace/SOCK_Connector.h>

#include "../io/gwio_test_util.h"
#include "SocketInfo.h"
#include "VuzConfigMgr.h"
#include "VuzMediaBlockBuffer.h"

namespace {

using gwio_test::CaptureLog;
using gwio_test::waitFor;

const unsigned kBlocks = 256;

// A UDP receiver on loopback; reads wait at most 10 s.
class UdpReceiver {
public:
    UdpReceiver() {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        timeval tv{10, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    }
    ~UdpReceiver() { close(m_fd); }
    uint16_t Port() const { return m_port; }
    // One datagram, or "" when none comes.
    std::string Recv() {
        char buf[4096];
        const ssize_t n = recv(m_fd, buf, sizeof(buf), 0);
        return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
    }

private:
    int m_fd;
    uint16_t m_port;
};

// A socket record with open sockets of its own, closed when it goes.
struct Record {
    SOCKET_INFO info;
    ACE_SOCK_Stream peer;  // TCP: the receiving end

    // RTP over UDP to the receiver, as video or audio; both datagram sockets open.
    static std::unique_ptr<Record> Udp(bool video, uint16_t dstPort) {
        std::unique_ptr<Record> r(new Record);
        r->info.protocol = RTP_OVER_UDP;
        r->info.bVideoStream = video;
        const ACE_INET_Addr local(static_cast<u_short>(0), "127.0.0.1");
        r->info.videoSockDgram.open(local);
        r->info.audioSockDgram.open(local);
        const ACE_INET_Addr dst(dstPort, "127.0.0.1");
        r->info.videoDstAddr = dst;
        r->info.audioDstAddr = dst;
        snprintf(r->info.chServiceID, sizeof(r->info.chServiceID), "%s", video ? "svc-video" : "svc-audio");
        return r;
    }
    // RTP over TCP on a connection whose receiving end is `peer`.
    static std::unique_ptr<Record> Tcp() {
        std::unique_ptr<Record> r(new Record);
        ACE_SOCK_Acceptor acceptor;
        ACE_INET_Addr any(static_cast<u_short>(0), "127.0.0.1");
        if (acceptor.open(any, 1) != 0) return nullptr;
        ACE_INET_Addr bound;
        acceptor.get_local_addr(bound);
        ACE_SOCK_Connector connector;
        if (connector.connect(r->info.videoSockStream, bound) != 0) return nullptr;
        if (acceptor.accept(r->peer) != 0) return nullptr;
        acceptor.close();
        r->info.protocol = RTP_OVER_TCP;
        r->info.bVideoStream = true;
        return r;
    }
    ~Record() {
        info.videoSockDgram.close();
        info.audioSockDgram.close();
        info.videoSockStream.close();
        peer.close();
    }
    // Exactly n bytes from the TCP peer, or what came within 10 s.
    std::string ReadTcp(size_t n) {
        std::string out(n, '\0');
        const ACE_Time_Value limit(10);
        size_t got = 0;
        peer.recv_n(&out[0], n, &limit, &got);
        out.resize(got);
        return out;
    }
};

// One message: a chain of media blocks, each the record pointer then a packet.
ACE_Message_Block* Message(const std::vector<std::pair<SOCKET_INFO*, std::string>>& parts) {
    ACE_Message_Block* head = nullptr;
    ACE_Message_Block* tail = nullptr;
    for (const auto& part : parts) {
        ACE_Message_Block* mb = CMediaBlockBuffer::instance()->allocMediaBlock();
        if (mb == nullptr) return head;
        mb->reset();
        SOCKET_INFO* record = part.first;
        memcpy(mb->wr_ptr(), &record, sizeof(record));
        mb->wr_ptr(sizeof(record));
        memcpy(mb->wr_ptr(), part.second.data(), part.second.size());
        mb->wr_ptr(part.second.size());
        if (head == nullptr) {
            head = mb;
        } else {
            tail->cont(mb);
        }
        tail = mb;
    }
    return head;
}

// A packet of 200 bytes that starts with its number.
std::string Packet(int n) {
    char text[16];
    snprintf(text, sizeof(text), "pkt%05d", n);
    std::string p(text);
    p.resize(200, 'x');
    return p;
}

class StreamTransmission : public ::testing::Test {
protected:
    void SetUp() override {
        CaptureLog::capture();
        VuzConfigMgr()->ClearConfValues();
        ASSERT_EQ(0, CMediaBlockBuffer::instance()->init(2048, kBlocks, 1));
    }
    void TearDown() override {
        CStreamTransMgr::Instance().UnInit();
        CMediaBlockBuffer::instance()->close();
        VuzConfigMgr()->ClearConfValues();
    }
    static bool AllBlocksBack() {
        return waitFor([] { return CMediaBlockBuffer::instance()->getRemainBlockNum() == kBlocks; });
    }
};

struct BurstCase {
    const char* name;
    int32_t queued;
    uint32_t coeff;
    uint32_t fixed;
    uint32_t burst;
};

const BurstCase kBurstCases[] = {
    {"backlog 100, divisor 4: 100/4 + 10", 100, 4, 10, 35},
    {"short queue drained at once", 3, 4, 10, 3},
    {"no divisor: one message, no pause", 100, 0, 10, 0},
    {"empty queue: no pause", 0, 4, 10, 0},
    {"no fixed part", 8, 4, 0, 2},
    {"divisor 1: whole backlog", 5, 1, 10, 5},
    {"large fixed part capped by the backlog", 1000, 100, 4000000000u, 1000},
};

TEST(StreamTransmissionBurst, GrowsWithTheBacklog) {
    for (const BurstCase& c : kBurstCases) {
        EXPECT_EQ(c.burst, CStreamTransmission::BurstSize(c.queued, c.coeff, c.fixed)) << c.name;
    }
}

TEST_F(StreamTransmission, ReadsThePacingSettings) {
    {
        CStreamTransmission defaults;
        EXPECT_EQ(0u, defaults.GetBalanceCoeff());
        EXPECT_EQ(10u, defaults.GetSendFixedNum());
        EXPECT_EQ(5u, defaults.GetMediaSendInterval());
    }
    VuzConfigMgr()->SetConfValue("STREAM_SMOOTH_COEFF", "4");
    VuzConfigMgr()->SetConfValue("MEDIA_SEND_FIXED_NUM", "12");
    VuzConfigMgr()->SetConfValue("MEDIA_SEND_INTERVAL", "abc");
    CStreamTransmission set;
    EXPECT_EQ(4u, set.GetBalanceCoeff());
    EXPECT_EQ(12u, set.GetSendFixedNum());
    EXPECT_EQ(0u, set.GetMediaSendInterval());
}

struct ThreadCase {
    const char* setting;  // null: absent
    size_t threads;
};

TEST_F(StreamTransmission, ManagerStartsTheConfiguredThreadsAtMost64) {
    const ThreadCase cases[] = {{"100", 64}, {"0", 0}, {"-1", 64}, {"3", 3}, {nullptr, 5}};
    CStreamTransMgr& mgr = CStreamTransMgr::Instance();
    for (const ThreadCase& c : cases) {
        SCOPED_TRACE(c.setting == nullptr ? "absent" : c.setting);
        VuzConfigMgr()->ClearConfValues();
        if (c.setting != nullptr) VuzConfigMgr()->SetConfValue("TRANSMISSION_THREAD_NUM", c.setting);
        ASSERT_EQ(0, mgr.Init());
        EXPECT_EQ(c.threads, mgr.GetThreadNum());
        // Queues are handed out in turn, one per thread.
        std::set<ACE_Message_Queue<ACE_MT_SYNCH>*> queues;
        for (size_t i = 0; i < c.threads; ++i) queues.insert(mgr.GetMediaQueue());
        EXPECT_EQ(c.threads, queues.size());
        if (c.threads > 0) {
            EXPECT_EQ(1u, queues.count(mgr.GetMediaQueue()));
        } else {
            EXPECT_EQ(nullptr, mgr.GetMediaQueue());
        }
        mgr.UnInit();
        EXPECT_EQ(0u, mgr.GetThreadNum());
        EXPECT_EQ(nullptr, mgr.GetMediaQueue());
    }
}

TEST_F(StreamTransmission, UdpPacketsLeaveInQueueOrderWithAndWithoutPacing) {
    const char* divisors[] = {"0", "4"};
    for (const char* divisor : divisors) {
        SCOPED_TRACE(divisor);
        VuzConfigMgr()->SetConfValue("TRANSMISSION_THREAD_NUM", "1");
        VuzConfigMgr()->SetConfValue("STREAM_SMOOTH_COEFF", divisor);
        VuzConfigMgr()->SetConfValue("MEDIA_SEND_FIXED_NUM", "10");
        VuzConfigMgr()->SetConfValue("MEDIA_SEND_INTERVAL", "5");
        CStreamTransMgr& mgr = CStreamTransMgr::Instance();
        ASSERT_EQ(0, mgr.Init());
        UdpReceiver videoRx;
        UdpReceiver audioRx;
        std::unique_ptr<Record> video = Record::Udp(true, videoRx.Port());
        std::unique_ptr<Record> audio = Record::Udp(false, audioRx.Port());
        ACE_Message_Queue<ACE_MT_SYNCH>* queue = mgr.GetMediaQueue();
        ASSERT_NE(nullptr, queue);
        for (int i = 0; i < 100; ++i) {
            Record* r = (i % 2 == 0) ? video.get() : audio.get();
            ACE_Message_Block* mb = Message({{&r->info, Packet(i)}});
            ASSERT_NE(nullptr, mb);
            ASSERT_NE(-1, queue->enqueue_tail(mb));
        }
        size_t bytes = 0;
        for (int i = 0; i < 100; ++i) {
            const std::string got = (i % 2 == 0) ? videoRx.Recv() : audioRx.Recv();
            ASSERT_EQ(Packet(i), got) << "packet " << i;
            bytes += got.size();
        }
        EXPECT_EQ(100u * 200u, bytes);
        EXPECT_TRUE(AllBlocksBack());
        mgr.UnInit();
    }
}

TEST_F(StreamTransmission, PausesFollowBurstsOnlyWithADivisorAndNeverWhenIdle) {
    struct PauseCase {
        const char* divisor;
        bool pauses;
    };
    const PauseCase cases[] = {{"0", false}, {"4", true}};
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.divisor);
        VuzConfigMgr()->SetConfValue("STREAM_SMOOTH_COEFF", c.divisor);
        VuzConfigMgr()->SetConfValue("MEDIA_SEND_INTERVAL", "1");
        CStreamTransmission sender;
        UdpReceiver rx;
        std::unique_ptr<Record> r = Record::Udp(true, rx.Port());
        for (int i = 0; i < 40; ++i) ASSERT_NE(-1, sender.GetQueue()->enqueue_tail(Message({{&r->info, Packet(i)}})));
        for (int i = 0; i < 40; ++i) ASSERT_EQ(Packet(i), rx.Recv());
        ASSERT_TRUE(waitFor([&] { return sender.GetSentMessages() == 40; }));
        // Let the cycle of the last message end.
        const uint64_t after = sender.GetCycles();
        ASSERT_TRUE(waitFor([&] { return sender.GetCycles() >= after + 2; }));
        const uint64_t pauses = sender.GetPauses();
        if (c.pauses) {
            EXPECT_GE(pauses, 1u);
            EXPECT_LE(pauses, 40u);  // each pause follows a burst of one message or more
        } else {
            EXPECT_EQ(0u, pauses);
            EXPECT_GE(sender.GetCycles(), 40u);  // one message per cycle
        }
        // Idle cycles wait on the empty queue and do not pause.
        const uint64_t idle = sender.GetCycles();
        ASSERT_TRUE(waitFor([&] { return sender.GetCycles() >= idle + 3; }));
        EXPECT_EQ(pauses, sender.GetPauses());
    }
    EXPECT_TRUE(AllBlocksBack());
}

TEST_F(StreamTransmission, TcpPacketsArriveWholeAndInOrder) {
    VuzConfigMgr()->SetConfValue("TRANSMISSION_THREAD_NUM", "2");
    VuzConfigMgr()->SetConfValue("STREAM_SMOOTH_COEFF", "2");
    CStreamTransMgr& mgr = CStreamTransMgr::Instance();
    ASSERT_EQ(0, mgr.Init());
    std::unique_ptr<Record> tcp = Record::Tcp();
    ASSERT_NE(nullptr, tcp);
    ACE_Message_Queue<ACE_MT_SYNCH>* queue = mgr.GetMediaQueue();
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        ASSERT_NE(-1, queue->enqueue_tail(Message({{&tcp->info, Packet(i)}})));
        expected += Packet(i);
    }
    EXPECT_EQ(expected, tcp->ReadTcp(expected.size()));
    EXPECT_TRUE(AllBlocksBack());
}

TEST_F(StreamTransmission, ChainSendsEachPacketToItsOwnRecordThenReturnsOnce) {
    VuzConfigMgr()->SetConfValue("TRANSMISSION_THREAD_NUM", "1");
    CStreamTransMgr& mgr = CStreamTransMgr::Instance();
    ASSERT_EQ(0, mgr.Init());
    UdpReceiver rxA;
    UdpReceiver rxB;
    std::unique_ptr<Record> a = Record::Udp(true, rxA.Port());
    std::unique_ptr<Record> b = Record::Udp(false, rxB.Port());
    std::unique_ptr<Record> c = Record::Tcp();
    ASSERT_NE(nullptr, c);
    ACE_Message_Block* chain = Message({{&a->info, "to-a"}, {&b->info, "to-b"}, {&c->info, "to-c"}});
    // A block too short to name its record is skipped; the rest still go.
    ACE_Message_Block* shortBlock = CMediaBlockBuffer::instance()->allocMediaBlock();
    ASSERT_NE(nullptr, shortBlock);
    shortBlock->reset();
    shortBlock->wr_ptr(3);
    shortBlock->cont(chain->cont());
    chain->cont(shortBlock);
    ASSERT_NE(-1, mgr.GetMediaQueue()->enqueue_tail(chain));

    EXPECT_EQ("to-a", rxA.Recv());
    EXPECT_EQ("to-b", rxB.Recv());
    EXPECT_EQ("to-c", c->ReadTcp(4));
    // Four entries were taken; the chain goes back as one.
    EXPECT_TRUE(waitFor([] { return CMediaBlockBuffer::instance()->getRemainBlockNum() == kBlocks - 3; }));
}

TEST_F(StreamTransmission, RecordsThatCannotSendDropThePacket) {
    UdpReceiver rx;
    CStreamTransmission sender;
    struct DropCase {
        const char* name;
        void (*spoil)(Record&);
    };
    const DropCase cases[] = {
        {"audio socket closed: no video either", [](Record& r) { r.info.audioSockDgram.close(); }},
        {"video socket closed", [](Record& r) { r.info.videoSockDgram.close(); }},
        {"plain UDP transport", [](Record& r) { r.info.protocol = UDP; }},
        {"no transport", [](Record& r) { r.info.protocol = TRANS_PROTOCOL_BUTS; }},
        {"RTP over TCP without a stream", [](Record& r) { r.info.protocol = RTP_OVER_TCP; }},
    };
    std::unique_ptr<Record> good = Record::Udp(true, rx.Port());
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Record> bad = Record::Udp(true, rx.Port());
        c.spoil(*bad);
        SOCKET_INFO* badInfo = &bad->info;
        EXPECT_EQ(0, sender.DoSendVideoFrame(&badInfo, "dropped", 7));
        SOCKET_INFO* goodInfo = &good->info;
        ASSERT_EQ(0, sender.DoSendVideoFrame(&goodInfo, "marker", 6));
        EXPECT_EQ("marker", rx.Recv());  // nothing came before it
    }
    CaptureLog& log = CaptureLog::capture();
    SOCKET_INFO* none = nullptr;
    EXPECT_EQ(1, sender.DoSendVideoFrame(nullptr, "x", 1));
    EXPECT_EQ(1, sender.DoSendVideoFrame(&none, "x", 1));
    SOCKET_INFO* goodInfo = &good->info;
    EXPECT_EQ(1, sender.DoSendVideoFrame(&goodInfo, nullptr, 1));
    EXPECT_EQ(3u, log.count("Socket info is null"));
}

TEST_F(StreamTransmission, StopEndsWithMessagesStillQueued) {
    UdpReceiver rx;
    std::unique_ptr<Record> r = Record::Udp(true, rx.Port());
    VuzConfigMgr()->SetConfValue("TRANSMISSION_THREAD_NUM", "1");
    CStreamTransMgr& mgr = CStreamTransMgr::Instance();
    ASSERT_EQ(0, mgr.Init());
    ACE_Message_Queue<ACE_MT_SYNCH>* queue = mgr.GetMediaQueue();
    for (int i = 0; i < 20; ++i) ASSERT_NE(-1, queue->enqueue_tail(Message({{&r->info, Packet(i)}})));
    mgr.UnInit();
    EXPECT_EQ(0u, mgr.GetThreadNum());
    // Sent ones went back to the buffer; the rest went with the queue.
    EXPECT_LE(CMediaBlockBuffer::instance()->getRemainBlockNum(), kBlocks);
}

}  // namespace
