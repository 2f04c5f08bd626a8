#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <ace/Message_Block.h>

#include "KepErrorCode.h"
#include "ZORVP.h"
#include "ZorvMsgType.h"
#include "zorv_register_msg.h"
#include "zorv_test_link.h"

using namespace BP;
using zorvtest::Side;

namespace {

const std::string kKey = "link-key-0123456789";

std::string Hmac(const std::string& text, const std::string& key) {
    unsigned char md[32];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), md, &len);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

std::string RegisterReq(const std::string& devCode, const std::string& digest, const char* trans,
                        uint16_t version = 0x0101) {
    CZorvRegisterMsg m(ZORV_BP_REGISTER_REQ, 0, trans, 0, 0);
    m.GetHeader().usiProtocolVersion = version;
    m.GetHeader().szReserve[1] = 1;
    m.SetDeviceCode(devCode.c_str());
    if (!digest.empty()) {
        m.SetDigest(digest.c_str(), static_cast<uint32_t>(digest.size()));
    }
    ACE_Message_Block mb;
    EXPECT_EQ(m.encode(&mb), 0U);
    return std::string(mb.rd_ptr(), mb.length());
}

CZorvRegisterMsg Decode(const std::string& bytes) {
    CZorvRegisterMsg m;
    EXPECT_EQ(m.decodeStream(bytes.data(), static_cast<int>(bytes.size())), 0U);
    return m;
}

std::string KeepAlive(uint16_t type) {
    CZorvMsgBase m(type, 0, "", 0, 0);
    ACE_Message_Block mb;
    EXPECT_EQ(m.encode(&mb), 0U);
    return std::string(mb.rd_ptr(), mb.length());
}

class ZorvLogin : public ::testing::Test {
protected:
    void SetUp() override { CZORVP::ClearFailureTable(); }
    void TearDown() override { CZORVP::ClearFailureTable(); }

    std::unique_ptr<Side> Server(ProtocolAuthType type, const std::string& key, const std::string& ip = "127.0.0.1") {
        auto s = std::make_unique<Side>(false, &clock, "accepted-x", "SCU#server", ip);
        s->proto->SetAuthType(type);
        if (!key.empty()) {
            s->proto->SetAuthKey("stored-cipher-text");
            s->proto->plainKey = key;
        }
        s->proto->SetTimeout(30);
        s->proto->SetHeartbeatInterval(10);
        s->proto->NotifyOpen();
        return s;
    }

    std::unique_ptr<Side> Client(const std::string& key) {
        auto c = std::make_unique<Side>(true, &clock, "random-id-1", "VUZ#client");
        if (!key.empty()) {
            c->proto->SetAuthKey("stored-cipher-text");
            c->proto->plainKey = key;
        }
        c->proto->SetTimeout(30);
        c->proto->SetHeartbeatInterval(10);
        return c;
    }

    // Delivers everything one side sent to the other; the number of messages moved.
    static size_t Pump(Side& from, Side& to) {
        auto msgs = from.TakeSent();
        for (const auto& m : msgs) {
            to.Feed(m);
        }
        return msgs.size();
    }

    static void Exchange(Side& client, Side& server) {
        for (int i = 0; i < 10; ++i) {
            if (Pump(client, server) + Pump(server, client) == 0) {
                return;
            }
        }
    }

    // A register request with a wrong digest after the nonce step; true when the link was logged on.
    bool WrongDigestLogOn(const std::string& ip) {
        auto s = Server(AUTH_PASSWD, kKey, ip);
        s->Feed(RegisterReq("VUZ#x", std::string(64, 'a'), "TX"));
        auto first = s->TakeSent();
        if (first.size() != 1 || Decode(first[0]).GetHeader().uiRspCode != KEP_LINK_NOT_AUTH) {
            return false;
        }
        s->Feed(RegisterReq("VUZ#x", std::string(64, 'b'), "TX2"));
        return s->proto->GetLoginState() == LOGIN_OK && s->link->closeCount == 0;
    }

    int64_t clock = 1700000000;
};

}  // namespace

TEST_F(ZorvLogin, NonceExchangeAuthenticatesBothEnds) {
    auto server = Server(AUTH_PASSWD, kKey);
    auto client = Client(kKey);
    client->link->m_bSyncAnswered = false;  // created by a synchronous request that waits for log-on
    client->proto->NotifyOpen();
    ASSERT_EQ(client->proto->GetLoginState(), LOGIN_ING);

    // First request: 220 bytes, version 0x0101, digest keyed with its transaction number.
    ASSERT_EQ(client->link->sent.size(), 1U);
    CZorvRegisterMsg req = Decode(client->link->sent[0]);
    EXPECT_EQ(client->link->sent[0].size(), 220U);
    EXPECT_EQ(req.GetHeader().usiProtocolVersion, 0x0101);
    EXPECT_EQ(req.GetHeader().szReserve[1], 1);
    EXPECT_STREQ(req.GetDeviceCode(), "VUZ#client");
    EXPECT_EQ(std::string(req.GetDigest()), Hmac("VUZ#client:" + kKey, req.GetHeader().szTransactionNo));

    Pump(*client, *server);
    ASSERT_EQ(server->link->sent.size(), 1U);
    CZorvRegisterMsg nonceRsp = Decode(server->link->sent[0]);
    EXPECT_EQ(nonceRsp.GetHeader().usiMsgType, ZORV_BP_REGISTER_RSP);
    EXPECT_EQ(nonceRsp.GetHeader().uiRspCode, static_cast<uint32_t>(KEP_LINK_NOT_AUTH));
    EXPECT_EQ(std::strlen(nonceRsp.GetDeviceCode()), 24U);
    EXPECT_EQ(server->proto->GetLoginState(), LOGIN_CHECK);
    const std::string nonce = nonceRsp.GetDeviceCode();

    Pump(*server, *client);
    ASSERT_EQ(client->link->sent.size(), 1U);
    CZorvRegisterMsg second = Decode(client->link->sent[0]);
    EXPECT_EQ(std::string(second.GetDigest()), Hmac("VUZ#client:" + kKey, nonce));

    Exchange(*client, *server);
    EXPECT_EQ(server->proto->GetLoginState(), LOGIN_OK);
    EXPECT_EQ(client->proto->GetLoginState(), LOGIN_OK);
    EXPECT_TRUE(server->proto->GetAuthFlag());
    EXPECT_TRUE(client->proto->GetAuthFlag());
    EXPECT_EQ(server->link->GetLinkID(), "VUZ#client");
    EXPECT_EQ(client->link->GetLinkID(), "SCU#server");
    EXPECT_EQ(server->link->m_uiLinkVersion, 1U);
    EXPECT_EQ(client->link->m_uiLinkVersion, 1U);

    // The server reports the open link; the client answers its synchronous creation.
    ASSERT_EQ(server->proto->notices.size(), 1U);
    EXPECT_EQ(server->proto->notices[0].reqId, 0x8001U);
    int32_t status = 0;
    std::memcpy(&status, server->proto->notices[0].bytes.data(), 4);
    EXPECT_EQ(status, LSTATE_OPEN);
    EXPECT_EQ(server->proto->notices[0].bytes.substr(4, 10), "VUZ#client");
    EXPECT_EQ(std::string(server->proto->notices[0].bytes.data() + 84), "127.0.0.1");
    ASSERT_EQ(client->proto->notices.size(), 1U);
    EXPECT_EQ(client->proto->notices[0].cmdType, CMD_CREATE_LINK_SYNC);
    EXPECT_EQ(client->proto->notices[0].linkId, "SCU#server");
    EXPECT_EQ(client->proto->notices[0].bytes.size(), 142U);
    EXPECT_TRUE(client->link->m_bSyncAnswered);

    // Keep-alive once logged on: the client sends after the interval, the server answers.
    clock += 10;
    client->proto->Routing();
    ASSERT_EQ(client->link->sent.size(), 1U);
    EXPECT_TRUE(client->link->urgentFlags[0]);
    Pump(*client, *server);
    ASSERT_EQ(server->link->sent.size(), 1U);
    EXPECT_EQ(server->link->sent[0], KeepAlive(ZORV_KEEPALIVE_RSP));
    EXPECT_EQ(server->proto->GetLastRecvTime(), clock);
    Pump(*server, *client);
    EXPECT_EQ(client->proto->GetLastRecvTime(), clock);
}

TEST_F(ZorvLogin, ServerAnswersByAuthSettingsAndDigest) {
    struct Case {
        const char* what;
        ProtocolAuthType type;
        std::string serverKey;
        std::string clientKey;
        bool clientKeyDecrypts;
        bool expectNonce;
        bool expectAuthed;
        size_t requestSize;
    };
    const std::vector<Case> cases = {
        {"right key", AUTH_PASSWD, kKey, kKey, true, true, true, 220},
        {"wrong key", AUTH_PASSWD, kKey, "other-key", true, true, false, 220},
        {"no digest (client key cannot be decrypted)", AUTH_PASSWD, kKey, kKey, false, false, false, 156},
        {"no auth needed", AUTH_NONE, kKey, "other-key", true, false, true, 220},
        {"auth needed, no key configured", AUTH_PASSWD, "", kKey, true, false, false, 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CZORVP::ClearFailureTable();
        auto server = Server(c.type, c.serverKey);
        auto client = Client(c.clientKey);
        client->proto->keyDecrypts = c.clientKeyDecrypts;
        client->proto->NotifyOpen();
        ASSERT_EQ(client->link->sent.size(), 1U);
        EXPECT_EQ(client->link->sent[0].size(), c.requestSize);
        Pump(*client, *server);
        ASSERT_EQ(server->link->sent.size(), 1U);
        CZorvRegisterMsg first = Decode(server->link->sent[0]);
        EXPECT_EQ(first.GetHeader().uiRspCode == KEP_LINK_NOT_AUTH, c.expectNonce);
        Exchange(*client, *server);
        // Every case logs on; only the auth flag differs.
        EXPECT_EQ(server->proto->GetLoginState(), LOGIN_OK);
        EXPECT_EQ(client->proto->GetLoginState(), LOGIN_OK);
        EXPECT_EQ(server->proto->GetAuthFlag(), c.expectAuthed);
        EXPECT_EQ(server->link->closeCount, 0);

        // Kept alive, an unauthenticated link is still closed once it has been open more than 60 s.
        for (int i = 0; i < 7; ++i) {
            clock += 10;
            client->proto->Routing();
            Exchange(*client, *server);
            server->proto->Routing();
        }
        EXPECT_EQ(server->link->closeCount, c.expectAuthed ? 0 : 1);
        EXPECT_EQ(client->link->closeCount, 0);
    }
}

TEST_F(ZorvLogin, TenWrongDigestsLockTheAddressForFiveMinutes) {
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        clock += 1;
        ASSERT_TRUE(WrongDigestLogOn("10.1.2.3"));
    }
    // The eleventh attempt within 300 s of the last failure is refused and its link closed.
    clock += 300;
    {
        auto s = Server(AUTH_PASSWD, kKey, "10.1.2.3");
        s->Feed(RegisterReq("VUZ#x", std::string(64, 'a'), "TL"));
        s->TakeSent();
        s->Feed(RegisterReq("VUZ#x", std::string(64, 'b'), "TL2"));
        EXPECT_EQ(s->link->closeCount, 1);
        EXPECT_NE(s->proto->GetLoginState(), LOGIN_OK);
        EXPECT_TRUE(s->TakeSent().empty());
    }
    // Other addresses are not affected.
    EXPECT_TRUE(WrongDigestLogOn("10.1.2.4"));
    // After 301 s the entry is dropped and the request is checked again.
    clock += 1;
    EXPECT_TRUE(WrongDigestLogOn("10.1.2.3"));
}

TEST_F(ZorvLogin, AMatchingDigestClearsTheFailureCount) {
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(WrongDigestLogOn("10.9.9.9"));
    }
    {
        auto server = Server(AUTH_PASSWD, kKey, "10.9.9.9");
        auto client = Client(kKey);
        client->proto->NotifyOpen();
        Exchange(*client, *server);
        ASSERT_TRUE(server->proto->GetAuthFlag());
    }
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(WrongDigestLogOn("10.9.9.9"));
    }
    EXPECT_TRUE(WrongDigestLogOn("10.9.9.9"));  // the tenth failure counts, nothing locked yet
}

TEST_F(ZorvLogin, OldVersionRequestGetsTheNonceStepAndCannotBeReplayed) {
    // A 0x0100 request whose digest is keyed with its own transaction number, as a listener could have recorded.
    const std::string recorded =
        RegisterReq("VUZ#client", Hmac("VUZ#client:" + kKey, "TRANS-OLD"), "TRANS-OLD", 0x0100);
    auto s = Server(AUTH_PASSWD, kKey);
    s->Feed(recorded);
    auto out = s->TakeSent();
    ASSERT_EQ(out.size(), 1U);
    CZorvRegisterMsg rsp = Decode(out[0]);
    EXPECT_EQ(rsp.GetHeader().uiRspCode, static_cast<uint32_t>(KEP_LINK_NOT_AUTH));
    EXPECT_EQ(rsp.GetHeader().usiProtocolVersion, 0x0100);
    EXPECT_FALSE(s->proto->GetAuthFlag());

    // Replaying it again does not authenticate the link.
    s->Feed(recorded);
    EXPECT_EQ(s->proto->GetLoginState(), LOGIN_OK);
    EXPECT_FALSE(s->proto->GetAuthFlag());

    // A peer that knows the key answers the nonce and is authenticated.
    auto s2 = Server(AUTH_PASSWD, kKey);
    s2->Feed(recorded);
    const std::string nonce = Decode(s2->TakeSent()[0]).GetDeviceCode();
    s2->Feed(RegisterReq("VUZ#client", Hmac("VUZ#client:" + kKey, nonce), "TRANS-2", 0x0100));
    EXPECT_TRUE(s2->proto->GetAuthFlag());
}

TEST_F(ZorvLogin, LogOnRefusals) {
    {
        // The link's message handler refuses the log-on.
        struct Refuse : IMsgHandle {
            void HandlePkg(const std::string&, int, const std::string&, const char*, unsigned int) override {}
            bool OnLoginServer(const std::string&, int, const std::string&, const char*, unsigned int) override {
                return false;
            }
        };
        auto s = Server(AUTH_NONE, "");
        s->proto->SetMsgHandle(new Refuse());
        BP_MemInc(BP_MEM_ID_MAX);
        s->Feed(RegisterReq("VUZ#x", "", "T1"));
        EXPECT_EQ(s->link->closeCount, 1);
        EXPECT_TRUE(s->TakeSent().empty());
    }
    {
        // No random bytes for the nonce: the link is closed instead of using a predictable nonce.
        auto s = Server(AUTH_PASSWD, kKey);
        s->proto->randomWorks = false;
        s->Feed(RegisterReq("VUZ#x", std::string(64, 'a'), "T2"));
        EXPECT_EQ(s->link->closeCount, 1);
        EXPECT_TRUE(s->TakeSent().empty());
    }
    {
        // The new id is taken by another link of the element.
        auto s = Server(AUTH_NONE, "");
        s->element.AddLink("VUZ#dup", new zorvtest::FakeLink(::dup(s->peerFd)));
        s->Feed(RegisterReq("VUZ#dup", "", "T3"));
        EXPECT_EQ(s->link->closeCount, 1);
    }
    {
        // A client refused by the server closes its link.
        auto c = Client("");
        c->proto->NotifyOpen();
        c->TakeSent();
        CZorvRegisterMsg rsp(ZORV_BP_REGISTER_RSP, 0, "T4", 109100004, 0);
        rsp.SetDeviceCode("SCU#server");
        ACE_Message_Block mb;
        rsp.encode(&mb);
        c->Feed(std::string(mb.rd_ptr(), mb.length()));
        EXPECT_EQ(c->link->closeCount, 1);
    }
}

TEST_F(ZorvLogin, TimeLimits) {
    struct Case {
        const char* what;
        bool client;
        bool nonceAnswered;
    };
    for (const Case& c : {Case{"client without response", true, false}, Case{"server without request", false, false},
                          Case{"server waiting after its nonce", false, true}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Side> s;
        if (c.client) {
            s = Client("");
            s->proto->NotifyOpen();
        } else {
            s = Server(AUTH_PASSWD, kKey);
            if (c.nonceAnswered) {
                clock += 20;
                s->Feed(RegisterReq("VUZ#x", std::string(64, 'a'), "T"));
                ASSERT_EQ(s->proto->GetLoginState(), LOGIN_CHECK);
            }
        }
        clock += 30;
        s->proto->Routing();
        EXPECT_EQ(s->link->closeCount, 0);
        clock += 1;
        s->proto->Routing();
        EXPECT_EQ(s->link->closeCount, 1);
    }

    // Silence: more than 4 x heartbeat after the last message closes a logged-on link.
    auto server = Server(AUTH_NONE, "");
    auto client = Client("");
    client->proto->NotifyOpen();
    Exchange(*client, *server);
    ASSERT_EQ(server->proto->GetLoginState(), LOGIN_OK);
    clock += 40;
    server->proto->Routing();
    EXPECT_EQ(server->link->closeCount, 0);
    clock += 1;
    server->proto->Routing();
    EXPECT_EQ(server->link->closeCount, 1);
}

TEST_F(ZorvLogin, ClockSteppedBackResetsTimers) {
    auto server = Server(AUTH_NONE, "");
    auto client = Client("");
    client->proto->NotifyOpen();
    Exchange(*client, *server);
    ASSERT_EQ(client->proto->GetLoginState(), LOGIN_OK);
    clock -= 3600;
    client->proto->Routing();
    server->proto->Routing();
    EXPECT_EQ(client->link->sent.size(), 1U);  // keep-alive at once
    EXPECT_EQ(server->link->sent.size(), 0U);
    EXPECT_EQ(client->proto->GetLastHeartbeatStamp(), clock);
    EXPECT_EQ(server->proto->GetLastRecvTime(), clock);
    clock += 40;
    server->proto->Routing();
    client->proto->Routing();
    EXPECT_EQ(server->link->closeCount, 0);
    EXPECT_EQ(client->link->closeCount, 0);
}

TEST_F(ZorvLogin, KeepAliveBeforeLogOnIsNotAnswered) {
    auto s = Server(AUTH_NONE, "");
    s->Feed(KeepAlive(ZORV_KEEPALIVE_REQ));
    EXPECT_TRUE(s->TakeSent().empty());
    EXPECT_EQ(s->link->closeCount, 0);
}

// A register request with a 257-byte digest (413 bytes) is one the codec
// decodes with an empty digest: it reaches the log-on, which takes the link on
// unauthenticated, as for a request without digest.
TEST_F(ZorvLogin, RegisterWithAnOverlongDigestLogsOnUnauthenticated) {
    for (uint16_t version : {static_cast<uint16_t>(0x0101), static_cast<uint16_t>(0x0100)}) {
        SCOPED_TRACE(version);
        auto s = Server(AUTH_PASSWD, kKey);
        std::string req = RegisterReq("VUZ#long", "", "TL", version);
        req += std::string(257, 'd');
        const uint32_t length = htonl(static_cast<uint32_t>(req.size()));
        std::memcpy(&req[112], &length, 4);
        ASSERT_EQ(req.size(), 413U);
        s->Feed(req);
        ASSERT_EQ(s->link->sent.size(), 1U);
        CZorvRegisterMsg rsp = Decode(s->link->sent[0]);
        EXPECT_EQ(rsp.GetHeader().uiRspCode, 0U);
        EXPECT_STREQ(rsp.GetDeviceCode(), "SCU#server");
        EXPECT_EQ(s->proto->GetLoginState(), LOGIN_OK);
        EXPECT_FALSE(s->proto->GetAuthFlag());
        EXPECT_EQ(s->link->GetLinkID(), "VUZ#long");
        EXPECT_EQ(s->link->closeCount, 0);
    }
}
