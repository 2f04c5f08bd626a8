// The message factory: received messages by type, messages to send, the
// common response queued at the right end of the signalling queue.
#include "MuLinkMessages.h"
#include "MuMsgFactory.h"
#include "SendSignalQueue.h"

#include <ace/Message_Block.h>
#include <ace/OS_NS_sys_time.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<char> Received(uint16_t type, uint32_t packetLength) {
    std::vector<char> buf(20 + packetLength + 1, 0);
    _ZORV_HEADER h;
    std::memset(&h, 0, sizeof(h));
    FillZorvHeader(h, type, 1, 0, "T", packetLength, 0);
    std::memcpy(buf.data() + 20, &h, sizeof(h));
    return buf;
}

TEST(MuMsgFactory, CreatesHandlersByTypeAndRefusesUnknownOrShortMessages) {
    CMuMsgFactory* f = CMuMsgFactory::instance();
    std::vector<char> keepAlive = Received(0x0002, 116);
    CMuZorvMessage* m = nullptr;
    ASSERT_EQ(0, f->createZorvMsg(keepAlive.data(), 136, m));
    ASSERT_NE(nullptr, dynamic_cast<CMuKeepAliveReq*>(m));
    f->destroyZorvMsg(m);
    EXPECT_EQ(nullptr, m);
    f->destroyZorvMsg(m);  // null stays null

    std::vector<char> unknown = Received(0x0001, 116);
    EXPECT_EQ(-1, f->createZorvMsg(unknown.data(), 136, m));
    EXPECT_EQ(nullptr, m);
    EXPECT_EQ(-1, f->createZorvMsg(unknown.data(), 135, m));

    ASSERT_EQ(0, f->createZorvMsg(0x9A16, 123, "T", 0, 0, 0, m));
    EXPECT_EQ(0x9A16, m->getMsgHeader()->MsgType);
    f->destroyZorvMsg(m);
    EXPECT_EQ(1, f->createZorvMsg(0x9A16, 122, "T", 0, 0, 0, m));
    EXPECT_EQ(1, f->createZorvMsg(0x9A15, 200, "T", 0, 0, 0, m));
    EXPECT_EQ(1, f->createZorvMsg(0x9A17, 200, "T", 0, 0, 0, m));
}

TEST(MuMsgFactory, ResponseSequenceIdFlipsTheTopBit) {
    CMuMsgFactory* f = CMuMsgFactory::instance();
    EXPECT_EQ(0x80000005u, f->getRespSeqID(5));
    EXPECT_EQ(5u, f->getRespSeqID(0x80000005u));
}

TEST(MuMsgFactory, CommonResponseIsQueuedHeaderOnlyAtTheRightEnd) {
    CSend_Signal_Queue* q = CSend_Signal_Queue::instance();
    q->init();
    CMuMsgFactory* f = CMuMsgFactory::instance();
    ASSERT_EQ(0, f->muCommonRsp(0x9505, "TRANS", 1, 2, 2, 3));
    ASSERT_EQ(0, f->muCommonRsp(0x9000, "TRANS", 1, 2, 0, 3));
    ASSERT_EQ(2u, q->queued_count());
    // The register response went to the head; both are 116-byte headers for connection 3.
    const uint16_t order[] = {0x9000, 0x9505};
    for (uint16_t type : order) {
        ACE_Message_Block* mb = nullptr;
        ACE_Time_Value now = ACE_OS::gettimeofday();
        ASSERT_EQ(0, q->take(mb, &now));
        EXPECT_EQ(3, byte2int(mb->rd_ptr()));
        const _ZORV_HEADER* h = GetCommonHdr(mb->rd_ptr());
        EXPECT_EQ(type, h->MsgType);
        EXPECT_EQ(116u, h->PacketLength);
        EXPECT_EQ(type == 0x9505 ? 2u : 0u, h->RspCode);
        EXPECT_EQ(136u, mb->length());
        mb->release();
    }
}

}  // namespace
