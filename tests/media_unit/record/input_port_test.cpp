// Input ports and the inbound TCP acceptor without a port manager: the
// handler chosen by transport, stops that change nothing, the allocation
// time-out, one acceptor per transfer.
#include "Input_Port.h"
#include "Input_TCP_Acceptor.h"
#include "Live_Media_Queue.h"
#include "RecvMediaBuf.h"
#include "Stream_Transfer.h"
#include "port_test_util.h"

#include <ace/Dev_Poll_Reactor.h>
#include <ace/Reactor.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <string>

namespace {

class InputPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        mutest::LoadMuConf(m_dir, "");
        ASSERT_EQ(0, m_queue.init(64));
    }
    kep::test::ScopedSystemRoot m_root;
    kep::test::TempDir m_dir{"mu-in"};
    ACE_Reactor m_reactor{new ACE_Dev_Poll_Reactor(), true};
    CLive_Media_Queue m_queue;
};

TEST_F(InputPortTest, HandlerByTransportAndIdleStops) {
    CInput_Port port;
    EXPECT_EQ(-1, port.init(20000, nullptr, &m_queue, TRANS_PROTOCAL_RTP_UDP));
    EXPECT_EQ(-1, port.init(20000, &m_reactor, &m_queue, TRANS_PROTOCAL_MAX));
    ASSERT_EQ(0, port.init(static_cast<unsigned short>(kep::test::freeTcpPort()), &m_reactor, &m_queue,
                           TRANS_PROTOCAL_RTP_UDP));
    // A UDP port has no TCP handler.
    EXPECT_EQ(-1, port.begin_recv_data(-1, TRANS_PROTOCAL_RTP_TCP, VIDEO_RTP_HANDLE, SIGNAL_OVER_ZORV, false));
    EXPECT_FALSE(port.receiving());
    EXPECT_EQ(0, port.end_recv_data());
    EXPECT_EQ(0, port.send_audio_stream("x", 1));  // not receiving: nothing sent
    EXPECT_EQ(-1, port.send_audio_stream(nullptr, 1));
    EXPECT_EQ(-1, port.set_stream_transfer(nullptr, NET_HANDLE_RTP));
    EXPECT_EQ(0, port.begin_recv_data(-1, TRANS_PROTOCAL_RTP_UDP, VIDEO_RTP_HANDLE, SIGNAL_OVER_ZORV, false));
    EXPECT_TRUE(port.receiving());
    EXPECT_NE(0, port.get_last_recv_time());
    EXPECT_EQ(0, port.end_recv_data());
    EXPECT_FALSE(port.receiving());
}

TEST_F(InputPortTest, AllocationTimesOutAfterSixtySecondsUnlessTaken) {
    CInput_Port port;
    const time_t now = std::time(nullptr);
    port.set_alloc_time(now - 55);
    EXPECT_FALSE(port.judge_timeout());
    port.set_alloc_time(now - 70);
    EXPECT_TRUE(port.judge_timeout());
    port.set_alloc_state(true);
    EXPECT_FALSE(port.judge_timeout());
}

TEST_F(InputPortTest, AcceptorServesOneTransferAtATime) {
    CInput_TCP_Acceptor acceptor;
    const unsigned short tcp = static_cast<unsigned short>(kep::test::freeTcpPort());
    ASSERT_EQ(0, acceptor.init(tcp, &m_reactor, &m_queue));
    EXPECT_EQ(0, acceptor.get_last_recv_time());  // never started: a warning and 0
    CStream_Transfer a, b;
    EXPECT_EQ(-1, acceptor.startAcceptor(nullptr, SIGNAL_OVER_ZORV));
    ASSERT_EQ(0, acceptor.startAcceptor(&a, SIGNAL_OVER_ZORV));
    EXPECT_EQ(NETWORK_HANDLE_STATUS_OPEN, acceptor.getStatus());
    EXPECT_EQ(-1, acceptor.startAcceptor(&b, SIGNAL_OVER_ZORV));
    EXPECT_EQ(0, acceptor.stopAcceptor());
    EXPECT_EQ(NETWORK_HANDLE_STATUS_INIT, acceptor.getStatus());
    ASSERT_EQ(0, acceptor.startAcceptor(&b, SIGNAL_OVER_ZORV));
    acceptor.stopAcceptor();
    // RTSP-signalled reception starts at once, bound to the transfer's video slot.
    ASSERT_EQ(0, acceptor.startAcceptor(&a, SIGNAL_OVER_RTSP_TCP));
    EXPECT_EQ(NETWORK_HANDLE_STATUS_START, acceptor.getStatus());
    EXPECT_EQ(acceptor.input_port(), a.input(VIDEO_RTP_HANDLE));
    acceptor.stopAcceptor();
}

TEST_F(InputPortTest, ActiveConnectionToTheCameraCarriesItsStream) {
    ASSERT_TRUE(g_RecvMediaBuffer.Init());
    // The camera listens; the acceptor connects out from its own port.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in camera{};
    camera.sin_family = AF_INET;
    camera.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&camera), sizeof(camera)));
    ASSERT_EQ(0, ::listen(listener, 1));
    socklen_t len = sizeof(camera);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&camera), &len);

    CInput_TCP_Acceptor acceptor;
    ASSERT_EQ(0, acceptor.init(static_cast<unsigned short>(kep::test::freeTcpPort()), &m_reactor, &m_queue));
    CStream_Transfer transfer;
    transfer.set_service_type(KEP_SERVICE_TYPE_DOWNLOAD);
    _ADDR_INFO peer{camera.sin_addr.s_addr, htonl(ntohs(camera.sin_port))};
    ASSERT_EQ(0, acceptor.startActiveConnect(peer, &transfer));
    EXPECT_EQ(NETWORK_HANDLE_STATUS_START, acceptor.getStatus());
    EXPECT_EQ(-1, acceptor.startActiveConnect(peer, &transfer));  // already started
    const int link = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(link, 0);
    // One interleaved RTP packet with the marker: queued at once.
    const unsigned char frame[] = {'$', 0, 0, 14, 0x80, 0xE0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 2, 'x', 'y'};
    ASSERT_EQ(static_cast<ssize_t>(sizeof(frame)), ::send(link, frame, sizeof(frame), 0));
    ACE_Message_Block* mb = nullptr;
    for (int i = 0; i < 100 && m_queue.dequeue_head(mb) != 0; ++i) {
        ACE_Time_Value wait(0, 20000);
        m_reactor.handle_events(wait);
    }
    ASSERT_NE(nullptr, mb);
    EXPECT_EQ(&transfer, RecvHeader(mb)->PortPtr);
    EXPECT_EQ(14u, mb->length());
    g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
    EXPECT_NE(0, acceptor.get_last_recv_time());
    acceptor.stopAcceptor();
    ::close(link);
    ::close(listener);
}

}  // namespace
