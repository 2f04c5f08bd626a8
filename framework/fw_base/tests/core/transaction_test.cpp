#include "core_test_support.h"

#include <cctype>

using namespace coretest;

namespace {

class TransactionTest : public CoreTest {};

BP::CBPTransaction* NewTransaction(unsigned long thread, unsigned service, unsigned timeout, time_t updated) {
    BP::CBPTransaction* transaction = BP::CBPTransaction::NewInstance();
    transaction->SetThreadID(thread);
    transaction->SetServiceID(service);
    transaction->SetTimeout(timeout);
    transaction->SetUpdateTime(updated);
    return transaction;
}

TEST_F(TransactionTest, AddFindRemove) {
    BP::CTransactionMgr& table = BP::CTransactionMgr::instance();
    BP::CBPTransaction* first = NewTransaction(11, 3, 45, 0);
    first->SetNetLinkID("SCU#1");
    first->SetTraceID(0x01000001);
    ASSERT_EQ(0, table.AddTransaction("T1", first));
    BP::CBPTransaction* second = NewTransaction(12, 4, 45, 0);
    EXPECT_EQ(1, table.AddTransaction("T1", second));  // the first stays
    delete second;
    BP::CBPTransaction* unnamed = NewTransaction(13, 5, 45, 0);
    EXPECT_EQ(1, table.AddTransaction("", unnamed));
    delete unnamed;
    EXPECT_EQ(1, table.AddTransaction("T2", nullptr));

    EXPECT_EQ(11ul, table.GetThreadID("T1"));
    EXPECT_EQ(3u, table.GetServiceID("T1"));
    EXPECT_EQ("SCU#1", table.GetLinkID("T1"));
    EXPECT_EQ("", table.GetLinkID("nope"));
    EXPECT_EQ(0ul, table.GetThreadID("nope"));
    EXPECT_FALSE(table.ifSync("T1"));
    EXPECT_NE(0, first->GetUpdateTime());  // a lookup refreshes it

    BP::TrasactionStaticAttr attr;
    table.GetTransActionAttr("T1", attr);
    EXPECT_EQ(11ul, static_cast<unsigned long>(attr.iThreadID));
    EXPECT_EQ(0x01000001u, attr.uiTraceID);
    BP::TrasactionStaticAttr untouched;
    table.GetTransActionAttr("nope", untouched);
    EXPECT_EQ(0ul, static_cast<unsigned long>(untouched.iThreadID));

    table.RemoveTransaction("T1");
    EXPECT_EQ(0u, table.GetTransactionCount());
    EXPECT_EQ(1, table.End(nullptr));
    EXPECT_EQ(0, table.End("absent"));
}

TEST_F(TransactionTest, TableRefusesOnlyOnceMoreThanItsSizeArePresent) {
    BP::CTransactionMgr& table = BP::CTransactionMgr::instance();
    table.SetTranMapMaxSize(3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(0, table.AddTransaction("T" + std::to_string(i), NewTransaction(1, 1, 45, 0)));
    }
    EXPECT_EQ(0, table.AddTransaction("T3", NewTransaction(1, 1, 45, 0)));  // the size present: still added
    BP::CBPTransaction* extra = NewTransaction(1, 1, 45, 0);
    EXPECT_EQ(1, table.AddTransaction("T9", extra));
    delete extra;
    EXPECT_EQ(4u, table.GetTransactionCount());
}

TEST_F(TransactionTest, SweepDropsExpiredOnly) {
    BP::CTransactionMgr& table = BP::CTransactionMgr::instance();
    const time_t now = 1700000000;
    struct Case {
        const char* id;
        unsigned timeout;
        time_t updated;
        bool survives;
    };
    const Case cases[] = {
        {"fresh", 45, now - 44, true},
        {"expired", 45, now - 45, false},
        {"zero", 0, now, false},  // time-out 0: the first sweep removes it
        {"long", 3600, now - 100, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, table.AddTransaction(c.id, NewTransaction(1, 1, c.timeout, c.updated)));
    }
    table.CheckTimeout(now);
    for (const Case& c : cases) {
        EXPECT_EQ(c.survives, table.GetThreadID(c.id) != 0) << c.id;
    }
}

TEST_F(TransactionTest, LookupKeepsTransactionAlive) {
    BP::CTransactionMgr& table = BP::CTransactionMgr::instance();
    BP::CBPTransaction* transaction = NewTransaction(1, 1, 45, 1000);
    ASSERT_EQ(0, table.AddTransaction("T", transaction));
    table.GetServiceID("T");  // refreshes to the current time
    const time_t refreshed = transaction->GetUpdateTime();
    table.CheckTimeout(refreshed + 44);
    EXPECT_EQ(1u, table.GetTransactionCount());
    table.CheckTimeout(transaction->GetUpdateTime() + 45);
    EXPECT_EQ(0u, table.GetTransactionCount());
}

TEST_F(TransactionTest, SyncTransactionHandsOverResponse) {
    BP::CTransactionMgr& table = BP::CTransactionMgr::instance();
    BP::CBPSyncTransaction* sync = BP::CBPSyncTransaction::NewInstance();
    ASSERT_NE(nullptr, sync);
    EXPECT_TRUE(sync->isSync());
    EXPECT_NE(nullptr, sync->getSyncLock());
    sync->SetThreadID(5);
    ASSERT_EQ(0, table.AddTransaction("S", sync));
    EXPECT_TRUE(table.ifSync("S"));

    BP::CCmd* answer = MakeCmd(0x9101, 0, "S");
    EXPECT_EQ(0, table.DeliverSyncResponse("S", answer));
    BP::CCmd* late = MakeCmd(0x9101, 0, "S");
    EXPECT_EQ(1, table.DeliverSyncResponse("S", late));  // one answer per request
    delete late;
    ACE_Time_Value now = ACE_OS::gettimeofday();
    EXPECT_EQ(0, table.getTransactionSyncLock("S")->wait(&now));  // signalled already
    EXPECT_EQ(answer, table.TakeSyncResponseAndRemove("S"));
    EXPECT_EQ(0u, table.GetTransactionCount());
    EXPECT_EQ(nullptr, table.TakeSyncResponseAndRemove("S"));
    EXPECT_EQ(1, table.DeliverSyncResponse("S", answer));
    delete answer;
}

TEST_F(TransactionTest, BeginQueuesOnRegisteredThreadAndReusesTransaction) {
    RecordingService* service = new RecordingService(4);
    BP::CThread* thread = StartThread("worker", {service});
    ASSERT_EQ(0, BP::CCapabilityMgr::instance().RegCapability(0x0500, 4, thread->GetThreadID(), 0));
    BP::CTransactionMgr& table = BP::CTransactionMgr::instance();
    EXPECT_EQ(0, table.Begin("B1", 0x0500, 7, "SCU#1", "data", 4));
    EXPECT_EQ(thread->GetThreadID(), table.GetThreadID("B1"));
    EXPECT_EQ(0, table.Begin("B1", 0x0500, 7, "SCU#1", "more", 4));
    ASSERT_TRUE(service->WaitFor(2));
    std::vector<Seen> seen = service->Snapshot();
    EXPECT_EQ("data", seen[0].body);
    EXPECT_EQ("more", seen[1].body);
    EXPECT_EQ("B1", seen[1].transId);
    EXPECT_EQ(1, table.Begin("B2", 0x0600, 7, "SCU#1", "x", 1));  // nobody serves 0x0600
    EXPECT_EQ(0ul, table.GetThreadID("B2"));
}

TEST(TransIdTest, LayoutPaddingAndCounter) {
    BP::CMKTransID& gen = BP::CMKTransID::Instance();
    struct Case {
        const char* module;
        const char* dev;
        const char* prefix;
    };
    const Case cases[] = {
        {"SCU", "1", "00000SCU0001"},
        {"ABCDEFGHIJKL", "123456", "EFGHIJKL3456"},
        {"", "", "000000000000"},
    };
    for (const Case& c : cases) {
        gen.SetTransParam(c.module, c.dev);
        const std::string id = gen.GenerateTransID();
        ASSERT_EQ(32u, id.size()) << id;
        EXPECT_EQ(c.prefix, id.substr(0, 12)) << id;
        for (size_t i = 12; i < 32; ++i) {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(id[i]))) << id;
        }
    }
}

TEST(TransIdTest, CounterWrapsAfter999998) {
    BP::CMKTransID& gen = BP::CMKTransID::Instance();
    gen.SetTransParam("SCU", "1");
    long previous = std::stol(gen.GenerateTransID().substr(26));
    // Numbers run on by one up to 999998, then start again at 000000.
    for (int i = 0; i < 1000000 && previous != 999998; ++i) {
        const long current = std::stol(gen.GenerateTransID().substr(26));
        ASSERT_EQ(previous + 1, current);
        previous = current;
    }
    ASSERT_EQ(999998, previous);
    EXPECT_EQ("000000", gen.GenerateTransID().substr(26));
    EXPECT_EQ("000001", gen.GenerateTransID().substr(26));
}

}  // namespace
