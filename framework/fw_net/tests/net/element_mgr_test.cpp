// Element manager and communication service: element table, command routing,
// polling passes (also with descriptors above the select limit).
#include "CommuService.h"
#include "NetElementMgr.h"
#include "NetTCPClient.h"
#include "NetTCPServer.h"
#include "Thread.h"
#include "net_test_support.h"

#include "kep_test_util.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

using namespace BP;
using namespace nettest;

namespace {

struct SpyLog {
    std::vector<int> routed;                    // element types in routing order
    std::vector<std::pair<int, int>> commands;  // (element type, command type)
    std::vector<int> setdowns;
    std::vector<int> deleted;
};

class SpyElement : public INetElement {
public:
    SpyElement(SpyLog* log, int type, uint32_t work = 0) : m_log(log), m_work(work) { SetType(type); }
    ~SpyElement() override { m_log->deleted.push_back(GetType()); }
    int HandleCmd(CCmd* cmd) override {
        m_log->commands.emplace_back(GetType(), static_cast<int>(cmd->GetCmdType()));
        return 0;
    }
    uint32_t Routing() override {
        m_log->routed.push_back(GetType());
        return m_work;
    }
    void Setdown() override { m_log->setdowns.push_back(GetType()); }
    bool IsClient() override { return true; }
    void RegisterHandle(CNetHandleSet& r, CNetHandleSet& w, CNetHandleSet& x) override {
        INetElement::RegisterHandle(r, w, x);
    }

private:
    SpyLog* m_log;
    uint32_t m_work;
};

// A link whose send commands are only counted.
class CountingLink : public ILink {
public:
    bool Open() override { return true; }
    void Close() override {}
    int Recv(char*, uint32_t) override { return 0; }
    ACE_HANDLE GetHandle() const override { return ACE_INVALID_HANDLE; }
    std::string GetLocalIP() override { return std::string(); }
    int ExcuteSend(const char*, uint32_t) override { return 0; }
    int HandleCmd(CCmd*) override {
        ++handled;
        return 0;
    }
    int handled = 0;
};

CCmd* NewCmd(enCmdType type, int elemType, const std::string& linkId = "") {
    CCmd* cmd = new CCmd();
    cmd->SetCmdType(type);
    cmd->SetNetElemType(elemType);
    cmd->SetNetLinkID(linkId);
    return cmd;
}

TEST(ElementMgrTest, AddElementKeepsTheFirstAndTellsWhy) {
    SpyLog log;
    CNetElementMgr mgr;
    SpyElement* first = new SpyElement(&log, 7);
    SpyElement* second = new SpyElement(&log, 7);

    errno = 0;
    EXPECT_TRUE(mgr.AddElement(7, first));
    EXPECT_EQ(0, errno);
    EXPECT_FALSE(mgr.AddElement(7, second));
    EXPECT_EQ(EEXIST, errno);
    EXPECT_EQ(first, mgr.GetElement(7));
    EXPECT_FALSE(mgr.AddElement(8, nullptr));
    EXPECT_EQ(EINVAL, errno);
    delete second;

    CCommuService noMgr;
    EXPECT_EQ(0, noMgr.AddNetElement(first));
    EXPECT_EQ(nullptr, noMgr.GetElement(7));
    EXPECT_EQ(0u, noMgr.Routing());
}

TEST(ElementMgrTest, TableHoldsAtMost10240Elements) {
    SpyLog log;
    CNetElementMgr mgr;
    for (int type = 0; type < 10240; ++type) {
        ASSERT_TRUE(mgr.AddElement(type, new SpyElement(&log, type))) << type;
    }
    SpyElement* extra = new SpyElement(&log, 10240);
    errno = 0;
    EXPECT_FALSE(mgr.AddElement(10240, extra));
    EXPECT_EQ(EMFILE, errno);
    delete extra;
    EXPECT_EQ(10240u, mgr.GetElementCount());
}

TEST(ElementMgrTest, PassRoutesEveryElementInTypeOrderAndSumsWork) {
    SpyLog log;
    CNetElementMgr mgr;
    EXPECT_EQ(0u, mgr.Routing());
    mgr.AddElement(30, new SpyElement(&log, 30, 2));
    mgr.AddElement(-5, new SpyElement(&log, -5, 1));
    mgr.AddElement(10, new SpyElement(&log, 10, 0));
    EXPECT_EQ(3u, mgr.Routing());
    EXPECT_EQ((std::vector<int>{-5, 10, 30}), log.routed);
    EXPECT_EQ(-1, mgr.GetEpollFD());
}

TEST(ElementMgrTest, CommandsGoToTheElementOrStraightToAnOpenLink) {
    SpyLog log;
    CNetElementMgr mgr;
    SpyElement* element = new SpyElement(&log, 5);
    mgr.AddElement(5, element);
    element->SetElementManger(&mgr);
    CountingLink* open = new CountingLink();
    open->m_enLinkState = LSTATE_OPEN;
    CountingLink* opening = new CountingLink();
    opening->m_enLinkState = LSTATE_OPENING;
    element->AddLink("open", open);
    element->AddLink("opening", opening);

    const struct {
        enCmdType type;
        int elemType;
        const char* linkId;
        bool toElement;
        int openLinkSends;
    } cases[] = {
        {CMD_SEND, 5, "open", false, 1},     // open link: straight to it
        {CMD_SEND, 5, "opening", false, 0},  // link not open: dropped
        {CMD_SEND, 5, "unknown", true, 0},   // no such link: the element decides
        {CMD_SEND, 5, "", true, 0},          // broadcast: the element
        {CMD_CREATE_LINK, 5, "", true, 0},
        {CMD_DESTROY_LINK, 5, "", true, 0},
        {CMD_CREATE_LINK_SYNC, 5, "", true, 0},
        {CMD_DESTROY_LINK_SYNC, 5, "", true, 0},
        {CMD_SET_LINK_AUTH, 5, "open", true, 0},
        {CMD_CREATE_CLIENT_LINK, 5, "", true, 0},
        {CMD_UNDEF, 5, "", false, 0},
        {CMD_RECEIVE, 5, "", false, 0},
        {CMD_LIMIT, 5, "", false, 0},
        {CMD_START_NETELEMENT, 5, "", false, 0},
        {CMD_STOP_NETELEMENT, 5, "", false, 0},
        {CMD_SEND, 6, "open", false, 0},  // unknown element
    };
    for (const auto& c : cases) {
        log.commands.clear();
        open->handled = 0;
        CCmd* cmd = NewCmd(c.type, c.elemType, c.linkId);
        EXPECT_EQ(1, mgr.HandleCmd(cmd));
        delete cmd;
        EXPECT_EQ(c.toElement ? 1u : 0u, log.commands.size()) << c.type << " " << c.linkId;
        EXPECT_EQ(c.openLinkSends, open->handled) << c.type << " " << c.linkId;
    }
    EXPECT_EQ(1, mgr.HandleCmd(nullptr));
}

TEST(ElementMgrTest, RemovedElementIsNotSetDownWhileTheRestAreOnDestruction) {
    SpyLog log;
    SpyElement* removed = new SpyElement(&log, 1);
    {
        CNetElementMgr mgr;
        mgr.AddElement(1, removed);
        mgr.AddElement(2, new SpyElement(&log, 2));
        EXPECT_EQ(removed, mgr.RmvElement(1));
        EXPECT_EQ(nullptr, mgr.RmvElement(1));
        EXPECT_TRUE(log.setdowns.empty());
    }
    EXPECT_EQ(std::vector<int>{2}, log.setdowns);
    EXPECT_EQ(std::vector<int>{2}, log.deleted);
    delete removed;
}

TEST(ElementMgrTest, CommuServiceHandsCommandsAndPassesToItsManager) {
    SpyLog log;
    CCommuService service;
    CNetElementMgr* mgr = new CNetElementMgr();
    service.SetElementMgr(mgr);
    EXPECT_EQ(1, service.AddNetElement(new SpyElement(&log, 3, 4)));
    SpyElement* dup = new SpyElement(&log, 3);
    EXPECT_EQ(0, service.AddNetElement(dup));
    EXPECT_EQ(EEXIST, errno);
    delete dup;
    EXPECT_EQ(4u, service.Routing());
    CCmd* cmd = NewCmd(CMD_CREATE_LINK, 3);
    EXPECT_EQ(1, service.HandleCmd(cmd));
    delete cmd;
    EXPECT_EQ(1u, log.commands.size());
}

// A pass must see readiness of descriptors that an fd_set cannot hold.
TEST(ElementMgrTest, DescriptorsAbove1023AreServed) {
    if (!RaiseFileLimit(2048)) {
        KEP_TEST_SKIP("open-file limit below 2048");
    }
    auto serverReg = std::make_shared<ProtoRegistry>();
    auto clientReg = std::make_shared<ProtoRegistry>();
    CNetElementMgr mgr;
    CTCPServer* server = new CTCPServer();
    server->SetType(1);
    server->SetLinkCreater(new TestLinkCreater(serverReg));
    server->SetElementManger(&mgr);
    const int port = kep::test::freeTcpPort();
    ACE_INET_Addr listen(static_cast<u_short>(port), "127.0.0.1");
    server->SetLocalAddr(listen);
    ASSERT_TRUE(server->Startup());
    mgr.AddElement(1, server);

    CTCPClient* client = new CTCPClient();
    client->SetType(2);
    client->SetKeepAlive(true);
    client->SetLinkCreater(new TestLinkCreater(clientReg));
    client->SetElementManger(&mgr);
    mgr.AddElement(2, client);
    ILink* clientLink = AddClientLink(client, "c1", "127.0.0.1", static_cast<uint16_t>(port));
    ASSERT_NE(nullptr, clientLink);

    ASSERT_TRUE(Pump({&mgr}, [&] { return clientLink->m_enLinkState == LSTATE_OPEN && server->GetLinkCount() == 1; }));
    ASSERT_TRUE(Pump({&mgr}, [&] { return serverReg->Count() == 1 && serverReg->At(0)->link != nullptr; }));
    ILink* serverLink = serverReg->At(0)->link;

    // Move both connected sockets above the select limit.
    const ACE_HANDLE high[2] = {1500, 1501};
    ILink* links[2] = {clientLink, serverLink};
    for (int i = 0; i < 2; ++i) {
        ACE_HANDLE old = links[i]->m_sockStream.get_handle();
        ASSERT_EQ(high[i], ::dup2(old, high[i]));
        ::close(old);
        links[i]->m_sockStream.set_handle(high[i]);
    }

    SendText(clientLink, "ping-over-1500");
    ASSERT_TRUE(Pump({&mgr}, [&] { return serverReg->At(0)->Received() == "ping-over-1500"; }));
    SendText(serverLink, "pong-over-1501");
    ASSERT_TRUE(Pump({&mgr}, [&] { return clientReg->At(0)->Received() == "pong-over-1501"; }));

    // A peer close on a high descriptor is seen too.
    serverLink->Close();
    EXPECT_TRUE(Pump({&mgr}, [&] { return clientReg->At(0)->Closes() == 1; }));
}

}  // namespace

// A communication thread whose pass found nothing waits on its sockets and on
// its command queue: with an idle time far beyond the test's limits, a
// connection, its bytes and a queued send command are each served at once.
TEST(CommuThreadWait, SocketsAndCommandsEndTheIdleWait) {
    const uint16_t port = static_cast<uint16_t>(kep::test::freeTcpPort());
    auto registry = std::make_shared<ProtoRegistry>();
    CNetElementMgr* mgr = new CNetElementMgr();
    CTCPServer* server = new CTCPServer();
    server->SetType(31);
    server->SetLinkCreater(new TestLinkCreater(registry));
    server->SetElementManger(mgr);
    server->SetLocalAddr(ACE_INET_Addr(port, "127.0.0.1"));
    ASSERT_TRUE(server->Startup());
    ASSERT_TRUE(mgr->AddElement(31, server));
    CCommuService* service = new CCommuService();
    service->SetServiceID(1);
    service->SetElementMgr(mgr);
    std::unique_ptr<CThread> thread(new CThread());
    thread->SetIsCommuThread(true);
    thread->SetIdleTime(600000);
    ASSERT_EQ(0, thread->AddService(service));
    ASSERT_EQ(0, thread->open("commu-wait", true));

    const int fd = ConnectRaw(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Pump({}, [&] { return registry->Count() == 1 && registry->At(0)->Opens() == 1; }));
    ASSERT_EQ(5, ::send(fd, "hello", 5, 0));
    ASSERT_TRUE(Pump({}, [&] { return registry->At(0)->Received() == "hello"; }));

    // A send command for every link of the element (no link id).
    CCmd* cmd = new CCmd();
    cmd->SetCmdType(CMD_SEND);
    cmd->SetNetElemType(31);
    cmd->SetServiceID(1);
    cmd->CopyMsgBlockData("world", 5);
    ASSERT_EQ(0, thread->Notify(cmd));
    EXPECT_EQ("world", ReadRaw(fd, 5000));

    // Closing wakes the waiting thread too.
    thread->close();
    ::close(fd);
}
