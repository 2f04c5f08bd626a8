// Media block buffer and data unit.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "VuzConfigMgr.h"
#include "VuzMediaBlockBuffer.h"

namespace {

int ChainLength(ACE_Message_Block* mb) {
    int n = 0;
    for (; mb != nullptr; mb = mb->cont()) ++n;
    return n;
}

TEST(MediaBlockBuffer, InitFillsChains) {
    CMediaBlockBuffer buffer;
    ASSERT_EQ(0, buffer.init(1500, 100, 4));
    EXPECT_EQ(100u, buffer.getMaxBlockNum());
    EXPECT_EQ(100u, buffer.getRemainBlockNum());
    EXPECT_EQ(1500u, buffer.getBlockSize());
    ACE_Message_Block* mb = buffer.allocMediaBlock();
    ASSERT_NE(nullptr, mb);
    EXPECT_EQ(4, ChainLength(mb));
    EXPECT_EQ(1500u, mb->size());
    EXPECT_EQ(99u, buffer.getRemainBlockNum());
    buffer.freeMediaBlock(mb);
    EXPECT_EQ(nullptr, mb);
    EXPECT_EQ(100u, buffer.getRemainBlockNum());
}

TEST(MediaBlockBuffer, ZeroCountFails) {
    CMediaBlockBuffer buffer;
    EXPECT_NE(0, buffer.init(1500, 0, 4));
    EXPECT_EQ(0u, buffer.getBlockSize());
    EXPECT_EQ(0u, buffer.getMaxBlockNum());
}

TEST(MediaBlockBuffer, EmptyTakeTimesOutAndCounts) {
    CMediaBlockBuffer buffer;
    ASSERT_EQ(0, buffer.init(100, 1, 1));
    ACE_Message_Block* first = buffer.allocMediaBlock();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(nullptr, buffer.allocMediaBlock());
    EXPECT_EQ(1u, buffer.getFailureTimes());
    buffer.freeMediaBlock(first);
}

TEST(MediaBlockBuffer, FullGiveBackDestroysTheEntry) {
    CMediaBlockBuffer buffer;
    ASSERT_EQ(0, buffer.init(100, 2, 1));  // full: 200 bytes queued
    ACE_Message_Block* extra = buffer.createMediaBlock(100);
    ASSERT_NE(nullptr, extra);
    buffer.freeMediaBlock(extra);
    EXPECT_EQ(nullptr, extra);
    EXPECT_EQ(2u, buffer.getRemainBlockNum());
    EXPECT_EQ(1u, buffer.getFreeFailureTimes());
}

TEST(MediaBlockBuffer, ClosedBufferRefuses) {
    CMediaBlockBuffer buffer;
    ASSERT_EQ(0, buffer.init(100, 3, 1));
    buffer.close();
    EXPECT_EQ(nullptr, buffer.allocMediaBlock());
    ACE_Message_Block* mb = buffer.createMediaBlock(10);
    buffer.freeMediaBlock(mb);
    EXPECT_EQ(nullptr, mb);
    ACE_Message_Block* none = nullptr;
    buffer.freeMediaBlock(none);
}

TEST(MediaBlockBuffer, ConcurrentTakersAndGivers) {
    CMediaBlockBuffer buffer;
    ASSERT_EQ(0, buffer.init(64, 16, 1));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&buffer] {
            for (int i = 0; i < 500; ++i) {
                ACE_Message_Block* mb = buffer.allocMediaBlock();
                if (mb != nullptr) buffer.freeMediaBlock(mb);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(16u, buffer.getRemainBlockNum());
}

TEST(MediaBlockBuffer, ProcessWideInstance) { EXPECT_EQ(CMediaBlockBuffer::instance(), CMediaBlockBuffer::instance()); }

class DataUnitTest : public ::testing::Test {
protected:
    void TearDown() override { VuzConfigMgr()->ClearConfValues(); }
};

TEST_F(DataUnitTest, AppendsUpToCapacity) {
    VuzConfigMgr()->SetConfValue("MEDIA_BUFF_SIZE", "1500");
    CDataUnit unit;
    ASSERT_EQ(1500u, unit.capacity());
    const std::string data(2000, 'd');
    EXPECT_EQ(1000u, unit.append(data.data(), 1000));
    EXPECT_EQ(500u, unit.append(data.data(), 800));
    EXPECT_EQ(0u, unit.append(data.data(), 10));
    EXPECT_EQ(1500u, unit.length());
    unit.reset();
    EXPECT_EQ(0u, unit.length());
    EXPECT_EQ(0u, unit.append(data.data(), 1501));
    EXPECT_EQ(0u, unit.append(nullptr, 10));
}

TEST_F(DataUnitTest, BadSizesGiveNoBuffer) {
    for (const char* value : {"0", "-5", "70000", "abc"}) {
        VuzConfigMgr()->SetConfValue("MEDIA_BUFF_SIZE", value);
        CDataUnit unit;
        EXPECT_EQ(nullptr, unit.base()) << value;
        EXPECT_EQ(0u, unit.append("abc", 3)) << value;
    }
}

}  // namespace
