// RTSP OPTIONS and DESCRIBE, the authenticator and the SDP parser against
// GStreamer's RTSP server (started by the test through Python), with no
// authentication, Basic and Digest, a wrong password, and a peer whose 401
// carries no usable challenge.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "VuzAuthenticator.h"
#include "VuzCommonSession.h"
#include "VuzRtspMethodDescribe.h"
#include "VuzRtspMethodOptions.h"
#include "VuzSdp.h"
#include "VuzSocketStream.h"
#include "kep_process_test_util.h"
#include "test_decrypter.h"

namespace {

bool HaveGstRtspServer() {
    static int have = -1;
    if (have < 0) {
        have = kep::test::runCommand({"/usr/bin/python3", "-c",
                                      "import gi; gi.require_version('GstRtspServer','1.0'); "
                                      "from gi.repository import GstRtspServer"}) == 0;
    }
    return have == 1;
}

class RtspPeer {
public:
    explicit RtspPeer(const char* mode) : m_child("/usr/bin/python3", {RTSP_SERVER_SCRIPT, mode}) {
        if (m_child.WaitForOutput("PORT ", 20)) {
            const std::string& out = m_child.Output();
            m_port = std::atoi(out.c_str() + out.find("PORT ") + 5);
        }
    }
    int Port() const { return m_port; }
    std::string Url() const { return "rtsp://127.0.0.1:" + std::to_string(m_port) + "/test"; }

private:
    kep::test::ChildProcess m_child;
    int m_port = 0;
};

// One request on the connection: build, send, read the header block (and
// whatever body came with it) and parse.
int Exchange(CCommonSocketStream& sock, CCommonRtspMethodBase& method, int cseq, std::string* raw = nullptr) {
    method.SetSendParam("CSeq", cseq);
    method.BuidSendPack();
    char pack[2048];
    const int len = method.GetSendPack(pack, sizeof(pack));
    if (len <= 1 || sock.Send(pack, static_cast<ACE_UINT32>(len)) != len) return -1000;
    std::string answer;
    char buf[4096];
    while (answer.find("\r\n\r\n") == std::string::npos) {
        const int n = sock.Recv(buf, sizeof(buf) - 1, 0);
        if (n <= 0) return -1001;
        answer.append(buf, n);
    }
    if (raw != nullptr) *raw = answer;
    if (method.SetRecvPack(answer.c_str(), static_cast<int>(answer.size())) != 0) return -1002;
    return method.ParseRecvPack();
}

// OPTIONS then DESCRIBE, answering one challenge with the authenticator.
struct Conversation {
    int options = -1;
    int describe = -1;
    int describeRetry = -1;
    std::string firstAuthorization;
    std::unique_ptr<CCommonRtspMethodDescribe> method;
};

Conversation Talk(RtspPeer& peer, const char* storedPassword) {
    Conversation c;
    CCommonSocketStream sock;
    if (sock.Connect("127.0.0.1", static_cast<ACE_UINT16>(peer.Port()), 0) != 0) return c;
    sock.SetTimeout(RECV_TYPE, ACE_Time_Value(5, 0));
    CCommonRtspMethodOptions options("OPTIONS");
    options.Init();
    options.SetUrl(peer.Url().c_str());
    c.options = Exchange(sock, options, 1);

    c.method.reset(new CCommonRtspMethodDescribe("DESCRIBE"));
    CCommonRtspMethodDescribe& describe = *c.method;
    describe.Init();
    describe.SetSocketStream(&sock);
    describe.SetUrl(peer.Url().c_str());
    describe.SetSendParam("Accept", "application/sdp");
    CCommonAuthenticator auth("admin", storedPassword, false);
    char* first = auth.CreateCCommonAuthenticatorString("DESCRIBE", peer.Url().c_str());
    c.firstAuthorization = first != nullptr ? first : "<null>";
    delete[] first;
    c.describe = Exchange(sock, describe, 2);
    if (c.describe == CCommonRtspMethodBase::RTSP_UNAUTHORIZED) {
        std::string realm, nonce, algo;
        describe.GetRealmAndNonce(realm, nonce, algo);
        auth.SetRealmAndNonce(realm.c_str(), nonce.c_str(), algo.empty() ? nullptr : algo.c_str());
        char* value = auth.CreateCCommonAuthenticatorString("DESCRIBE", peer.Url().c_str());
        if (value != nullptr && value[0] != '\0') {
            describe.SetSendParam("Authorization", value);
            c.describeRetry = Exchange(sock, describe, 3);
        }
        delete[] value;
    }
    sock.Close();
    return c;
}

void ExpectTestStream(CCommonRtspMethodDescribe& describe) {
    const std::list<CCommonSession*>* sessions = describe.GetSessionList();
    ASSERT_NE(nullptr, sessions);
    ASSERT_EQ(1u, sessions->size());
    const CCommonSession* video = sessions->front();
    EXPECT_STREQ("video", video->m_szSessionName);
    EXPECT_STREQ("RTP/AVP", video->m_szSessionType);
    EXPECT_NE(nullptr, std::strstr(video->m_szCtrlPath, "stream=0"));
    char rtpmap[128];
    ASSERT_EQ(0, describe.m_pSdp->GetMediaElementA("video", "rtpmap", rtpmap, sizeof(rtpmap)));
    EXPECT_STREQ("96 H264/90000", rtpmap);
    char range[64];
    EXPECT_EQ(0, describe.GetRangeInfo(range, sizeof(range)));
}

class RtspGstreamer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveGstRtspServer()) GTEST_SKIP() << "GStreamer RTSP server for Python not installed";
    }
    TestDecrypter m_decrypter;
};

TEST_F(RtspGstreamer, NoAuthentication) {
    RtspPeer peer("none");
    ASSERT_GT(peer.Port(), 0);
    Conversation c = Talk(peer, "enc:secret");
    EXPECT_EQ(0, c.options);
    EXPECT_EQ("", c.firstAuthorization);  // nothing sent before the server asks
    ASSERT_EQ(0, c.describe);
    ExpectTestStream(*c.method);
}

TEST_F(RtspGstreamer, BasicAfterTheChallenge) {
    RtspPeer peer("basic");
    ASSERT_GT(peer.Port(), 0);
    Conversation c = Talk(peer, "enc:secret");
    EXPECT_EQ(0, c.options);  // GStreamer answers OPTIONS without credentials
    EXPECT_EQ("", c.firstAuthorization);
    EXPECT_EQ(CCommonRtspMethodBase::RTSP_UNAUTHORIZED, c.describe);
    ASSERT_EQ(0, c.describeRetry);
    ExpectTestStream(*c.method);
}

TEST_F(RtspGstreamer, DigestAfterTheChallenge) {
    RtspPeer peer("digest");
    ASSERT_GT(peer.Port(), 0);
    Conversation c = Talk(peer, "enc:secret");
    EXPECT_EQ(CCommonRtspMethodBase::RTSP_UNAUTHORIZED, c.describe);
    ASSERT_EQ(0, c.describeRetry);
    ExpectTestStream(*c.method);
}

TEST_F(RtspGstreamer, WrongPasswordIsRefusedAgain) {
    for (const char* mode : {"basic", "digest"}) {
        RtspPeer peer(mode);
        ASSERT_GT(peer.Port(), 0);
        Conversation c = Talk(peer, "enc:wrong");
        EXPECT_EQ(CCommonRtspMethodBase::RTSP_UNAUTHORIZED, c.describe) << mode;
        EXPECT_EQ(CCommonRtspMethodBase::RTSP_UNAUTHORIZED, c.describeRetry) << mode;
        EXPECT_TRUE(c.method->GetSessionList()->empty()) << mode;
    }
}

TEST_F(RtspGstreamer, ChallengeWithoutRealmFails) {
    RtspPeer peer("badchallenge");
    ASSERT_GT(peer.Port(), 0);
    Conversation c = Talk(peer, "enc:secret");
    EXPECT_EQ(1, c.options);
    EXPECT_EQ(1, c.describe);
    EXPECT_EQ(-1, c.describeRetry);  // nothing to answer
}

// A DESCRIBE answer whose body arrives later on the connection.
TEST_F(RtspGstreamer, DescribeBodyReadFromTheConnection) {
    RtspPeer peer("none");
    ASSERT_GT(peer.Port(), 0);
    CCommonSocketStream sock;
    ASSERT_EQ(0, sock.Connect("127.0.0.1", static_cast<ACE_UINT16>(peer.Port()), 0));
    CCommonRtspMethodDescribe describe("DESCRIBE");
    describe.Init();
    describe.SetUrl(peer.Url().c_str());
    describe.SetSendParam("CSeq", 1);
    describe.BuidSendPack();
    char pack[2048];
    const int len = describe.GetSendPack(pack, sizeof(pack));
    ASSERT_EQ(len, sock.Send(pack, len));
    // Read the header block only, byte by byte, so the body stays on the socket.
    std::string header;
    char ch;
    while (header.size() < 4 || header.compare(header.size() - 4, 4, "\r\n\r\n") != 0) {
        ASSERT_EQ(1, sock.Recv(&ch, 1, 0));
        header += ch;
    }
    ASSERT_EQ(0, describe.SetRecvPack(header.c_str(), static_cast<int>(header.size())));
    EXPECT_EQ(1, describe.ParseRecvPack());  // no connection set
    ASSERT_EQ(0, describe.SetRecvPack(header.c_str(), static_cast<int>(header.size())));
    describe.SetSocketStream(&sock);
    ASSERT_EQ(0, describe.ParseRecvPack());
    ExpectTestStream(describe);
    sock.Close();
}

}  // namespace
