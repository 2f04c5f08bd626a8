// The stream task's states and references, and the stream-task registry.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "KepErrorCode.h"
#include "StreamParam.h"
#include "VuzLensDevice.h"
#include "VuzStreamTask.h"
#include "VuzStreamTaskMgr.h"

namespace {

struct Transition {
    const char* name;
    _STREAM_TASK_STATE from;
    _STREAM_TASK_STATE requested;
    _STREAM_TASK_STATE after;
};

// Walks a task to `state` along the allowed path.
void MoveTo(CVuzStreamTask& task, _STREAM_TASK_STATE state) {
    const _STREAM_TASK_STATE path[] = {STREAM_TASK_DEAL_REQ,       STREAM_TASK_WAIT_ACK,       STREAM_TASK_DEAL_ACK,
                                       STREAM_TASK_WAIT_KEY_FRAME, STREAM_TASK_DEAL_KEY_FRAME, STREAM_TASK_WAIT_BYE};
    if (state == STREAM_TASK_MAX) return;
    if (state == STREAM_TASK_DEAL_BYE) {
        task.SwitchState(STREAM_TASK_DEAL_BYE);
        return;
    }
    for (_STREAM_TASK_STATE step : path) {
        task.SwitchState(step);
        if (step == state) return;
    }
}

TEST(StreamTaskTest, TransitionsFollowTheConversationWithTheMediaUnit) {
    const Transition kCases[] = {
        {"new task is filed", STREAM_TASK_MAX, STREAM_TASK_DEAL_REQ, STREAM_TASK_DEAL_REQ},
        {"answer sent", STREAM_TASK_DEAL_REQ, STREAM_TASK_WAIT_ACK, STREAM_TASK_WAIT_ACK},
        {"ack before the answer", STREAM_TASK_DEAL_REQ, STREAM_TASK_DEAL_ACK, STREAM_TASK_DEAL_REQ},
        {"ack arrives", STREAM_TASK_WAIT_ACK, STREAM_TASK_DEAL_ACK, STREAM_TASK_DEAL_ACK},
        {"stream started", STREAM_TASK_DEAL_ACK, STREAM_TASK_WAIT_KEY_FRAME, STREAM_TASK_WAIT_KEY_FRAME},
        {"key frame while waiting", STREAM_TASK_WAIT_KEY_FRAME, STREAM_TASK_DEAL_KEY_FRAME, STREAM_TASK_DEAL_KEY_FRAME},
        {"second key frame", STREAM_TASK_WAIT_BYE, STREAM_TASK_DEAL_KEY_FRAME, STREAM_TASK_DEAL_KEY_FRAME},
        {"key frame before the ack", STREAM_TASK_WAIT_ACK, STREAM_TASK_DEAL_KEY_FRAME, STREAM_TASK_WAIT_ACK},
        {"key frame done", STREAM_TASK_DEAL_KEY_FRAME, STREAM_TASK_WAIT_BYE, STREAM_TASK_WAIT_BYE},
        {"stop from any state", STREAM_TASK_DEAL_REQ, STREAM_TASK_DEAL_BYE, STREAM_TASK_DEAL_BYE},
        {"second stop", STREAM_TASK_DEAL_BYE, STREAM_TASK_DEAL_BYE, STREAM_TASK_MAX},
        {"no way back to new", STREAM_TASK_WAIT_ACK, STREAM_TASK_MAX, STREAM_TASK_WAIT_ACK},
        {"refiling refused", STREAM_TASK_WAIT_ACK, STREAM_TASK_DEAL_REQ, STREAM_TASK_WAIT_ACK},
    };
    for (const Transition& c : kCases) {
        CVuzStreamTask task;
        MoveTo(task, c.from);
        ASSERT_EQ(c.from, task.GetCurrentState()) << c.name;
        EXPECT_EQ(c.after, task.SwitchState(c.requested)) << c.name;
    }
}

TEST(StreamTaskTest, LastReferenceDeletesTheParametersAndTellsTheHolder) {
    CVuzStreamTask* task = new CVuzStreamTask();
    std::unique_ptr<CStreamParam> stray(new CStreamParam("x"));
    EXPECT_EQ(KEP_PARA_INVALID, task->Init("", stray.get()));
    CStreamParam* param = new CStreamParam("SVC");
    ASSERT_EQ(0, task->Init("SVC", param));
    task->IncreaseRef();
    EXPECT_FALSE(task->DecreaseRef());
    EXPECT_EQ(param, task->GetStreamParam());
    EXPECT_TRUE(task->DecreaseRef());
    EXPECT_EQ(nullptr, task->GetStreamParam());
    delete task;
}

TEST(StreamTaskTest, RegistryKeepsTheFirstChannelAndDeletionUnbindsTheId) {
    CStreamTaskMgr& registry = CStreamTaskMgr::Instance();
    BP::CLensDevice first("34020000001310000001", nullptr);
    BP::CLensDevice second("34020000001310000002", nullptr);
    CVuzStreamTask a;
    CVuzStreamTask b;
    a.Init("REG-1", new CStreamParam("REG-1"));
    b.Init("REG-1", new CStreamParam("REG-1"));
    EXPECT_EQ(nullptr, registry.FindLensByStreamID("REG-1"));
    EXPECT_EQ(0, registry.AddStreamTask(&a, &first));
    EXPECT_EQ(0, registry.AddStreamTask(&b, &second));
    EXPECT_EQ(&first, registry.FindLensByStreamID("REG-1"));
    EXPECT_EQ(0, registry.DeleteStreamTask(&b));
    EXPECT_EQ(nullptr, registry.FindLensByStreamID("REG-1")) << "deleting either task removes the binding";
    EXPECT_EQ(0, registry.DeleteStreamTask(&a));
    EXPECT_EQ(KEP_NULL_POINTER, registry.AddStreamTask(nullptr, &first));
    EXPECT_EQ(KEP_NULL_POINTER, registry.AddStreamTask(&a, nullptr));
    EXPECT_EQ(KEP_PARA_INVALID, registry.UnBindServiceIdAndLends(""));
    EXPECT_EQ(KEP_PARA_INVALID, registry.BindServiceIdAndLens("X", nullptr));
    a.Fini();
    b.Fini();
}

TEST(StreamTaskTest, ChannelHelpersReadTheirFormats) {
    std::string digits;
    const char kStart[20] = {'2', '0', '2', '3', '-', '0', '5', '-', '0', '1',
                             ' ', '0', '8', ':', '3', '0', ':', '0', '0'};
    BP::CLensDevice::GetTimeFromStreamReq(kStart, sizeof(kStart), digits);
    EXPECT_EQ("20230501083000", digits);
    const char kLong[25] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3',
                            '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4', '5'};
    BP::CLensDevice::GetTimeFromStreamReq(kLong, sizeof(kLong), digits);
    EXPECT_EQ(19u, digits.size());

    const unsigned char kHeader[] = {0x24, 0x02, 0x05, 0xDC};
    uint32_t len = 0;
    uint32_t channel = 0;
    EXPECT_EQ(0, BP::CLensDevice::ParseInterleavedHeader(kHeader, len, channel));
    EXPECT_EQ(2u, channel);
    EXPECT_EQ(1500u, len);
    const unsigned char kBare[] = {0x80, 0x60, 0x00, 0x01};
    EXPECT_EQ(1, BP::CLensDevice::ParseInterleavedHeader(kBare, len, channel));

    struct KeyCase {
        uint32_t stream;
        uint32_t protocol;
        int key;
    } kKeys[] = {{0, 1, 0}, {0, 3, 0}, {1, 2, 12}, {1, 4, 12}, {10, 2, 21}};
    for (const KeyCase& k : kKeys) {
        EXPECT_EQ(k.key, BP::StreamTypeAndProtocolKey(k.stream, k.protocol)) << k.stream << "/" << k.protocol;
    }
    for (int err : {EINTR, EAGAIN, ETIME, ETIMEDOUT}) EXPECT_TRUE(BP::CLensDevice::IsSockErrorOk(err)) << err;
    for (int err : {EPIPE, ECONNRESET, EBADF}) EXPECT_FALSE(BP::CLensDevice::IsSockErrorOk(err)) << err;
}

TEST(StreamTaskTest, AudioDatagramBecomesItsPayload) {
    std::string packet(1500, 'p');
    packet[0] = static_cast<char>(0x80);
    packet[1] = 8;  // PCMA
    ACE_Message_Block* block = nullptr;
    BP::CLensDevice::ParseZORVPacket(packet.data(), static_cast<int>(packet.size()), block);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(1488u, block->length());
    block->release();
    block = nullptr;
    BP::CLensDevice::ParseZORVPacket(packet.data(), 11, block);
    EXPECT_EQ(nullptr, block) << "shorter than an RTP header";
    packet[0] = 0x40;  // version 1
    BP::CLensDevice::ParseZORVPacket(packet.data(), 100, block);
    EXPECT_EQ(nullptr, block);
}

}  // namespace
