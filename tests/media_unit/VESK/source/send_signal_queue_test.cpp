// The signalling send queue: priority order, delivery only to connections
// registered before the message was queued, the handler table.
#include "GeSubSystem.h"
#include "SendSignalQueue.h"
#include "ZorvHeader.h"

#include <ace/Message_Block.h>
#include <ace/OS_NS_sys_time.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Records what the send loop hands over instead of writing a socket.
class RecordingHandler : public CSvc_Handler_Base {
public:
    int send_msg(ACE_Message_Block* mb, ACE_Time_Value&) override {
        types.push_back(GetCommonHdr(mb->base())->MsgType);
        mb->release();
        return 0;
    }
    std::vector<uint16_t> types;
};

ACE_Message_Block* Block(int index, uint16_t type, const timeval& at) {
    ACE_Message_Block* mb = new ACE_Message_Block(136);
    _ZORV_LOCAL_PREFIX prefix{index, at.tv_sec, at.tv_usec};
    std::memcpy(mb->wr_ptr(), &prefix, 20);
    mb->wr_ptr(20);
    _ZORV_HEADER h;
    std::memset(&h, 0, sizeof(h));
    FillZorvHeader(h, type, 1, 0, "T", 116, 0);
    std::memcpy(mb->wr_ptr(), &h, 116);
    mb->wr_ptr(116);
    return mb;
}

TEST(SendSignalQueue, HeartbeatsOvertakeAndOnlyRegisteredConnectionsGetMessages) {
    CGE_Sub_System registry;
    CGE_Sub_System::set_instance(&registry);
    CSend_Signal_Queue* q = CSend_Signal_Queue::instance();
    q->init();
    RecordingHandler handler;
    const int index = q->add_handler(&handler);
    ASSERT_GE(index, 0);
    EXPECT_EQ(index + 1, q->getHandlerSize());
    timeval birth;
    gettimeofday(&birth, nullptr);
    registry.set_socket_birth(index, birth);
    timeval before = birth;
    timeval after = birth;
    after.tv_usec += 1;
    before.tv_sec -= 1;

    for (int i = 0; i < 3; ++i) q->send_msg(index, Block(index, 0x0500, after));
    q->send_prior_msg(index, Block(index, 0x0002, after));
    q->send_msg(index, Block(index, 0x0501, birth));          // queued when the peer registered: dropped
    q->send_msg(index, Block(index, 0x0502, before));         // queued before: dropped
    q->send_msg(index + 1, Block(index + 1, 0x0503, after));  // index beyond the table: dropped
    q->send_msg(index, Block(index, 0x0504, after));
    while (q->queued_count() > 0) {
        ACE_Message_Block* mb = nullptr;
        ACE_Time_Value now = ACE_OS::gettimeofday();
        ASSERT_EQ(0, q->take(mb, &now));
        q->deliver(mb);
    }
    EXPECT_EQ((std::vector<uint16_t>{0x0002, 0x0500, 0x0500, 0x0500, 0x0504}), handler.types);
    EXPECT_EQ(-1, q->send_msg(index, nullptr));
    q->stop();
    EXPECT_EQ(-1, q->send_msg(index, Block(index, 0x0500, after)));  // closed: refused and freed
    q->init();
    const ACE_INET_Addr none = q->peer_addr(static_cast<unsigned>(q->getHandlerSize()));
    EXPECT_EQ(0u, none.get_ip_address());
    CGE_Sub_System::set_instance(nullptr);
}

}  // namespace
