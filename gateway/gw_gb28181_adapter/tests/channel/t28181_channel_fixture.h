// A started adapter with one device and one channel object on it, the device
// played by a UDP peer on loopback (or by SIPp) that answers requests. The
// SIP stack runs with T1 = 50 ms, so transaction time-outs end in 3.2 s.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "SipStack/SipMessageParser.h"
#include "SipTestPeer.h"
#include "kep_test_util.h"
#include "t28181_test_fixture.h"
#include "vuz_t28181_lens.h"

// The device side: takes the adapter's requests, answers each (once, with
// `code` and an optional body) and skips their retransmissions.
class DevicePeer {
public:
    uint16_t port() const { return m_peer.port(); }
    kep::test::SipTestPeer& peer() { return m_peer; }
    void SetAnswer(int code, const std::string& body = std::string(),
                   const std::string& contentType = "Application/MANSCDP+xml") {
        m_code = code;
        m_body = body;
        m_contentType = contentType;
    }
    // The next new request within ms; false on silence.
    bool Next(KepVesk::SipStack::SipParsedMessage& out, int ms = 3000) {
        for (int i = 0; i < 50; ++i) {
            const std::string text = m_peer.Recv(ms);
            if (text.empty()) return false;
            KepVesk::SipStack::SipParsedMessage msg;
            if (KepVesk::SipStack::SipMessageParser::Parse(text.data(), text.size(), msg) != 0 || !msg.isRequest)
                continue;
            if (msg.method != "ACK" && m_code > 0) Answer(msg, m_adapterPort);
            if (!m_seen.insert(msg.topBranch + msg.method).second) continue;
            out = msg;
            return true;
        }
        return false;
    }
    // Answers a request to the adapter at port `to`.
    void Answer(const KepVesk::SipStack::SipParsedMessage& msg, uint16_t to) {
        std::string text = "SIP/2.0 " + std::to_string(m_code) + " X\r\n";
        for (const std::string& via : msg.vias) text += "Via: " + via + "\r\n";
        text += "From: " + msg.fromHeader + "\r\nTo: " + msg.toHeader + (msg.toTag.empty() ? ";tag=dev" : "") +
                "\r\nCall-ID: " + msg.callId + "\r\nCSeq: " + msg.cseqNumber + " " + msg.cseqMethod + "\r\n";
        if (!m_body.empty()) text += "Content-Type: " + m_contentType + "\r\n";
        if (msg.method == "INVITE") text += "Contact: <sip:dev@127.0.0.1:" + std::to_string(port()) + ">\r\n";
        text += "Content-Length: " + std::to_string(m_body.size()) + "\r\n\r\n" + m_body;
        m_peer.Send(text, to);
    }
    // Where the adapter listens (answers go there).
    void SetAdapterPort(uint16_t port) { m_adapterPort = port; }

private:
    uint16_t m_adapterPort = 0;
    kep::test::SipTestPeer m_peer;
    std::set<std::string> m_seen;
    int m_code = 200;
    std::string m_body;
    std::string m_contentType;
};

class T28181ChannelTest : public T28181AdapterTest {
public:
    static constexpr const char* kCamera = "34020000001310000001";

protected:
    void PrepareConfig() override {
        kep::test::writeFile(ConfigDir() + "/sipstack_config.xml", "<Config><T1Ms>50</T1Ms></Config>");
    }
    void SetUp() override {
        T28181AdapterTest::SetUp();
        if (HasFatalFailure()) return;
        m_device.SetAdapterPort(m_port);
        PointDeviceAt(m_device.port());
        m_lens.reset(new CT28181Lens(kCamera, 1, *m_dev));
    }
    void TearDown() override {
        m_lens.reset();
        T28181AdapterTest::TearDown();
    }
    void PointDeviceAt(uint16_t port) {
        m_dev->SetIP("127.0.0.1");
        m_dev->SetPort(port);
    }

    DevicePeer m_device;
    std::unique_ptr<CT28181Lens> m_lens;
};
