// The serving process of the pair against plain peers: digest failures per
// address, links that never log on or never authenticate, malformed and
// refused input; the process keeps serving its other links throughout.
#include "pair_fixture.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

namespace e2e {
namespace {

const char* const kWrongKey = "wrong-link-key";

class ServerTest : public PairTest {
protected:
    void StartServer() {
        ASSERT_NO_FATAL_FAILURE(SetKeys());
        ASSERT_NO_FATAL_FAILURE(StartB());
    }

    // A peer of `source` logged on with `key`; the result of its log-on.
    LogOnResult LogOnFrom(ZorvPeer& peer, const std::string& source, const std::string& linkId,
                          const std::string& key) {
        if (!peer.Connect(m_portB, source)) {
            ADD_FAILURE() << "no connection from " << source;
            return LogOnResult();
        }
        return peer.LogOn(linkId, key);
    }

    bool Echoes(ZorvPeer& peer, const std::string& text) {
        Message answer;
        return peer.Request(kEchoReq, XmlItem(text), answer, 10) && answer.type == kEchoReq + kRspBase &&
               answer.rspCode == 0 && answer.Body() == XmlItem(text);
    }

    bool WaitForLog(const std::string& text, size_t before) {
        return WaitUntil([&] { return m_b.LogCount(text) > before; }, 20);
    }
};

TEST_F(ServerTest, TenWrongDigestsLockTheAddressAndAMatchClearsItsCount) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    int n = 0;
    auto wrongLogOns = [&](int times) {
        for (int i = 0; i < times; ++i) {
            ZorvPeer peer;
            const LogOnResult r = LogOnFrom(peer, "127.0.0.1", "SCU#wrong-" + std::to_string(++n), kWrongKey);
            // A wrong digest still logs on, unauthenticated.
            ASSERT_TRUE(r.answered) << "attempt " << n;
            ASSERT_EQ(1, r.nonceSteps);
            ASSERT_EQ(0u, r.code);
        }
    };
    ASSERT_NO_FATAL_FAILURE(wrongLogOns(9));
    {
        // A match clears the address's count.
        ZorvPeer peer;
        ASSERT_EQ(0u, LogOnFrom(peer, "127.0.0.1", "SCU#right-1", kLinkKey).code);
        EXPECT_TRUE(Echoes(peer, "authenticated"));
    }
    ASSERT_NO_FATAL_FAILURE(wrongLogOns(9));
    {
        // The last wrong one of ten: logged on but unauthenticated, so a request
        // is answered with KEP_LINK_NOT_AUTH and the link closed.
        ZorvPeer peer;
        const LogOnResult r = LogOnFrom(peer, "127.0.0.1", "SCU#wrong-last", kWrongKey);
        ASSERT_EQ(0u, r.code);
        Message answer;
        ASSERT_TRUE(peer.Request(kEchoReq, XmlItem("refused"), answer));
        EXPECT_EQ(kEchoReq + kRspBase, answer.type);
        EXPECT_EQ(kLinkNotAuth, answer.rspCode);
        EXPECT_EQ(116u, answer.raw.size());
        EXPECT_TRUE(peer.WaitClosed(10));
    }
    {
        // Locked now: even the right digest gets no answer after the nonce.
        ZorvPeer peer;
        const LogOnResult r = LogOnFrom(peer, "127.0.0.1", "SCU#right-2", kLinkKey);
        EXPECT_EQ(1, r.nonceSteps);
        EXPECT_FALSE(r.answered);
        EXPECT_TRUE(peer.WaitClosed(10));
        EXPECT_GE(m_b.LogCount("Client IP or link id is locked."), 1u);
    }
    {
        // The lock belongs to that address only.
        ZorvPeer peer;
        const LogOnResult r = LogOnFrom(peer, "127.0.0.2", "SCU#other-address", kLinkKey);
        ASSERT_TRUE(r.answered);
        EXPECT_EQ(0u, r.code);
        EXPECT_TRUE(Echoes(peer, "other address"));
    }
}

TEST_F(ServerTest, UnsupportedRequestGetsAHeaderOnlyAnswer) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ZorvPeer peer;
    ASSERT_EQ(0u, LogOnFrom(peer, "127.0.0.1", "SCU#plain", kLinkKey).code);
    const std::string transId = NewTransId();
    ASSERT_TRUE(peer.Send(0x6F7E, transId, XmlItem("<Content>nobody</Content>")));
    Message answer;
    ASSERT_TRUE(peer.Receive(answer, 10));
    EXPECT_EQ(0x6F7E + kRspBase, answer.type);
    EXPECT_EQ(kNotSupportMsg, answer.rspCode);
    EXPECT_EQ(transId, answer.transId);
    EXPECT_EQ(116u, answer.raw.size());
    EXPECT_TRUE(Echoes(peer, "link stays"));
}

struct SilentCase {
    const char* label;
    std::function<std::string()> bytes;  // what the peer sends after connecting
    bool nonceFirst;                     // the server answers with a nonce, then waits
};

std::string RegisterWithDigest() {
    std::string body(40, '\0');
    body.replace(0, 12, "SCU#no-reply");
    return MakeHeader(0x0000, NewTransId(), 116 + 40 + 64, 0x0101, 0, 1) + body + std::string(64, 'f');
}

TEST_F(ServerTest, LinkThatNeverLogsOnIsClosedAfterTheRegisterTimeOut) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const SilentCase cases[] = {
        {"nothing", [] { return std::string(); }, false},
        {"half_a_header", [] { return MakeHeader(0x0000, NewTransId(), 156).substr(0, 60); }, false},
        {"truncated_register",
         [] { return MakeHeader(0x0000, NewTransId(), 220, 0x0101, 0, 1) + std::string(34, 'x'); }, false},
        // Dropped before log-on, never answered.
        {"keep_alive_first", [] { return MakeHeader(0x0002, std::string(), 116); }, false},
        // The wait for the second register request is bounded as well.
        {"silent_after_the_nonce", RegisterWithDigest, true},
    };
    const size_t count = sizeof(cases) / sizeof(cases[0]);
    const size_t before = m_b.LogCount("zorv login recv Timeout close connnect");
    ZorvPeer peers[count];
    for (size_t i = 0; i < count; ++i) {
        ASSERT_TRUE(peers[i].Connect(m_portB));
        ASSERT_TRUE(peers[i].SendRaw(cases[i].bytes()));
    }
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].label);
        if (cases[i].nonceFirst) {
            Message nonce;
            ASSERT_TRUE(peers[i].Receive(nonce, 10));
            EXPECT_EQ(kLinkNotAuth, nonce.rspCode);
        }
        Message nothing;
        EXPECT_FALSE(peers[i].Receive(nothing, 20));  // no (further) answer, then closed
        EXPECT_TRUE(peers[i].WaitClosed(20));
    }
    EXPECT_EQ(before + count, m_b.LogCount("zorv login recv Timeout close connnect"));
}

enum class Outcome {
    kServesOn,         // the link stays open and then serves a proper request
    kClosed,           // the link is closed without an answer
    kRefusedAndClosed  // a 116-byte answer with KEP_LINK_NOT_AUTH, then closed
};

struct MalformedCase {
    const char* label;
    const char* logOnKey;  // null: not logged on; "": logged on without digest
    std::function<std::string()> bytes;
    const char* logged;  // the server's log line for the refusal
    Outcome outcome;
};

std::string Whole(uint16_t type, const std::string& body, uint8_t reserve0 = 0) {
    return MakeHeader(type, NewTransId(), static_cast<uint32_t>(116 + body.size()), 0x0100, reserve0) + body;
}

TEST_F(ServerTest, MalformedInputIsRefusedWhileOtherLinksAreServed) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ZorvPeer witness;
    ASSERT_EQ(0u, LogOnFrom(witness, "127.0.0.1", "SCU#witness", kLinkKey).code);

    const MalformedCase cases[] = {
        {"length_below_header", kLinkKey, [] { return MakeHeader(kEchoReq, NewTransId(), 115); },
         "Massage Packet Length:115", Outcome::kServesOn},
        {"length_at_limit", kLinkKey, [] { return MakeHeader(kEchoReq, NewTransId(), 104857600); },
         "Massage Packet Length:104857600", Outcome::kServesOn},
        {"length_all_ones", kLinkKey, [] { return MakeHeader(kEchoReq, NewTransId(), 0xFFFFFFFFu); },
         "Massage Packet Length:-1", Outcome::kServesOn},
        {"register_larger_than_its_form", nullptr,
         [] { return MakeHeader(0x0000, NewTransId(), 100000, 0x0101, 0, 1); }, "Massage Packet Length:100000",
         Outcome::kServesOn},
        {"compressed_garbage", kLinkKey, [] { return Whole(kEchoReq, std::string(64, '\x5A'), 1); }, "from vesk fail",
         Outcome::kServesOn},
        {"response_nobody_waits_for", kLinkKey, [] { return Whole(kEchoReq + kRspBase, "stray"); }, "Msgtype[0xff01]",
         Outcome::kServesOn},
        {"request_before_log_on", nullptr, [] { return Whole(kEchoReq, XmlItem("early")); }, "fail to login",
         Outcome::kClosed},
        {"register_without_device_code", nullptr,
         [] { return MakeHeader(0x0000, NewTransId(), 120, 0x0101, 0, 1) + "abcd"; }, "decode register request failed.",
         Outcome::kClosed},
        {"request_on_unauthenticated_link", "", [] { return Whole(kEchoReq, XmlItem("no digest")); }, "link not auth.",
         Outcome::kRefusedAndClosed},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.label);
        ZorvPeer peer;
        ASSERT_TRUE(peer.Connect(m_portB));
        if (c.logOnKey != nullptr) {
            ASSERT_EQ(0u, peer.LogOn(std::string("SCU#") + c.label, c.logOnKey).code);
        }
        const size_t before = m_b.LogCount(c.logged);
        ASSERT_TRUE(peer.SendRaw(c.bytes()));
        EXPECT_TRUE(WaitForLog(c.logged, before)) << m_b.Logs();
        switch (c.outcome) {
            case Outcome::kServesOn:
                if (c.logOnKey == nullptr) {
                    EXPECT_EQ(0u, peer.LogOn(std::string("SCU#") + c.label, kLinkKey).code);
                }
                EXPECT_TRUE(Echoes(peer, "after the damage"));
                break;
            case Outcome::kClosed: {
                Message nothing;
                EXPECT_FALSE(peer.Receive(nothing, 10));
                EXPECT_TRUE(peer.WaitClosed(10));
                break;
            }
            case Outcome::kRefusedAndClosed: {
                Message answer;
                ASSERT_TRUE(peer.Receive(answer, 10));
                EXPECT_EQ(kEchoReq + kRspBase, answer.type);
                EXPECT_EQ(kLinkNotAuth, answer.rspCode);
                EXPECT_EQ(116u, answer.raw.size());
                EXPECT_TRUE(peer.WaitClosed(10));
                break;
            }
        }
        EXPECT_TRUE(Echoes(witness, std::string("witness after ") + c.label));
    }
}

TEST_F(ServerTest, MessageSplitAcrossWritesIsServedOnceAndOthersMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ZorvPeer witness;
    ZorvPeer slow;
    ASSERT_EQ(0u, LogOnFrom(witness, "127.0.0.1", "SCU#witness", kLinkKey).code);
    ASSERT_EQ(0u, LogOnFrom(slow, "127.0.0.1", "SCU#slow", kLinkKey).code);
    const std::string transId = NewTransId();
    const std::string body = XmlItem(std::string(3000, 'b'));
    const std::string whole = MakeHeader(kEchoReq, transId, static_cast<uint32_t>(116 + body.size())) + body;
    // Three parts: inside the header, inside the body, the rest.
    const size_t cuts[] = {0, 50, 1500, whole.size()};
    for (int part = 0; part < 3; ++part) {
        ASSERT_TRUE(slow.SendRaw(whole.substr(cuts[part], cuts[part + 1] - cuts[part])));
        if (part < 2) {
            // While the message is incomplete, nothing comes back and the
            // other link is served.
            EXPECT_TRUE(Echoes(witness, "meanwhile " + std::to_string(part)));
            Message early;
            EXPECT_FALSE(slow.Receive(early, 1));
        }
    }
    Message answer;
    ASSERT_TRUE(slow.Receive(answer, 10));
    EXPECT_EQ(transId, answer.transId);
    EXPECT_EQ(body, answer.Body());
    EXPECT_TRUE(slow.KeepAlive(5));  // no second answer came before the keep-alive's
}

TEST_F(ServerTest, UnauthenticatedLinkIsClosedAfterSixtySecondsAndPassesOnlyItsListedRequests) {
    ASSERT_NO_FATAL_FAILURE(SetKeys());
    // Echo requests may pass before authentication.
    ASSERT_TRUE(m_b.Edit("net.xml", "</Key>", "</Key><MessageList><MessageType>0x6F01</MessageType></MessageList>"));
    ASSERT_NO_FATAL_FAILURE(StartB());

    ZorvPeer unauthenticated;
    ZorvPeer authenticated;
    const auto opened = std::chrono::steady_clock::now();
    const LogOnResult noDigest = LogOnFrom(unauthenticated, "127.0.0.1", "SCU#no-digest", "");
    ASSERT_TRUE(noDigest.answered);
    EXPECT_EQ(0, noDigest.nonceSteps);
    EXPECT_EQ(0u, noDigest.code);
    ASSERT_EQ(0u, LogOnFrom(authenticated, "127.0.0.1", "SCU#with-digest", kLinkKey).code);
    EXPECT_TRUE(Echoes(unauthenticated, "listed type passes"));

    bool closed = false;
    const auto deadline = opened + std::chrono::seconds(100);
    while (!closed && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(authenticated.KeepAlive(5));
        if (!unauthenticated.KeepAlive(5)) {
            closed = unauthenticated.WaitClosed(5);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(closed);
    const auto lived = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - opened);
    EXPECT_GE(lived.count(), 55);  // not before the limit (whole seconds on the server's clock)
    EXPECT_EQ(1u, m_b.LogCount("zorv link auth timeout close connnect"));
    EXPECT_TRUE(Echoes(authenticated, "still authenticated"));
}

// Virtual memory of a process in KiB (VmSize), 0 when unknown.
long VirtualKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 7, "VmSize:") == 0) {
            return std::strtol(line.c_str() + 7, nullptr, 10);
        }
    }
    return 0;
}

// A logged-on peer announcing bodies far above the configured size (16 MiB by
// default) and then stalling makes the server take nothing of that size; the
// other links are served meanwhile, and each such link goes on once the
// announced bytes have passed.
TEST_F(ServerTest, HugeAnnouncedBodiesThenStallingHoldNoMemory) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ZorvPeer witness;
    ASSERT_EQ(0u, LogOnFrom(witness, "127.0.0.1", "SCU#witness", kLinkKey).code);
    ASSERT_TRUE(Echoes(witness, "before"));
    const long before = VirtualKiB(m_pb->Pid());
    ASSERT_GT(before, 0);

    const int kStallers = 4;
    ZorvPeer stallers[kStallers];
    const size_t logged = m_b.LogCount("skipped");
    for (int i = 0; i < kStallers; ++i) {
        ASSERT_EQ(0u, LogOnFrom(stallers[i], "127.0.0.1", "SCU#staller-" + std::to_string(i), kLinkKey).code);
        ASSERT_TRUE(stallers[i].SendRaw(MakeHeader(kEchoReq, NewTransId(), 104857599) + std::string(1000, 'h')));
    }
    ASSERT_TRUE(WaitUntil([&] { return m_b.LogCount("skipped") >= logged + kStallers; }, 20)) << m_b.Logs();
    EXPECT_TRUE(Echoes(witness, "while they stall"));
    // Four bodies of 100 MiB would have added 400 MiB.
    EXPECT_LT(VirtualKiB(m_pb->Pid()) - before, 64 * 1024);

    // A body just above the limit passes by whole, and the link serves the next request.
    ZorvPeer over;
    ASSERT_EQ(0u, LogOnFrom(over, "127.0.0.1", "SCU#over", kLinkKey).code);
    const std::string body(16 * 1024 * 1024 + 1, 'o');
    ASSERT_TRUE(over.SendRaw(MakeHeader(kEchoReq, NewTransId(), static_cast<uint32_t>(116 + body.size())) + body));
    EXPECT_TRUE(Echoes(over, "after the skipped body"));
    EXPECT_TRUE(Echoes(witness, "after"));
}

}  // namespace
}  // namespace e2e
