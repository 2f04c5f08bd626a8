// CHttpsClient against a local python3 TLS server with test CAs.
#include "https_client.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>

#include "BPDirectory.h"
#include "KepErrorCode.h"
#include "https_test_server.h"

using httpstest::TestPki;
using httpstest::TlsServer;

namespace {

class HttpsClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        signal(SIGPIPE, SIG_IGN);  // as in every framework process
        s_pki = new TestPki();
    }
    static void TearDownTestSuite() {
        delete s_pki;
        s_pki = nullptr;
    }
    static TestPki* s_pki;
};
TestPki* HttpsClientTest::s_pki = nullptr;

const char REQUEST[] = "POST /p HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc";

}  // namespace

TEST_F(HttpsClientTest, CertificateCases) {
    ASSERT_TRUE(s_pki->Ok());
    struct Case {
        const char* name;
        const char* cert;
        bool check;
        int expect;
    } cases[] = {
        {"good certificate, checked", "good", true, KEP_SUCCEED},
        {"another CA's certificate", "otherca", true, KEP_FAIL},
        {"certificate for another host", "wrongname", true, KEP_FAIL},
        {"self-signed, checked", "self", true, KEP_FAIL},
        {"self-signed, check switched off", "self", false, KEP_SUCCEED},
        {"no certificate, check switched off", "anon", false, KEP_FAIL},
    };
    for (const Case& c : cases) {
        TlsServer server(*s_pki, c.cert, std::strcmp(c.cert, "anon") == 0 ? "anon" : "ok");
        CHttpsClient client;
        client.SetCAFile(s_pki->CaFile());
        client.SetCheckCA(c.check);
        EXPECT_EQ(c.expect, client.Connect("127.0.0.1", static_cast<unsigned short>(server.Port()))) << c.name;
        EXPECT_EQ(c.expect == KEP_SUCCEED, client.IsConnected()) << c.name;
        if (client.IsConnected()) {
            ASSERT_EQ(KEP_SUCCEED, client.Send(REQUEST, sizeof(REQUEST) - 1));
            char buf[256] = {};
            unsigned long got = 0;
            ASSERT_EQ(KEP_SUCCEED, client.Recv(buf, sizeof(buf) - 1, got)) << c.name;
            EXPECT_EQ(0, std::strncmp(buf, "HTTP/1.1 200", 12)) << buf;
        }
    }
}

TEST_F(HttpsClientTest, DefaultCaFileFromConfigurationFolder) {
    kep::test::TempDir home("httpshome");
    kep::test::writeFile(home.file("config/omu_portal/cacert.pem"), kep::test::readFile(s_pki->CaFile()));
    set_home_directory(home.path());
    TlsServer server(*s_pki, "good", "ok");
    CHttpsClient client;  // checks by default
    EXPECT_EQ(KEP_SUCCEED, client.Connect("localhost", static_cast<unsigned short>(server.Port())));
    TlsServer other(*s_pki, "otherca", "ok");
    CHttpsClient client2;
    EXPECT_EQ(KEP_FAIL, client2.Connect("127.0.0.1", static_cast<unsigned short>(other.Port())));
    set_home_directory("");
}

TEST_F(HttpsClientTest, SilentServerTimesOutAndStaysConnected) {
    TlsServer server(*s_pki, "good", "silent");
    CHttpsClient client;
    client.SetCAFile(s_pki->CaFile());
    ASSERT_EQ(KEP_SUCCEED, client.Connect("127.0.0.1", static_cast<unsigned short>(server.Port())));
    ASSERT_EQ(KEP_SUCCEED, client.Send(REQUEST, sizeof(REQUEST) - 1));
    char buf[64];
    unsigned long got = 0;
    EXPECT_EQ(KEP_NET_RECV_ERROR, client.Recv(buf, sizeof(buf), got));
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(HttpsClientTest, ServerClosingEarlyClosesClient) {
    TlsServer server(*s_pki, "good", "early");
    CHttpsClient client;
    client.SetCAFile(s_pki->CaFile());
    int rc = client.Connect("127.0.0.1", static_cast<unsigned short>(server.Port()));
    if (rc == KEP_SUCCEED) {
        // The close may already show on the send; at the latest the read sees it.
        int sent = client.Send(REQUEST, sizeof(REQUEST) - 1);
        if (sent == KEP_SUCCEED) {
            char buf[64];
            unsigned long got = 0;
            EXPECT_EQ(KEP_NET_CONNECT_ERROR, client.Recv(buf, sizeof(buf), got));
        } else {
            EXPECT_EQ(KEP_NET_CONNECT_ERROR, sent);
        }
    } else {
        EXPECT_EQ(KEP_FAIL, rc);
    }
    EXPECT_FALSE(client.IsConnected());
}

TEST_F(HttpsClientTest, ArgumentsAndUnconnectedUse) {
    CHttpsClient client;
    client.Close();  // never connected: harmless
    char buf[4];
    unsigned long got = 0;
    EXPECT_EQ(KEP_PARA_INVALID, client.Send(nullptr, 3));
    EXPECT_EQ(KEP_PARA_INVALID, client.Send(buf, 0));
    EXPECT_EQ(KEP_PARA_INVALID, client.Recv(nullptr, 3, got));
    EXPECT_EQ(KEP_NET_CONNECT_ERROR, client.Send(buf, 1));
    EXPECT_EQ(KEP_NET_CONNECT_ERROR, client.Recv(buf, 1, got));
    EXPECT_EQ(KEP_FAIL, client.Connect("127.0.0.1", static_cast<unsigned short>(kep::test::freeTcpPort())));
    EXPECT_TRUE(CHttpsClient::IsLinkOk(EAGAIN));
    EXPECT_TRUE(CHttpsClient::IsLinkOk(EINTR));
    EXPECT_FALSE(CHttpsClient::IsLinkOk(ECONNRESET));
}
