// Two framework processes linked over loopback: log-on with the link key,
// requests between their services by transaction, keep-alive, restart of the
// serving process and the key exchange.
#include "pair_fixture.h"

#include <signal.h>

#include <string>

namespace e2e {
namespace {

struct RelayCase {
    const char* label;
    unsigned msgType;
    std::string body;
    bool compress;
    unsigned rspType;
    uint32_t rspCode;
    bool bodyBack;  // the answer carries the request's body item
};

TEST_F(PairTest, ServicesTalkAcrossTheLinkByTransaction) {
    ASSERT_NO_FATAL_FAILURE(StartPair());
    // The client proved the link key after one nonce step, and b matched its digest.
    EXPECT_GE(m_a.LogCount("not auth, need to login again."), 1u);
    EXPECT_GE(m_b.LogCount("peer LinkId = SCU#0001."), 1u);
    EXPECT_GE(m_b.LogCount("is cleared, remain Map size"), 1u);
    EXPECT_EQ(0u, m_b.LogCount("the digest is wrong"));

    ZorvPeer control;
    ASSERT_NO_FATAL_FAILURE(Control(control));
    std::string repetitive;
    for (int i = 0; repetitive.size() < 200000; ++i) {
        repetitive += "camera " + std::to_string(i % 97) + " online; ";
    }
    const RelayCase cases[] = {
        {"echo", kEchoReq, "hello across the link", false, kEchoReq + kRspBase, 0, true},
        // Inflated by b's protocol before its service sees it.
        {"compressed_echo", kEchoReq, repetitive, true, kEchoReq + kRspBase, 0, true},
        // Larger than a link's receive buffer (1 MiB).
        {"echo_beyond_receive_buffer", kEchoReq, std::string(1536 * 1024, 'y'), false, kEchoReq + kRspBase, 0, true},
        {"sink", kSinkReq, "dropped by b", false, kSinkReq + kRspBase, 0, false},
        // No service of b serves the type: b's protocol answers header-only.
        {"unsupported", 0x6F7E, "nobody serves this", false, 0x6F7E + kRspBase, kNotSupportMsg, false},
        {"unsupported_without_body", 0x6F7D, "", false, 0x6F7D + kRspBase, kNotSupportMsg, false},
    };
    for (const RelayCase& c : cases) {
        SCOPED_TRACE(c.label);
        const RelayResult r = Relay(control, kPeerElementType, kServerLinkId, c.msgType, c.body, 10, c.compress);
        ASSERT_TRUE(r.answered);
        EXPECT_EQ(0u, r.code);
        EXPECT_EQ(c.rspType, r.rspType);
        EXPECT_EQ(c.rspCode, r.rspCode);
        EXPECT_TRUE((c.bodyBack ? HexOf(XmlItem(c.body)) : std::string()) == r.bodyHex)
            << "answer body of " << r.bodyHex.size() / 2 << " bytes";
    }
    // The compressed request really travelled compressed.
    EXPECT_EQ(1u, m_b.LogCount("bTryUnzipRet = 1, bUnzipBoom =1"));
}

TEST_F(PairTest, WrongLinkKeyLogsOnUnauthenticatedAndRequestsAreRefused) {
    ASSERT_NO_FATAL_FAILURE(SetKeys("not-the-key-of-b", kLinkKey));
    ASSERT_NO_FATAL_FAILURE(StartB());
    ASSERT_NO_FATAL_FAILURE(StartA());
    ASSERT_TRUE(WaitLinked()) << m_a.Logs();
    ASSERT_TRUE(WaitUntil([&] { return m_b.LogCount("check digest fail") >= 1; }, kStartSeconds));

    // a's listener knows a's own key.
    ZorvPeer control;
    ASSERT_TRUE(control.Connect(m_portA));
    const LogOnResult logOn = control.LogOn("SCU#e2e-control", "not-the-key-of-b");
    ASSERT_EQ(0u, logOn.code);

    const RelayResult r = Relay(control, kPeerElementType, kServerLinkId, kEchoReq, "refused");
    ASSERT_TRUE(r.answered);
    EXPECT_EQ(kEchoReq + kRspBase, r.rspType);
    EXPECT_EQ(kLinkNotAuth, r.rspCode);
    EXPECT_TRUE(r.bodyHex.empty());
    EXPECT_GE(m_b.LogCount("link not auth."), 1u);
}

TEST_F(PairTest, KeepAlivesHoldLinksOpenAndASilentLinkIsClosed) {
    ASSERT_NO_FATAL_FAILURE(StartPair());
    ZorvPeer silent;
    ZorvPeer chatty;
    for (ZorvPeer* peer : {&silent, &chatty}) {
        ASSERT_TRUE(peer->Connect(m_portB));
        ASSERT_EQ(0u, peer->LogOn(peer == &silent ? "SCU#silent" : "SCU#chatty", kLinkKey).code);
    }
    // b closes the silent link once nothing came for more than 4 heartbeat
    // intervals; the chatty one keeps going on keep-alives alone.
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!closed && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(chatty.KeepAlive(5)) << m_b.Logs();
        closed = silent.WaitClosed(1);
    }
    ASSERT_TRUE(closed);
    EXPECT_EQ(1u, m_b.LogCount("zorv Hartbeat Timeout close connnect"));
    EXPECT_TRUE(chatty.KeepAlive(5));

    // The framework link was as idle as the silent peer: its client's
    // keep-alives held it open.
    ZorvPeer control;
    ASSERT_NO_FATAL_FAILURE(Control(control));
    const RelayResult r = Relay(control, kPeerElementType, kServerLinkId, kEchoReq, "still linked");
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(0u, r.rspCode);
    EXPECT_EQ(1u, m_a.LogCount(kClientLoggedOn));
}

TEST_F(PairTest, ClientLinksUpAgainAfterTheServingProcessRestarts) {
    ASSERT_NO_FATAL_FAILURE(StartPair());
    ZorvPeer control;
    ASSERT_NO_FATAL_FAILURE(Control(control));
    ASSERT_EQ(0u, Relay(control, kPeerElementType, kServerLinkId, kEchoReq, "before").rspCode);

    ASSERT_EQ(0, m_pb->Stop(SIGTERM, kStartSeconds)) << m_pb->Output();
    const RelayResult down = Relay(control, kPeerElementType, kServerLinkId, kEchoReq, "while down", 1);
    ASSERT_TRUE(down.answered);
    EXPECT_NE(0u, down.code);

    ASSERT_NO_FATAL_FAILURE(StartB());
    ASSERT_TRUE(WaitLinked(2)) << m_a.Logs();
    RelayResult after;
    EXPECT_TRUE(WaitUntil(
        [&] {
            after = Relay(control, kPeerElementType, kServerLinkId, kEchoReq, "after", 2);
            return after.answered && after.code == 0 && after.rspCode == 0;
        },
        kStartSeconds, 200));
    EXPECT_EQ(HexOf(XmlItem("after")), after.bodyHex);
}

TEST_F(PairTest, ProcessesAgreeAKeyAndPassAnEncryptedField) {
    ASSERT_NO_FATAL_FAILURE(StartPair());
    ZorvPeer control;
    ASSERT_NO_FATAL_FAILURE(Control(control));
    const std::string field = "field-secret-4711";
    const std::string xml = "<Content><ElemType>" + std::to_string(kPeerElementType) + "</ElemType><LinkId>" +
                            kServerLinkId + "</LinkId><Field>" + field + "</Field></Content>";
    Message answer;
    ASSERT_TRUE(control.Request(kKeyxReq, XmlItem(xml), answer, 40)) << m_a.Logs();
    ASSERT_EQ(kKeyxReq + kRspBase, answer.type);
    const std::string text = answer.Body().substr(6);
    EXPECT_EQ("0", XmlField(text, "Result")) << text;
    // b decrypted the field with the key filed under the exchange's id and
    // answered under the same key.
    EXPECT_EQ("ack:" + field, XmlField(text, "Reply"));
    const std::string cipher = XmlField(text, "Cipher");
    EXPECT_EQ(std::string::npos, cipher.find(field));
    // Generation 3: random IV in Base64 after "$#".
    EXPECT_NE(std::string::npos, cipher.find("$#")) << cipher;
}

}  // namespace
}  // namespace e2e
