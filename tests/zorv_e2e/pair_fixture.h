// A linked pair of framework processes started from the sample pair
// configuration: b serves on its listener, a links to it with its client
// element and takes local requests on its own listener.
#pragma once

#include "e2e_support.h"
#include "kep_test_util.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace e2e {

const char* const kLinkKey = "e2e-link-key-7Hq2Xw9Lp0";
const int kStartSeconds = 30;
// Logged by a's client link when b accepted its log-on (only the client
// writes "peer linkID=").
const char* const kClientLoggedOn = "peer linkID=VUZ#0001";

// The answer of the test service's relay request.
struct RelayResult {
    bool answered = false;
    uint32_t code = 0;     // response code of the relay answer itself
    unsigned rspType = 0;  // what the peer answered
    uint32_t rspCode = 0;
    std::string bodyHex;
};

inline std::string HexOf(const std::string& bytes) {
    static const char* const kDigits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0x0F];
    }
    return hex;
}

inline RelayResult Relay(ZorvPeer& control, int elemType, const std::string& linkId, unsigned msgType,
                         const std::string& body, int timeout = 5, bool compress = false) {
    const std::string xml = "<Content><ElemType>" + std::to_string(elemType) + "</ElemType><LinkId>" + linkId +
                            "</LinkId><MsgType>" + std::to_string(msgType) + "</MsgType><Body>" + body +
                            "</Body><Timeout>" + std::to_string(timeout) + "</Timeout><Compress>" +
                            (compress ? "1" : "0") + "</Compress></Content>";
    RelayResult result;
    Message answer;
    if (!control.Request(kRelayReq, XmlItem(xml), answer, timeout + 10)) {
        return result;
    }
    result.answered = answer.type == kRelayReq + kRspBase;
    result.code = answer.rspCode;
    const std::string text = answer.Body().size() > 6 ? answer.Body().substr(6) : std::string();
    result.rspType = static_cast<unsigned>(std::strtoul(XmlField(text, "RspType").c_str(), nullptr, 10));
    result.rspCode = static_cast<uint32_t>(std::strtoul(XmlField(text, "RspCode").c_str(), nullptr, 10));
    result.bodyHex = XmlField(text, "BodyHex");
    return result;
}

// Homes a and b below one temporary folder, on free ports, with short
// heartbeat settings (a link silent for more than 4 s is closed).
class PairTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Programs run by the tests (openssl s_client) must not wait on a terminal.
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::close(null);
        }
    }

    PairTest() : m_a(m_dir.path(), "a", 'a'), m_b(m_dir.path(), "b", 'b') {
        m_portA = kep::test::freeTcpPort();
        m_portB = kep::test::freeTcpPort();
        m_b.Edit("net.xml", "<ListenPort>9106</ListenPort>",
                 "<ListenPort>" + std::to_string(m_portB) + "</ListenPort>");
        m_a.Edit("net.xml", "<PeerPort>9106</PeerPort>", "<PeerPort>" + std::to_string(m_portB) + "</PeerPort>");
        m_a.Edit("net.xml", "<ListenPort>9107</ListenPort>",
                 "<ListenPort>" + std::to_string(m_portA) + "</ListenPort>");
        for (UnitHome* home : {&m_a, &m_b}) {
            home->Edit("net.xml", "<HeartbeatInterval>10</HeartbeatInterval>",
                       "<HeartbeatInterval>1</HeartbeatInterval>");
            home->Edit("net.xml", "<HeartbeatTimeout>30</HeartbeatTimeout>", "<HeartbeatTimeout>3</HeartbeatTimeout>");
        }
        m_a.Edit("net.xml", "<ReconnectInterval>3</ReconnectInterval>", "<ReconnectInterval>1</ReconnectInterval>");
    }

    // Stores the link keys in both homes, each encrypted under its unit's own key store.
    void SetKeys(const std::string& keyA = kLinkKey, const std::string& keyB = kLinkKey) {
        ASSERT_TRUE(m_a.UseLinkKey(keyA));
        ASSERT_TRUE(m_b.UseLinkKey(keyB));
    }

    void StartB() {
        m_pb.reset(new Process(m_b));
        ASSERT_TRUE(m_pb->WaitForOutput(kRunning, kStartSeconds)) << m_pb->Output();
    }
    void StartA() {
        m_pa.reset(new Process(m_a));
        ASSERT_TRUE(m_pa->WaitForOutput(kRunning, kStartSeconds)) << m_pa->Output();
    }
    // a's client link has logged on `times` times in all.
    bool WaitLinked(size_t times = 1) {
        return WaitUntil([&] { return m_a.LogCount(kClientLoggedOn) >= times; }, kStartSeconds);
    }
    void StartPair() {
        SetKeys();
        StartB();
        StartA();
        ASSERT_TRUE(WaitLinked()) << m_a.Logs();
    }

    // A plain peer logged on to a's listener, for the test service's requests.
    void Control(ZorvPeer& peer) {
        ASSERT_TRUE(peer.Connect(m_portA));
        const LogOnResult logOn = peer.LogOn("SCU#e2e-control-" + std::to_string(++m_controls), kLinkKey);
        ASSERT_TRUE(logOn.answered);
        ASSERT_EQ(0u, logOn.code);
    }

    kep::test::ScopedSystemRoot m_root;
    kep::test::TempDir m_dir{"zorv-e2e"};
    UnitHome m_a;
    UnitHome m_b;
    int m_portA = 0;
    int m_portB = 0;
    int m_controls = 0;
    std::unique_ptr<Process> m_pb;
    std::unique_ptr<Process> m_pa;
};

}  // namespace e2e
