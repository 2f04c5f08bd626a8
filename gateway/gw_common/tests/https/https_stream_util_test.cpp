// CHttpsStreamUtil: URL and answer parsing tables, uploads to a local TLS server.
#include "https_stream_util.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>

#include "KepErrorCode.h"
#include "https_test_server.h"

using httpstest::TestPki;
using httpstest::TlsServer;

TEST(HttpsStreamUtilParse, Urls) {
    struct Case {
        const char* name;
        const char* url;
        int rc;
        const char* host;
        unsigned short port;
        const char* path;
        const char* session;
    } cases[] = {
        {"upper-case scheme, cookie spelt as in URL", "HTTPS://h:443/p?fileSessionId=abc&x=1", 0, "h", 443, "/p",
         "fileSessionId=abc"},
        {"session last", "https://10.0.0.1:8443/up/load?a=1&FILESESSIONID=Z9", 0, "10.0.0.1", 8443, "/up/load",
         "FILESESSIONID=Z9"},
        {"no port", "https://h/p?fileSessionId=abc", 2, "", 0, "", ""},
        {"port not digits", "https://h:44x/p?fileSessionId=abc", 2, "", 0, "", ""},
        {"port too big", "https://h:70000/p?fileSessionId=abc", 2, "", 0, "", ""},
        {"empty port", "https://h:/p?fileSessionId=abc", 2, "", 0, "", ""},
        {"no session", "https://h:443/p?x=1", 2, "", 0, "", ""},
        {"query before path", "https://h:443?fileSessionId=1/p", 2, "", 0, "", ""},
        {"too short", "https:/", 2, "", 0, "", ""},
    };
    for (const Case& c : cases) {
        std::string host, path, session;
        unsigned short port = 0;
        EXPECT_EQ(c.rc, CHttpsStreamUtil::ParseURL(c.url, host, port, path, session)) << c.name;
        if (c.rc == 0) {
            EXPECT_EQ(c.host, host) << c.name;
            EXPECT_EQ(c.port, port) << c.name;
            EXPECT_EQ(c.path, path) << c.name;
            EXPECT_EQ(c.session, session) << c.name;
        }
    }
    EXPECT_FALSE(CHttpsStreamUtil::IsHttpsProtocol("https://"));
    EXPECT_FALSE(CHttpsStreamUtil::IsHttpsProtocol("http://h:1/p"));
    EXPECT_TRUE(CHttpsStreamUtil::IsHttpsProtocol("hTTpS://h"));
    EXPECT_FALSE(CHttpsStreamUtil::CheckURL("https://h/p:1"));
}

TEST(HttpsStreamUtilParse, Answers) {
    struct Case {
        const char* name;
        const char* text;
        unsigned status;
        bool keepAlive;
    } cases[] = {
        {"200 keep-alive", "HTTP/1.1 200 OK\r\nConnection: Keep-Alive\r\n\r\n", 200, true},
        {"200 close", "HTTP/1.1 200 OK\r\nconnection:   close\r\n\r\n", 200, false},
        {"extra spaces before the code", "HTTP/1.1   404 Not Found\r\n\r\n", 404, true},
        {"no status line", "Server: x\r\n\r\n", 0, true},
        {"code not digits", "HTTP/1.1 2x0 OK\r\n", 0, true},
        {"later status wins", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\n", 201, true},
    };
    for (const Case& c : cases) {
        unsigned status = 0;
        bool keepAlive = true;
        CHttpsStreamUtil::HandleResponse(c.text, std::strlen(c.text), status, keepAlive);
        EXPECT_EQ(c.status, status) << c.name;
        EXPECT_EQ(c.keepAlive, keepAlive) << c.name;
    }
}

class HttpsUploadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        signal(SIGPIPE, SIG_IGN);
        s_pki = new TestPki();
        CHttpsStreamUtil::GetInstance()->SetCAFile(s_pki->CaFile());
    }
    static void TearDownTestSuite() {
        delete s_pki;
        s_pki = nullptr;
    }
    std::string MakeFile(size_t size) {
        std::string data;
        for (size_t i = 0; i < size; ++i) data.push_back(static_cast<char>('a' + i % 26));
        std::string path = m_dir.file("f" + std::to_string(size) + ".bin");
        kep::test::writeFile(path, data);
        return path;
    }
    static std::string Url(int port) {
        return "https://127.0.0.1:" + std::to_string(port) + "/upload/x?fileSessionId=S-1&y=2";
    }
    static TestPki* s_pki;
    kep::test::TempDir m_dir{"upload"};
};
TestPki* HttpsUploadTest::s_pki = nullptr;

TEST_F(HttpsUploadTest, UploadsAndReusesConnection) {
    ASSERT_TRUE(s_pki->Ok());
    TlsServer server(*s_pki, "good", "ok");
    std::string file = MakeFile(10000);  // three body chunks
    CHttpsStreamUtil* u = CHttpsStreamUtil::GetInstance();
    ASSERT_EQ(KEP_SUCCEED, u->UploadFile(file, Url(server.Port())));
    EXPECT_EQ(kep::test::readFile(file), server.Body(1));
    ASSERT_EQ(KEP_SUCCEED, u->UploadFile(file, Url(server.Port())));
    EXPECT_EQ(kep::test::readFile(file), server.Body(2));
    // Both requests went over one connection.
    EXPECT_EQ(std::string::npos, server.Log().find("connection ended")) << server.Log();
}

TEST_F(HttpsUploadTest, ServerAskingToCloseIsReconnected) {
    TlsServer server(*s_pki, "good", "close");
    std::string file = MakeFile(100);
    CHttpsStreamUtil* u = CHttpsStreamUtil::GetInstance();
    EXPECT_EQ(KEP_SUCCEED, u->UploadFile(file, Url(server.Port())));
    EXPECT_EQ(KEP_SUCCEED, u->UploadFile(file, Url(server.Port())));
    EXPECT_EQ(kep::test::readFile(file), server.Body(2));
}

TEST_F(HttpsUploadTest, Failures) {
    std::string file = MakeFile(100);
    std::string empty = m_dir.file("empty.bin");
    kep::test::writeFile(empty, "");
    CHttpsStreamUtil* u = CHttpsStreamUtil::GetInstance();
    {
        TlsServer server(*s_pki, "good", "status500");
        EXPECT_EQ(KEP_FAIL, u->UploadFile(file, Url(server.Port())));
    }
    {
        TlsServer server(*s_pki, "good", "nostatus");
        EXPECT_EQ(KEP_FAIL, u->UploadFile(file, Url(server.Port())));
        EXPECT_EQ(KEP_FAIL, u->UploadFile(empty, Url(server.Port())));
        EXPECT_EQ(KEP_FAIL, u->UploadFile(m_dir.file("missing.bin"), Url(server.Port())));
    }
    {
        TlsServer server(*s_pki, "otherca", "ok");
        EXPECT_EQ(KEP_FAIL, u->UploadFile(file, Url(server.Port())));
        EXPECT_EQ("<none>", server.Body(1));
    }
    EXPECT_EQ(KEP_PARA_INVALID, u->UploadFile("", "https://h:1/p?fileSessionId=1"));
    EXPECT_EQ(KEP_PARA_INVALID, u->UploadFile(file, "https://h/p?fileSessionId=1"));
    EXPECT_EQ(KEP_PARA_INVALID, u->UploadFile(file, "http://h:1/p?fileSessionId=1"));
    EXPECT_EQ(KEP_FAIL, u->UploadFile(file, "https://h:1/p?nosession=1"));
}
