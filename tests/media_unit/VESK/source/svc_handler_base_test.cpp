// The signalling connection handler over a socket pair: framing into prefixed
// blocks, refused headers with the reconnect event, expired messages.
#include "kep_test_util.h"
#include "SvcHandlerBase.h"
#include "ZorvHeader.h"

#include <ace/OS_NS_sys_time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Wire(uint16_t type, uint32_t packetLength, const std::string& body, uint16_t version = 0x0100) {
    _ZORV_HEADER h;
    std::memset(&h, 0, sizeof(h));
    FillZorvHeader(h, type, 5, 6, "T", packetLength, 0);
    h.ProtocolVersion = version;
    zorv_header_hton(h);
    return std::string(reinterpret_cast<const char*>(&h), sizeof(h)) + body;
}

class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds));
        m_handler.reset(new CGE_Client_Handler(nullptr, &m_signals, &m_events, this));
        m_handler->peer().set_handle(m_fds[0]);
        m_handler->object_index(4);
    }
    void TearDown() override {
        if (m_handler->peer().get_handle() != ACE_INVALID_HANDLE) m_handler->peer().close();
        ::close(m_fds[1]);
        m_signals.flush();
        m_events.flush();
    }
    void Send(const std::string& bytes) {
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::write(m_fds[1], bytes.data(), bytes.size()));
    }

    int m_fds[2];
    MU_MSG_QUEUE m_signals;
    MU_MSG_QUEUE m_events;
    std::unique_ptr<CGE_Client_Handler> m_handler;
};

TEST_F(HandlerTest, FramesMessagesIntoPrefixedBlocks) {
    Send(Wire(0x0002, 116, ""));
    Send(Wire(0x0500, 120, "abcd", 0x0101));
    ASSERT_EQ(0, m_handler->handle_input(ACE_INVALID_HANDLE));
    ASSERT_EQ(0, m_handler->handle_input(ACE_INVALID_HANDLE));
    ACE_Message_Block* mb = nullptr;
    ASSERT_NE(-1, m_signals.dequeue_head(mb));
    EXPECT_EQ(137u, mb->length());  // prefix, header, zero byte
    EXPECT_EQ(4, byte2int(mb->rd_ptr()));
    EXPECT_EQ(0x0002, GetCommonHdr(mb->rd_ptr())->MsgType);
    mb->release();
    ASSERT_NE(-1, m_signals.dequeue_head(mb));
    EXPECT_EQ(141u, mb->length());
    EXPECT_EQ(0x0101, GetCommonHdr(mb->rd_ptr())->ProtocolVersion);  // the framing lets it through
    EXPECT_EQ(std::string("abcd", 5), std::string(mb->rd_ptr() + 136, 5));
    mb->release();
}

struct Refused {
    const char* label;
    uint32_t length;
    uint16_t version;
};

TEST_F(HandlerTest, RefusesBadHeadersAndPostsAReconnectEventOnClose) {
    const Refused cases[] = {{"length_115", 115, 0x0100},
                             {"version_0102", 116, 0x0102},
                             {"above_limit", MU_ZORV_MAX_PACKET_LENGTH + 1, 0x0100}};
    for (const Refused& c : cases) {
        Send(Wire(0x0500, c.length, "", c.version));
        EXPECT_EQ(-1, m_handler->handle_input(ACE_INVALID_HANDLE)) << c.label;
    }
    EXPECT_EQ(0u, m_signals.message_count());
    const time_t before = std::time(nullptr);
    ASSERT_EQ(0, m_handler->handle_close(m_fds[0], ACE_Event_Handler::READ_MASK));
    ACE_Message_Block* event = nullptr;
    ASSERT_NE(-1, m_events.dequeue_head(event));
    const RECONNECT_EVENT_MSG* e = reinterpret_cast<const RECONNECT_EVENT_MSG*>(event->rd_ptr());
    EXPECT_EQ(MONITOR_EVENT_RECONNECT, kep::test::Val(e->Hdr.Event));
    EXPECT_EQ(this, kep::test::Val(e->Object));
    EXPECT_GE(kep::test::Val(e->DisconnectTime), static_cast<int64_t>(before));
    event->release();
    EXPECT_EQ(ACE_INVALID_HANDLE, m_handler->peer().get_handle());
    EXPECT_EQ(0, m_handler->handle_close(ACE_INVALID_HANDLE, 0));  // nothing more
    EXPECT_EQ(0u, m_events.message_count());
}

TEST_F(HandlerTest, WritesCurrentMessagesAndDiscardsExpiredOnes) {
    auto block = [](uint16_t type) {
        ACE_Message_Block* mb = new ACE_Message_Block(136);
        recv_msg_hdr(mb, 4);
        _ZORV_HEADER h;
        std::memset(&h, 0, sizeof(h));
        FillZorvHeader(h, type, 1, 0, "T", 116, 0);
        std::memcpy(mb->wr_ptr(), &h, sizeof(h));
        mb->wr_ptr(sizeof(h));
        mb->rd_ptr(20);
        return mb;
    };
    ACE_Time_Value old = m_handler->connect_time() - ACE_Time_Value(0, 1);
    m_handler->send_msg(block(0x0500), old);  // queued before the connection: discarded
    ACE_Time_Value now = ACE_OS::gettimeofday();
    m_handler->send_msg(block(0x0501), now);
    char buf[200];
    const ssize_t n = ::read(m_fds[1], buf, sizeof(buf));
    ASSERT_EQ(116, n);
    _ZORV_HEADER h;
    std::memcpy(&h, buf, sizeof(h));
    zorv_header_ntoh(h);
    EXPECT_EQ(0x0501, h.MsgType);
}

}  // namespace
