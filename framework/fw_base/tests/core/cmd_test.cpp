#include "CmdMemoryPool.h"
#include "core_test_support.h"

#include <set>
#include <thread>
#include <vector>

using namespace coretest;

namespace {

TEST(CmdTest, NewCommandIsEmpty) {
    BP::CCmd cmd;
    EXPECT_FALSE(cmd.Compress());
    EXPECT_EQ(0u, cmd.GetReqID());
    EXPECT_EQ(0u, cmd.GetServiceID());
    EXPECT_EQ(BP::CMD_UNDEF, cmd.GetCmdType());
    EXPECT_EQ(0, cmd.GetTimestamp());
    EXPECT_EQ(0u, cmd.GetRspCode());
    EXPECT_TRUE(cmd.GetTransID().empty());
    EXPECT_TRUE(cmd.GetNetLinkID().empty());
    EXPECT_EQ(nullptr, cmd.GetMsgBlock());
    EXPECT_TRUE(cmd.GetUriParmMap().empty());
    EXPECT_TRUE(cmd.GetHeaderMap().empty());
}

TEST(CmdTest, CloneCopiesFieldsAndMapsButNotCompress) {
    BP::CCmd cmd;
    cmd.Compress(true);
    cmd.SetReqID(0x1234);
    cmd.SetServiceID(7);
    cmd.SetThreadID(42);
    cmd.SetCmdType(BP::CMD_SEND);
    cmd.SetNetElemType(10105);
    cmd.SetNetLinkID("SCU#1");
    cmd.SetTransID("T1");
    cmd.SetTimestamp(1700000000);
    cmd.SetNetLinkVersion(1);
    cmd.SetTraceID(0x01000005);
    cmd.SetRspCode(200);
    cmd.SetMethod("GET");
    cmd.SetUrl("/a");
    cmd.SetUriParmValue("p", "1");
    cmd.SetHeaderValue("h", "2");

    BP::CCmd* clone = cmd.NewClone();
    ASSERT_NE(nullptr, clone);
    EXPECT_FALSE(clone->Compress());
    EXPECT_EQ(0x1234u, clone->GetReqID());
    EXPECT_EQ(7u, clone->GetServiceID());
    EXPECT_EQ(42ul, static_cast<unsigned long>(clone->GetThreadID()));
    EXPECT_EQ(BP::CMD_SEND, clone->GetCmdType());
    EXPECT_EQ(10105, clone->GetNetElemType());
    EXPECT_EQ("SCU#1", clone->GetNetLinkID());
    EXPECT_EQ("T1", clone->GetTransID());
    EXPECT_EQ(1700000000, clone->GetTimestamp());
    EXPECT_EQ(1u, clone->GetNetLinkVersion());
    EXPECT_EQ(0x01000005u, clone->GetTraceID());
    EXPECT_EQ(200u, clone->GetRspCode());
    EXPECT_EQ("GET", clone->GetMethod());
    EXPECT_EQ("/a", clone->GetUrl());
    EXPECT_EQ("1", clone->GetUriParmValue("p"));
    EXPECT_EQ("2", clone->GetHeaderValue("h"));
    EXPECT_EQ("", clone->GetHeaderValue("missing"));
    EXPECT_EQ(nullptr, clone->GetMsgBlock());
    delete clone;
}

// Commands are made by one thread and deleted by another; their memory comes
// back to the maker through the shared depot.
TEST(CmdTest, MemoryFreedByTheHandlingThreadIsReusedByTheMaker) {
    // Under the address sanitizer every block goes back to the heap: only the
    // counting is checked there.
    const bool pooled = BP::CCmdMemoryPool::Enabled();
    const int base = LiveObjects();
    const size_t n = 4 * BP::CCmdMemoryPool::BATCH;
    std::vector<BP::CCmd*> made;
    for (size_t i = 0; i < n; ++i) {
        made.push_back(MakeCmd(0x0101, 1, "T" + std::to_string(i)));
    }
    std::set<void*> first(made.begin(), made.end());
    std::thread handler([&made] {
        for (BP::CCmd* cmd : made) {
            delete cmd;
        }
    });
    handler.join();  // its cache went to the depot when it ended
    EXPECT_EQ(base, LiveObjects());
    if (pooled) {
        EXPECT_GE(BP::CCmdMemoryPool::DepotBlocks(), static_cast<unsigned>(n) - 2 * BP::CCmdMemoryPool::BATCH);
    } else {
        EXPECT_EQ(0u, BP::CCmdMemoryPool::DepotBlocks());
    }

    size_t reused = 0;
    std::vector<BP::CCmd*> again;
    for (size_t i = 0; i < n; ++i) {
        again.push_back(new BP::CCmd());
        reused += first.count(again.back()) != 0 ? 1 : 0;
        EXPECT_TRUE(again.back()->GetTransID().empty());
        EXPECT_EQ(nullptr, again.back()->GetMsgBlock());
    }
    if (pooled) {
        EXPECT_GE(reused, static_cast<size_t>(BP::CCmdMemoryPool::BATCH));
    }
    for (BP::CCmd* cmd : again) {
        delete cmd;
    }
    EXPECT_EQ(base, LiveObjects());
}

TEST(CmdTest, CloneDataStartsAtSourceBase) {
    BP::CCmd cmd;
    cmd.CopyMsgBlockData("HEADERbody", 10);
    cmd.GetMsgBlock()->rd_ptr(6);  // reader moved past the header
    BP::CCmd* clone = cmd.NewClone();
    ASSERT_NE(nullptr, clone);
    ASSERT_NE(nullptr, clone->GetMsgBlock());
    EXPECT_NE(cmd.GetMsgBlock(), clone->GetMsgBlock());
    EXPECT_EQ(std::string("HEADERbody"), std::string(clone->GetMsgBlock()->rd_ptr(), clone->GetMsgBlock()->length()));
    // The source is untouched.
    EXPECT_EQ(std::string("body"), std::string(cmd.GetMsgBlock()->rd_ptr(), cmd.GetMsgBlock()->length()));
    delete clone;
}

TEST(CmdTest, CopyMsgBlockDataWithNullKeepsBlock) {
    BP::CCmd cmd;
    cmd.CopyMsgBlockData("abc", 3);
    ACE_Message_Block* before = cmd.GetMsgBlock();
    cmd.CopyMsgBlockData(nullptr, 5);
    EXPECT_EQ(before, cmd.GetMsgBlock());
    EXPECT_EQ(std::string("abc"), std::string(cmd.GetMsgBlock()->rd_ptr(), cmd.GetMsgBlock()->length()));
    cmd.CopyMsgBlockData("defg", 4);
    EXPECT_EQ(std::string("defg"), std::string(cmd.GetMsgBlock()->rd_ptr(), cmd.GetMsgBlock()->length()));
}

TEST(CmdTest, LiveObjectCounterFollowsCommandsAndBlocks) {
    const int base = LiveObjects();
    BP::CCmd* cmd = new BP::CCmd();
    cmd->CopyMsgBlockData("abc", 3);
    EXPECT_EQ(base + 2, LiveObjects());
    BP::CCmd* clone = cmd->NewClone();
    EXPECT_EQ(base + 4, LiveObjects());
    delete clone;
    EXPECT_EQ(base + 2, LiveObjects());
    delete cmd;  // block and command
    EXPECT_EQ(base, LiveObjects());
}

TEST(CmdTest, SharedBlockLosesOnlyOneReference) {
    BP::CCmd* cmd = new BP::CCmd();
    cmd->CopyMsgBlockData("shared", 6);
    ACE_Message_Block* other = cmd->GetMsgBlock()->duplicate();
    delete cmd;
    // The other holder still reads its data.
    EXPECT_EQ(std::string("shared"), std::string(other->rd_ptr(), other->length()));
    EXPECT_EQ(1, other->reference_count());
    other->release();
}

TEST(CmdTest, PopMsgBlockHandsOverTheBlock) {
    BP::CCmd cmd;
    cmd.CopyMsgBlockData("abc", 3);
    ACE_Message_Block* block = cmd.PopMsgBlock();
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(nullptr, cmd.GetMsgBlock());
    BP::DeleteMsgBlock(block);
    EXPECT_EQ(nullptr, block);
}

TEST(CmdTest, CopyConstructionIsDeep) {
    BP::CCmd cmd;
    cmd.SetReqID(9);
    cmd.CopyMsgBlockData("abc", 3);
    BP::CCmd copy(cmd);
    EXPECT_EQ(9u, copy.GetReqID());
    ASSERT_NE(nullptr, copy.GetMsgBlock());
    EXPECT_NE(cmd.GetMsgBlock(), copy.GetMsgBlock());
    BP::CCmd assigned;
    assigned = cmd;
    EXPECT_NE(cmd.GetMsgBlock(), assigned.GetMsgBlock());
    EXPECT_EQ(std::string("abc"), std::string(assigned.GetMsgBlock()->rd_ptr(), 3));
}

}  // namespace
