// UDP element and links: datagrams in and out, replies to the last sender,
// truncation, reopening after a close, deadline cleared on open.
#include "NetElementMgr.h"
#include "NetUDPElement.h"
#include "net_test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

using namespace BP;
using namespace nettest;

namespace {

// A bound loopback UDP socket for the test's side.
struct RawUdp {
    RawUdp() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr;
        std::memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~RawUdp() { ::close(fd); }
    void SendTo(uint16_t toPort, const std::string& data) {
        sockaddr_in to;
        std::memset(&to, 0, sizeof(to));
        to.sin_family = AF_INET;
        to.sin_port = htons(toPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    int fd;
    uint16_t port;
};

struct UdpFixture : public ::testing::Test {
    explicit UdpFixture(uint32_t readSize = 65536) : reg(std::make_shared<ProtoRegistry>()) {
        element = new CUDPElement();
        element->SetType(77);
        TestLinkCreater* creater = new TestLinkCreater(reg, readSize);
        creater->SetLinkProperty(LTYPE_UDP);
        element->SetLinkCreater(creater);
        element->SetElementManger(&mgr);
        mgr.AddElement(77, element);
    }
    ILink* OpenLink(uint16_t peerPort) {
        ILink* link = AddClientLink(element, "udp", "127.0.0.1", peerPort, "127.0.0.1", 0);
        EXPECT_NE(nullptr, link);
        EXPECT_TRUE(Pump({&mgr}, [&] { return link->m_enLinkState == LSTATE_OPEN; }));
        return link;
    }
    uint16_t LocalPort(ILink* link) {
        ACE_INET_Addr local;
        link->m_sockDgram.get_local_addr(local);
        return local.get_port_number();
    }
    std::shared_ptr<ProtoRegistry> reg;
    CNetElementMgr mgr;
    CUDPElement* element;
};

TEST_F(UdpFixture, DatagramsFlowAndRepliesGoToTheLastSender) {
    EXPECT_TRUE(element->IsClient());
    RawUdp first;
    RawUdp second;
    ILink* link = OpenLink(first.port);
    const uint16_t port = LocalPort(link);
    ASSERT_NE(0, port);

    SendText(link, "to-first");
    EXPECT_EQ("to-first", ReadRaw(first.fd, 2000));

    second.SendTo(port, "from-second");
    ASSERT_TRUE(Pump({&mgr}, [&] { return reg->At(0)->Received() == "from-second"; }));
    SendText(link, "reply");
    EXPECT_EQ("reply", ReadRaw(second.fd, 2000));
    EXPECT_EQ("", ReadRaw(first.fd, 50));
}

TEST_F(UdpFixture, ClosedLinkReopensOnTheNextPassKeepingItsQueue) {
    RawUdp peer;
    ILink* link = OpenLink(peer.port);
    link->m_tCreateDeadline = 0;
    link->Close();
    EXPECT_EQ(LSTATE_INIT, link->m_enLinkState);
    EXPECT_EQ(1, reg->At(0)->Closes());
    ASSERT_TRUE(Pump({&mgr}, [&] { return link->m_enLinkState == LSTATE_OPEN; }));
    EXPECT_EQ(2, reg->At(0)->Opens());
    SendText(link, "after-reopen");
    EXPECT_EQ("after-reopen", ReadRaw(peer.fd, 2000));
}

TEST_F(UdpFixture, OpeningClearsTheCreateDeadline) {
    RawUdp peer;
    ILink* link = AddClientLink(element, "udp", "127.0.0.1", peer.port, "127.0.0.1", 0);
    link->SetSyncDeadline(1);
    ASSERT_TRUE(Pump({&mgr}, [&] { return link->m_enLinkState == LSTATE_OPEN; }));
    EXPECT_EQ(0, link->m_tCreateDeadline);
}

struct SmallReadUdp : public UdpFixture {
    SmallReadUdp() : UdpFixture(4) {}
};

TEST_F(SmallReadUdp, LongDatagramIsCutToTheReadSize) {
    RawUdp peer;
    ILink* link = OpenLink(peer.port);
    peer.SendTo(LocalPort(link), "0123456789");
    peer.SendTo(LocalPort(link), "abcdef");
    ASSERT_TRUE(Pump({&mgr}, [&] { return reg->At(0)->Received() == "0123abcd"; }));
}

TEST(UdpLinkTest, OpenWithoutElementWaitsInDelay) {
    auto reg = std::make_shared<ProtoRegistry>();
    TestLinkCreater creater(reg);
    creater.SetLinkProperty(LTYPE_UDP);
    ILink* link = creater.CreateLink();
    ASSERT_NE(nullptr, link);
    EXPECT_FALSE(link->Open());
    EXPECT_EQ(LSTATE_DELAY, link->m_enLinkState);
    link->Routing();
    EXPECT_EQ(LSTATE_DELAY, link->m_enLinkState);
    delete link;

    creater.SetLinkProperty(2);
    EXPECT_EQ(nullptr, creater.CreateLink());
    creater.SetLinkProperty(LTYPE_TCP);
    creater.failProtocol = true;
    EXPECT_EQ(nullptr, creater.CreateLink());
}

}  // namespace
