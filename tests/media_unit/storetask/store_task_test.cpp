// The task's dispatch of received blocks and the reporters of message threads.
#include "GeSubSystem.h"
#include "SendSignalQueue.h"
#include "StoreTask.h"
#include "ZorvDaemonThread.h"
#include "ZorvHeader.h"

#include <ace/Message_Block.h>
#include <ace/OS_NS_sys_time.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

ACE_Message_Block* Received(uint16_t type, int socket) {
    ACE_Message_Block* mb = new ACE_Message_Block(137);
    recv_msg_hdr(mb, socket);
    _ZORV_HEADER h;
    std::memset(&h, 0, sizeof(h));
    FillZorvHeader(h, type, 11, 12, "REQ-TRANS", 116, 0);
    std::memcpy(mb->wr_ptr(), &h, sizeof(h));
    mb->wr_ptr(sizeof(h));
    *mb->wr_ptr() = '\0';
    mb->wr_ptr(1);
    return mb;
}

TEST(StoreTask, RequestsWithoutAHandlerAreAnsweredAndResponsesAreNot) {
    CSend_Signal_Queue* q = CSend_Signal_Queue::instance();
    q->init();
    CStore_Task task;
    ACE_Message_Block* req = Received(0x0500, 6);
    task.handle_message(req, nullptr);
    req->release();
    ACE_Message_Block* rsp = Received(0x9500, 6);  // a response type gets no answer
    task.handle_message(rsp, nullptr);
    rsp->release();
    ASSERT_EQ(1u, q->queued_count());
    ACE_Message_Block* out = nullptr;
    ACE_Time_Value now = ACE_OS::gettimeofday();
    ASSERT_EQ(0, q->take(out, &now));
    const _ZORV_HEADER* h = GetCommonHdr(out->rd_ptr());
    EXPECT_EQ(0x9500, h->MsgType);
    EXPECT_EQ(0xFFFFFFFFu, h->RspCode);  // -1: no handler for the type
    EXPECT_EQ(11u, h->SeqID);
    EXPECT_EQ(12u, h->TraceID);
    EXPECT_EQ(6, byte2int(out->rd_ptr()));
    EXPECT_STREQ("REQ-TRANS", h->TransactionNo);
    out->release();
}

TEST(StoreTask, MessageThreadReportersAreFoundByTheCallingThread) {
    CZORV_Daemon_Thread::instance()->Reset(600, 1);
    CStore_Task task;
    std::thread worker([&] {
        CThread_Stat_Reporter reporter("worker", ZORV_MESSAGE_DAEMON, 0);
        task.insert_zorv_report(&reporter);
        EXPECT_EQ(1u, task.zorv_report_count());
        task.update_zorv_report();
        EXPECT_EQ(1u, reporter.getProcessNum());
        task.delete_zorv_report();
    });
    worker.join();
    EXPECT_EQ(0u, task.zorv_report_count());
    task.update_zorv_report();  // not a message thread: nothing
}

}  // namespace
