// Element base and link base: link tables, renaming, reaping, send queue,
// state timers; element commands with and without the dispatcher.
#include "BPOSTime.h"
#include "CommuService.h"
#include "Dispatcher.h"
#include "NetElementMgr.h"
#include "NetTCPClient.h"
#include "NetTCPLink.h"
#include "NetTCPServer.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "TransactionMgr.h"
#include "net_test_support.h"

#include "kep_test_util.h"

#include <gtest/gtest.h>

#include <ace/SOCK_Acceptor.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

using namespace BP;
using namespace nettest;

namespace {

// A link without a socket: writes are recorded, opening and closing are counted.
class FakeLink : public ILink {
public:
    bool Open() override {
        ++opens;
        m_enLinkState = openTo;
        return openTo == LSTATE_OPEN;
    }
    void Close() override {
        ++closes;
        m_enLinkState = LSTATE_COMPLETE;
    }
    int Recv(char*, uint32_t) override { return 0; }
    ACE_HANDLE GetHandle() const override { return handle; }
    std::string GetLocalIP() override { return "127.0.0.1"; }
    int ExcuteSend(const char* buf, uint32_t len) override {
        if (accept < 0) {
            return -1;
        }
        if (accept == 0 || budget == 0) {
            return 0;
        }
        uint32_t n = std::min(len, static_cast<uint32_t>(accept));
        if (budget > 0) {
            n = std::min(n, static_cast<uint32_t>(budget));
            budget -= static_cast<int>(n);
        }
        writes.emplace_back(buf, n);
        return static_cast<int>(n);
    }
    std::vector<std::string> Queue() const {
        std::vector<std::string> out;
        for (stSendBuffer* r : m_sendList) {
            out.emplace_back(r->pBuffer, r->uiLen);
        }
        return out;
    }

    enLinkState openTo = LSTATE_OPEN;
    ACE_HANDLE handle = ACE_INVALID_HANDLE;
    int accept = INT_MAX;
    int budget = -1;  // bytes the socket takes in all (-1: no limit)
    int opens = 0;
    int closes = 0;
    std::vector<std::string> writes;
};

struct ElementFixture : public ::testing::Test {
    ElementFixture() {
        element.SetType(42);
        element.SetElementManger(&mgr);
    }
    FakeLink* Add(const std::string& id, enLinkState state = LSTATE_OPEN) {
        FakeLink* link = new FakeLink();
        link->m_enLinkState = state;
        link->m_strLinkID = id;
        link->m_pElement = &element;
        EXPECT_TRUE(element.AddLink(id, link));
        return link;
    }
    CNetElementMgr mgr;  // only stands as the element's manager
    CTCPClient element;
};

TEST_F(ElementFixture, TablesRefuseDuplicatesAndNeedAManager) {
    FakeLink* first = Add("a");
    FakeLink other;
    EXPECT_FALSE(element.AddLink("a", &other));
    EXPECT_EQ(first, element.GetLink("a"));
    EXPECT_TRUE(element.AddLinkByTransId("t1", new FakeLink()));
    EXPECT_FALSE(element.AddLinkByTransId("t1", &other));

    CTCPClient orphan;
    EXPECT_FALSE(orphan.AddLink("x", &other));
    EXPECT_EQ(nullptr, orphan.RmvLink("x"));
    EXPECT_EQ(-1, orphan.UpdateLink("x", "y"));
}

TEST_F(ElementFixture, UpdateLinkRenamesOnlyIntoAFreeId) {
    FakeLink* a = Add("a");
    FakeLink* b = Add("b");
    const struct {
        const char* from;
        const char* to;
        int result;
    } cases[] = {{"a", "b", -1}, {"zz", "c", -1}, {"a", "c", 0}, {"a", "d", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, element.UpdateLink(c.from, c.to)) << c.from << "->" << c.to;
    }
    EXPECT_EQ(nullptr, element.GetLink("a"));
    EXPECT_EQ(a, element.GetLink("c"));
    EXPECT_EQ(b, element.GetLink("b"));
    EXPECT_EQ(2u, element.GetLinkCount());
}

TEST_F(ElementFixture, LookupsByPeerAndTransactionSearchTheLinkTable) {
    FakeLink* late = Add("b");
    FakeLink* early = Add("a");
    for (FakeLink* l : {late, early}) {
        l->m_peerAddr.set(9000, "10.0.0.1");
    }
    early->m_strTransID = "T1";
    FakeLink* pending = new FakeLink();
    pending->m_strTransID = "T2";
    element.AddLinkByTransId("T2", pending);

    ACE_INET_Addr peer(9000, "10.0.0.1");
    ACE_INET_Addr otherPort(9001, "10.0.0.1");
    EXPECT_EQ(early, element.GetLinkByPeerAddr(&peer));
    EXPECT_EQ(nullptr, element.GetLinkByPeerAddr(&otherPort));
    EXPECT_EQ(early, element.GetLinkByTransID("T1"));
    EXPECT_EQ(nullptr, element.GetLinkByTransID("T2"));
}

TEST_F(ElementFixture, RoutingReapsCompletedLinksAndMovesOpenedPendingOnes) {
    Add("done", LSTATE_COMPLETE);
    FakeLink* waiting = Add("wait", LSTATE_DELAY);
    waiting->m_tStateTime = OSTime::Time();
    FakeLink* timedOut = Add("tout", LSTATE_TIMEOUT);
    FakeLink* pending = new FakeLink();
    pending->m_strLinkID = "newid";
    pending->m_pElement = &element;
    element.AddLinkByTransId("T9", pending);  // opens on its first pass

    CNetHandleSet r, w, x;
    element.RegisterHandle(r, w, x);
    element.Routing();
    EXPECT_EQ(nullptr, element.GetLink("done"));
    EXPECT_EQ(waiting, element.GetLink("wait"));
    EXPECT_EQ(1, timedOut->closes);  // an invalid state closes the link
    EXPECT_EQ(pending, element.GetLink("newid"));
    EXPECT_EQ(0u, element.GetTransLinkCount());
    element.Routing();
    EXPECT_EQ(nullptr, element.GetLink("tout"));
}

TEST_F(ElementFixture, PendingLinkWhoseIdIsTakenStaysPending) {
    Add("dup");
    FakeLink* pending = new FakeLink();
    pending->m_strLinkID = "dup";
    pending->m_pElement = &element;
    element.AddLinkByTransId("T1", pending);
    element.Routing();
    element.Routing();
    EXPECT_EQ(1u, element.GetTransLinkCount());
}

TEST_F(ElementFixture, PollAnswersFromTheRegisteredSetsOnly) {
    FakeLink* open = Add("o");
    open->handle = 11;
    FakeLink* opening = Add("p", LSTATE_OPENING);
    opening->handle = 12;
    FakeLink* idle = Add("i", LSTATE_DELAY);
    idle->handle = 13;
    EXPECT_FALSE(element.PollReadEvent(11));

    CNetHandleSet r, w, x;
    element.RegisterHandle(r, w, x);
    EXPECT_TRUE(r.is_set(11) && x.is_set(11) && !w.is_set(11));
    EXPECT_TRUE(w.is_set(12) && x.is_set(12) && !r.is_set(12));
    EXPECT_FALSE(r.is_set(13) || w.is_set(13) || x.is_set(13));
    open->accept = 0;  // a queued message adds write interest
    SendText(open, "q");
    r.reset();
    w.reset();
    x.reset();
    element.RegisterHandle(r, w, x);
    EXPECT_TRUE(w.is_set(11));
    EXPECT_TRUE(element.PollWriteEvent(11));
}

TEST(LinkSendTest, UrgentMessagesNeverInterruptAHalfWrittenOne) {
    FakeLink link;
    link.accept = 0;
    SendText(&link, "A");
    SendText(&link, "B");
    link.Send("H1", 2, true);  // nothing written yet: first
    EXPECT_EQ((std::vector<std::string>{"H1", "A", "B"}), link.Queue());

    link.accept = INT_MAX;
    link.budget = 1;  // one byte of "H1" goes out, then the socket is full
    link.DoSend();
    ASSERT_EQ(1u, link.m_uiSentLen);
    link.accept = 0;
    link.Send("H2", 2, true);  // head half written: second
    EXPECT_EQ((std::vector<std::string>{"H1", "H2", "A", "B"}), link.Queue());
    link.Send("", 0, false);  // refused
    link.Send(nullptr, 3, false);
    EXPECT_EQ(4u, link.GetSendQueueSize());
}

TEST(LinkSendTest, TwentyMessagesPerCallThenTheNextPass) {
    FakeLink link;
    link.accept = 0;
    for (int i = 0; i < 25; ++i) {
        SendText(&link, "m" + std::to_string(i));
    }
    link.accept = INT_MAX;
    EXPECT_EQ(20, link.DoSend());
    EXPECT_EQ(5u, link.GetSendQueueSize());
    EXPECT_EQ(5, link.DoSend());
    EXPECT_EQ(0u, link.GetSendQueueSize());
    EXPECT_EQ("m24", link.writes.back());
}

TEST(LinkSendTest, PartialWritesResumeWhereTheyStopped) {
    FakeLink link;
    link.accept = 3;
    SendText(&link, "abcdefgh");
    SendText(&link, "ij");
    EXPECT_EQ((std::vector<std::string>{"abc", "def", "gh", "ij"}), link.writes);
    EXPECT_EQ(0u, link.GetSendQueueSize());
}

TEST(LinkSendTest, StaleMessagesAreDroppedBeforeWriting) {
    FakeLink link;
    link.accept = 0;
    SendText(&link, "old");
    std::string big(2097152, 'x');
    link.Send(big.data(), static_cast<uint32_t>(big.size()), false);
    SendText(&link, "fresh");
    auto it = link.m_sendList.begin();
    (*it)->buftime = OSTime::Time() - 11;    // short and 11 s old: dropped
    (*++it)->buftime = OSTime::Time() - 11;  // 2 MiB keeps 45 s
    link.accept = INT_MAX;
    link.DoSend();
    ASSERT_EQ(2u, link.writes.size());
    EXPECT_EQ(big.size(), link.writes[0].size());
    EXPECT_EQ("fresh", link.writes[1]);
}

// A TCP link on one end of a socket pair with small buffers: writes stop
// part-way through long messages.
struct SocketPairLink : public ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
        const int small = 4096;
        ASSERT_EQ(0, ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof(small)));
        ASSERT_EQ(0, ::setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof(small)));
        for (int fd : fds) {
            ASSERT_EQ(0, ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK));
        }
        link.m_sockStream.set_handle(fds[0]);  // the link closes it
        link.m_enLinkState = LSTATE_OPEN;
    }
    void TearDown() override { ::close(fds[1]); }

    // Reads what the peer end has and lets the link write more, until the
    // queue is empty; everything read.
    std::string Drain() {
        std::string got;
        char buf[65536];
        for (int i = 0; i < 100000 && (link.GetSendQueueSize() > 0 || i == 0); ++i) {
            ssize_t n = ::read(fds[1], buf, sizeof(buf));
            if (n > 0) {
                got.append(buf, static_cast<size_t>(n));
            }
            link.DoSend();
        }
        ssize_t n;
        while ((n = ::read(fds[1], buf, sizeof(buf))) > 0) {
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

    int fds[2] = {-1, -1};
    CTCPLink link;
};

TEST_F(SocketPairLink, AStartedMessageIsFinishedWhateverItsAgeStaleOnesBehindItAreDropped) {
    std::string big(256 * 1024, '\0');
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>('a' + i % 26);
    }
    link.Send(big.data(), static_cast<uint32_t>(big.size()), false);
    ASSERT_GT(link.m_uiSentLen, 0u);  // the socket took a part only
    ASSERT_LT(link.m_uiSentLen, big.size());
    SendText(&link, "OLD");
    SendText(&link, "NEXT");
    auto it = link.m_sendList.begin();
    (*it)->buftime = OSTime::Time() - 60;    // started: finished all the same
    (*++it)->buftime = OSTime::Time() - 11;  // not started and too old: dropped
    EXPECT_EQ(big + "NEXT", Drain());
    EXPECT_EQ(LSTATE_OPEN, link.m_enLinkState);
}

TEST(LinkSendTest, HardWriteErrorClosesTheLinkAndKeepsTheMessage) {
    FakeLink link;
    link.m_enLinkState = LSTATE_OPEN;
    link.accept = -1;
    SendText(&link, "x");
    EXPECT_EQ(1, link.closes);
    EXPECT_EQ(1u, link.GetSendQueueSize());
}

TEST_F(ElementFixture, DelayStateHonoursDeadlineAndSteppedBackClock) {
    auto reg = std::make_shared<ProtoRegistry>();
    TestLinkCreater* creater = new TestLinkCreater(reg);
    creater->SetReconnectInterval(0);
    element.SetLinkCreater(creater);

    // Deadline passed: the protocol is told and the link ends.
    FakeLink* late = Add("late", LSTATE_DELAY);
    late->m_pProtocol = creater->BuildProtocol();
    late->m_tStateTime = OSTime::Time();
    late->m_tCreateDeadline = OSTime::Time() - 1;
    late->Routing();
    EXPECT_EQ(LSTATE_COMPLETE, late->m_enLinkState);
    EXPECT_EQ(1, reg->At(0)->timeouts);

    // A state time an hour ahead is pulled back to now instead of waiting an hour.
    FakeLink* ahead = Add("ahead", LSTATE_DELAY);
    ahead->m_tStateTime = OSTime::Time() + 3600;
    ahead->Routing();
    EXPECT_LE(ahead->m_tStateTime, OSTime::Time());
    ahead->Routing();
    EXPECT_EQ(LSTATE_INIT, ahead->m_enLinkState);
    ahead->Routing();
    EXPECT_EQ(1, ahead->opens);
}

// ---- commands ----

struct CommandFixture : public ::testing::Test {
    CommandFixture() : reg(std::make_shared<ProtoRegistry>()) {
        client = new CTCPClient();
        client->SetType(55);
        client->SetKeepAlive(true);
        client->SetElementManger(&mgr);
        client->SetLinkCreater(new TestLinkCreater(reg));
        mgr.AddElement(55, client);
        port = static_cast<uint16_t>(kep::test::freeTcpPort());
        ACE_INET_Addr addr(port, "127.0.0.1");
        EXPECT_EQ(0, acceptor.open(addr, 1));
    }
    ~CommandFixture() override {
        CNetElemenThreadMgr::instance().SetMultiLinkConfig(false);
        acceptor.close();
    }
    int Handle(CCmd* cmd) {
        int rc = client->HandleCmd(cmd);
        delete cmd;
        return rc;
    }
    std::shared_ptr<ProtoRegistry> reg;
    CNetElementMgr mgr;
    CTCPClient* client;
    ACE_SOCK_Acceptor acceptor;
    uint16_t port;
};

TEST_F(CommandFixture, AsyncClientCreateMovesTheLinkWhenOpenAndReusesByTransaction) {
    EXPECT_EQ(0, Handle(MakeCreateCmd(CMD_CREATE_CLIENT_LINK, 55, "TRANS-1", "127.0.0.1", port)));
    EXPECT_EQ(1u, client->GetTransLinkCount());
    ASSERT_TRUE(Pump({&mgr}, [&] { return client->GetLinkCount() == 1; }));
    ILink* link = client->GetLinkByTransID("TRANS-1");
    ASSERT_NE(nullptr, link);
    EXPECT_EQ(40u, link->GetLinkID().size());
    EXPECT_EQ(link->GetLinkID(), link->m_strLoginLinkID);

    // Same transaction again: the open link is reported instead of a new one.
    EXPECT_EQ(0, Handle(MakeCreateCmd(CMD_CREATE_CLIENT_LINK, 55, "TRANS-1", "127.0.0.1", port)));
    EXPECT_EQ(1u, reg->Count());
    ASSERT_EQ(1u, reg->At(0)->reports.size());
    EXPECT_EQ(LSTATE_OPEN, reg->At(0)->reports[0].first);
    EXPECT_EQ("TRANS-1", reg->At(0)->reports[0].second);

    CNetElemenThreadMgr::instance().SetMultiLinkConfig(true);
    EXPECT_EQ(0, Handle(MakeCreateCmd(CMD_CREATE_CLIENT_LINK, 55, "TRANS-1", "127.0.0.1", port)));
    EXPECT_EQ(2u, reg->Count());
    // While that one is pending, the same transaction cannot be filed twice.
    EXPECT_EQ(0, Handle(MakeCreateCmd(CMD_CREATE_CLIENT_LINK, 55, "TRANS-1", "127.0.0.1", port)));
    EXPECT_EQ(1u, client->GetTransLinkCount());
}

TEST_F(CommandFixture, AsyncCreateRefusesBadInputWithoutMakingALink) {
    CCmd* noBlock = new CCmd();
    noBlock->SetCmdType(CMD_CREATE_LINK);
    noBlock->SetNetElemType(55);
    noBlock->SetTransID("T");
    CCmd* shortBlock = new CCmd();
    shortBlock->SetCmdType(CMD_CREATE_LINK);
    shortBlock->SetNetElemType(55);
    shortBlock->SetTransID("T");
    shortBlock->CopyMsgBlockData("127.0.0.1", 10);
    CCmd* noTrans = MakeCreateCmd(CMD_CREATE_LINK, 55, "", "127.0.0.1", port);
    CCmd* badIp = MakeCreateCmd(CMD_CREATE_LINK, 55, "T", "not-an-ip", port);
    for (CCmd* cmd : {noBlock, shortBlock, noTrans, badIp}) {
        EXPECT_EQ(0, Handle(cmd));
    }
    EXPECT_EQ(0u, reg->Count());
    EXPECT_EQ(1, Handle(MakeCreateCmd(CMD_CREATE_LINK, 56, "T", "127.0.0.1", port)));  // other element
    EXPECT_EQ(1, client->HandleCmd(nullptr));
}

TEST_F(CommandFixture, AsyncDestroyFindsTheLinkInEitherTable) {
    Handle(MakeCreateCmd(CMD_CREATE_LINK, 55, "T-A", "127.0.0.1", port));
    ASSERT_TRUE(Pump({&mgr}, [&] { return client->GetLinkCount() == 1; }));
    Handle(MakeCreateCmd(CMD_CREATE_LINK, 55, "T-B", "127.0.0.9", 1));  // stays pending
    EXPECT_EQ(1u, client->GetTransLinkCount());

    for (const char* trans : {"T-A", "T-B"}) {
        CCmd* destroy = new CCmd();
        destroy->SetCmdType(CMD_DESTROY_LINK);
        destroy->SetNetElemType(55);
        destroy->SetTransID(trans);
        EXPECT_EQ(0, Handle(destroy)) << trans;
    }
    EXPECT_EQ(0u, client->GetLinkCount());
    EXPECT_EQ(0u, client->GetTransLinkCount());
}

TEST_F(CommandFixture, SendWithoutLinkIdReachesEveryFiledLink) {
    Handle(MakeCreateCmd(CMD_CREATE_LINK_SYNC, 55, "S1", "127.0.0.1", port));
    CNetElemenThreadMgr::instance().SetMultiLinkConfig(true);
    Handle(MakeCreateCmd(CMD_CREATE_LINK_SYNC, 55, "S2", "127.0.0.1", port));
    ASSERT_EQ(2u, client->GetLinkCount());
    ASSERT_TRUE(
        Pump({&mgr}, [&] { return reg->Count() == 2 && reg->At(0)->Opens() == 1 && reg->At(1)->Opens() == 1; }));

    ACE_SOCK_Stream peers[2];
    ASSERT_EQ(0, acceptor.accept(peers[0]));
    ASSERT_EQ(0, acceptor.accept(peers[1]));
    CCmd* send = new CCmd();
    send->SetCmdType(CMD_SEND);
    send->SetNetElemType(55);
    send->CopyMsgBlockData("all", 3);
    EXPECT_EQ(0, Handle(send));
    for (auto& peer : peers) {
        EXPECT_EQ("all", ReadRaw(peer.get_handle(), 2000));
        peer.close();
    }
    CCmd* unknown = new CCmd();
    unknown->SetCmdType(CMD_SEND);
    unknown->SetNetElemType(55);
    unknown->SetNetLinkID("nope");
    EXPECT_EQ(1, Handle(unknown));
}

TEST_F(CommandFixture, SyncCreateReusesALinkToTheSamePeerAndBindsAnyAddress) {
    EXPECT_EQ(0, Handle(MakeCreateCmd(CMD_CREATE_LINK_SYNC, 55, "S1", "127.0.0.1", port, "MY#ID")));
    ASSERT_EQ(1u, client->GetLinkCount());
    ASSERT_TRUE(Pump({&mgr}, [&] { return reg->Count() == 1 && reg->At(0)->Opens() == 1; }));
    ILink* link = reg->At(0)->link;
    EXPECT_EQ("MY#ID", link->m_strLoginLinkID);
    EXPECT_EQ(40u, link->GetLinkID().size());
    EXPECT_EQ(0, Handle(MakeCreateCmd(CMD_CREATE_LINK_SYNC, 55, "S2", "127.0.0.1", port)));
    EXPECT_EQ(1u, client->GetLinkCount());

    CCmd* auth = new CCmd();
    auth->SetCmdType(CMD_SET_LINK_AUTH);
    auth->SetNetElemType(55);
    auth->SetNetLinkID(link->GetLinkID());
    link->m_pProtocol->SetAuthFlag(false);
    EXPECT_EQ(0, Handle(auth));
    EXPECT_TRUE(link->m_pProtocol->GetAuthFlag());
}

// Synchronous create and destroy through a running communication thread.
TEST(ElementDispatcherTest, SyncCreateAndDestroyAreAnswered) {
    const int type = 98765;
    auto reg = std::make_shared<ProtoRegistry>();
    CThread* commu = new CThread();
    commu->SetIsCommuThread(true);
    CCommuService* service = new CCommuService();
    service->SetServiceID(CDispatcher::COMMU_SERVICE_ID);
    CNetElementMgr* mgr = new CNetElementMgr();
    service->SetElementMgr(mgr);
    CTCPClient* client = new CTCPClient();
    client->SetType(type);
    client->SetElementManger(mgr);
    client->SetLinkCreater(new TestLinkCreater(reg));
    ASSERT_EQ(1, service->AddNetElement(client));
    ASSERT_EQ(0, commu->AddService(service));
    ASSERT_EQ(0, commu->open("net-test-commu", true));
    ASSERT_EQ(0, CNetElemenThreadMgr::instance().addToMap(type, commu));

    ACE_SOCK_Acceptor acceptor;
    uint16_t port = static_cast<uint16_t>(kep::test::freeTcpPort());
    ASSERT_EQ(0, acceptor.open(ACE_INET_Addr(port, "127.0.0.1"), 1));

    CCmd* create =
        MakeCreateCmd(CMD_CREATE_LINK_SYNC, type, CMKTransID::Instance().GenerateTransID(), "127.0.0.1", port);
    CCmd* answer = CDispatcher::instance().dispatcherSyncMsgOut(create, 5);
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(CMD_CREATE_LINK_SYNC, answer->GetCmdType());
    const std::string linkId = answer->GetNetLinkID();
    EXPECT_EQ(40u, linkId.size());
    ASSERT_NE(nullptr, answer->GetMsgBlock());
    ASSERT_EQ(sizeof(LinkCreateRecord), answer->GetMsgBlock()->length());
    LinkCreateRecord record;
    std::memcpy(&record, answer->GetMsgBlock()->rd_ptr(), sizeof(record));
    EXPECT_EQ(1, record.bCertCheckFailed);
    delete answer;

    // A host name is not resolved on the communication thread: the request is
    // refused and answered at once, well within its time-out.
    for (const char* peer : {"localhost", ""}) {
        CCmd* named = MakeCreateCmd(CMD_CREATE_LINK_SYNC, type, CMKTransID::Instance().GenerateTransID(), peer, port);
        CCmd* refused = CDispatcher::instance().dispatcherSyncMsgOut(named, 30);
        ASSERT_NE(nullptr, refused) << peer;
        EXPECT_TRUE(refused->GetNetLinkID().empty());
        ASSERT_NE(nullptr, refused->GetMsgBlock());
        ASSERT_EQ(sizeof(LinkCreateRecord), refused->GetMsgBlock()->length());
        std::memcpy(&record, refused->GetMsgBlock()->rd_ptr(), sizeof(record));
        EXPECT_EQ(0, record.bCertCheckFailed);  // not a certificate failure
        delete refused;
    }

    const std::string ids[] = {linkId, "no-such-link"};
    for (const std::string& id : ids) {
        CCmd* destroy = new CCmd();
        destroy->SetCmdType(CMD_DESTROY_LINK_SYNC);
        destroy->SetNetElemType(type);
        destroy->SetNetLinkID(id);
        destroy->SetTransID(CMKTransID::Instance().GenerateTransID());
        CCmd* done = CDispatcher::instance().dispatcherSyncMsgOut(destroy, 5);
        ASSERT_NE(nullptr, done) << id;
        EXPECT_EQ(id, done->GetNetLinkID());
        delete done;
    }

    // By address: nothing filed there any more, so the answer has no link id.
    CCmd* byAddr = new CCmd();
    byAddr->SetCmdType(CMD_DESTROY_LINK_SYNC);
    byAddr->SetNetElemType(type);
    byAddr->SetTransID(CMKTransID::Instance().GenerateTransID());
    ACE_INET_Addr peer(port, "127.0.0.1");
    ACE_Message_Block* block = NewMsgBlock(sizeof(ACE_INET_Addr));
    std::memcpy(block->wr_ptr(), static_cast<const void*>(&peer), sizeof(peer));
    block->wr_ptr(sizeof(peer));
    byAddr->SetMsgBlock(block);
    CCmd* none = CDispatcher::instance().dispatcherSyncMsgOut(byAddr, 5);
    ASSERT_NE(nullptr, none);
    EXPECT_TRUE(none->GetNetLinkID().empty());
    delete none;

    commu->close();
    CNetElemenThreadMgr::instance().Close();
    delete commu;
    acceptor.close();
}

}  // namespace
