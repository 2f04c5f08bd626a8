// zorv protocol objects on real TCP links of the network library, over loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <ace/Message_Block.h>

#include "Cmd.h"
#include "ILink.h"
#include "KepErrorCode.h"
#include "NetElementMgr.h"
#include "NetTCPClient.h"
#include "NetTCPServer.h"
#include "ZORVLinkCreater.h"
#include "ZORVP.h"
#include "kep_test_util.h"
#include "zorv_xml_msg.h"

using namespace BP;

namespace {

struct Seen {
    std::vector<std::string> inbound;
    std::vector<int> statuses;
    int dispatchResult = 0;
};

// The zorv protocol object with a recording dispatcher.
class RecordingZORVP : public CZORVP {
public:
    explicit RecordingZORVP(std::shared_ptr<Seen> seen) : m_seen(std::move(seen)) {}

protected:
    int DispatchInbound(int, const std::string&, uint16_t, const std::string&, ACE_Message_Block*& block,
                        uint32_t) override {
        m_seen->inbound.emplace_back(block->rd_ptr(), block->length());
        DeleteMsgBlock(block);
        return m_seen->dispatchResult;
    }
    int DispatchCmd(CCmd*& cmd) override {
        if (cmd->GetReqID() == ZORV_LINK_STATUS_NOTICE && cmd->GetMsgBlock() != nullptr) {
            int32_t status = 0;
            std::memcpy(&status, cmd->GetMsgBlock()->rd_ptr(), sizeof(status));
            m_seen->statuses.push_back(status);
        }
        delete cmd;
        cmd = nullptr;
        return 0;
    }

private:
    std::shared_ptr<Seen> m_seen;
};

class RecordingCreater : public CZORVLinkCreater {
public:
    explicit RecordingCreater(std::shared_ptr<Seen> seen) : m_seen(std::move(seen)) { CountFrameworkObject(1); }
    IProtocol* BuildProtocol() override {
        auto* p = new RecordingZORVP(m_seen);
        CountFrameworkObject(1);
        p->SetHeartbeatInterval(GetHeartBeat());
        p->SetTimeout(GetTimeout());
        p->SetBufferSize(GetBufferSize());
        p->SetAuthType(GetAuthType());
        p->SetAuthMessageList(GetAuthMessageList());
        protocols.push_back(p);
        return p;
    }
    std::vector<RecordingZORVP*> protocols;

private:
    std::shared_ptr<Seen> m_seen;
};

bool Pump(CNetElementMgr& mgr, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        uint32_t work = mgr.Routing();
        if (done()) {
            return true;
        }
        if (work == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return false;
}

std::string XmlMsg(uint16_t type, const std::string& xml) {
    CZorvXMLMsg m(type, 3, "SCU000000001202401011200000000042", 0, 0);
    m.SetXML(xml.data(), static_cast<uint32_t>(xml.size()));
    ACE_Message_Block mb;
    m.encode(&mb);
    return std::string(mb.rd_ptr(), mb.length());
}

}  // namespace

TEST(ZorvLoopback, LogOnExchangeAndRefusalOverTcp) {
    auto serverSeen = std::make_shared<Seen>();
    auto clientSeen = std::make_shared<Seen>();
    CNetElementMgr mgr;
    const uint16_t port = static_cast<uint16_t>(kep::test::freeTcpPort());

    auto* server = new CTCPServer();
    auto* serverCreater = new RecordingCreater(serverSeen);
    serverCreater->SetBufferSize(4096);  // messages larger than the buffer arrive over many reads
    server->SetType(40105);
    server->SetLinkCreater(serverCreater);
    server->SetElementManger(&mgr);
    server->SetLocalAddr(ACE_INET_Addr(port, "127.0.0.1"));
    server->SetLocalLinkId("SCU#server");
    ASSERT_TRUE(server->Startup());
    mgr.AddElement(40105, server);

    auto* client = new CTCPClient();
    auto* clientCreater = new RecordingCreater(clientSeen);
    clientCreater->SetReconnectInterval(60);
    client->SetType(30105);
    client->SetKeepAlive(true);
    client->SetLinkCreater(clientCreater);
    client->SetElementManger(&mgr);
    mgr.AddElement(30105, client);
    ILink* link = clientCreater->CreateLink();
    ASSERT_NE(link, nullptr);
    link->m_pElement = client;
    link->m_strLinkID = "cli";
    link->m_strLoginLinkID = "VUZ#client";
    link->m_peerAddr.set(port, "127.0.0.1");
    link->m_localAddr.set(static_cast<u_short>(0), "127.0.0.1");
    ASSERT_TRUE(client->AddLink("cli", link));

    RecordingZORVP* clientProto = clientCreater->protocols.at(0);
    ASSERT_TRUE(Pump(mgr, [&] {
        return clientProto->GetLoginState() == LOGIN_OK && !serverCreater->protocols.empty() &&
               serverCreater->protocols[0]->GetLoginState() == LOGIN_OK;
    }));
    EXPECT_TRUE(serverCreater->protocols[0]->GetAuthFlag());
    EXPECT_EQ(link->GetLinkID(), "SCU#server");
    EXPECT_NE(client->GetLink("SCU#server"), nullptr);
    EXPECT_NE(server->GetLink("VUZ#client"), nullptr);
    EXPECT_EQ(serverSeen->statuses, std::vector<int>{LSTATE_OPEN});
    EXPECT_EQ(clientSeen->statuses, std::vector<int>{LSTATE_OPEN});

    // A large request, compressed and not, reaches the server whole.
    const std::string xml = "<Content>" + std::string(300000, 'k') + "</Content>";
    const std::string msg = XmlMsg(0x0500, xml);
    for (bool compress : {true, false}) {
        CCmd cmd;
        cmd.CopyMsgBlockData(msg.data(), static_cast<unsigned>(msg.size()));
        cmd.Compress(compress);
        clientProto->HandleCmd(&cmd);
    }
    ASSERT_TRUE(Pump(mgr, [&] { return serverSeen->inbound.size() == 2; }));
    EXPECT_EQ(serverSeen->inbound[0], msg);
    EXPECT_EQ(serverSeen->inbound[1], msg);

    // A request no service takes is answered with a header-only refusal.
    serverSeen->dispatchResult = KEP_BP_NOT_SUPPORT;
    CCmd small;
    const std::string req = XmlMsg(0x0501, "<Content/>");
    small.CopyMsgBlockData(req.data(), static_cast<unsigned>(req.size()));
    clientProto->HandleCmd(&small);
    ASSERT_TRUE(Pump(mgr, [&] { return clientSeen->inbound.size() == 1; }));
    const std::string& rsp = clientSeen->inbound[0];
    ASSERT_EQ(rsp.size(), 116U);
    uint16_t type = 0;
    uint32_t code = 0;
    CZorvMsgBase::DecodeMsgType(rsp.data(), 116, &type);
    CZorvMsgBase::DecodeRspCode(rsp.data(), 116, &code);
    EXPECT_EQ(type, 0x9501);
    EXPECT_EQ(code, static_cast<uint32_t>(KEP_NOT_SUPPORT_MSG));

    // The client ends its link; the server side reports the close.
    link->Close();
    ASSERT_TRUE(Pump(mgr, [&] { return server->GetLinkCount() == 0; }));
    EXPECT_EQ(serverSeen->statuses.back(), LSTATE_COMPLETE);
    mgr.RmvElement(30105);
    delete client;
}
