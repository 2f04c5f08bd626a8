// HTTP client: request text, answer field parsers and challenges, and
// snapshot downloads from a local Python http.server peer.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "VuzHttpStream.h"
#include "kep_process_test_util.h"
#include "test_decrypter.h"

namespace {

std::string Picture(size_t n) {
    std::string p(n, '\0');
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return p;
}

TEST(HttpStream, FullRequestHeader) {
    std::unique_ptr<CCommonHttpStream> s(new CCommonHttpStream());
    long long len = 0;
    const char* h = s->FormatRequestHeader("10.0.0.9", "8080", "/snap.jpg", len, "GET ", nullptr, nullptr, 0, 0, 0);
    ASSERT_NE(nullptr, h);
    const std::string text = h;
    EXPECT_EQ(static_cast<long long>(text.size()), len);
    EXPECT_EQ(0u, text.find("GET /snap.jpg HTTP/1.1\r\nAccept: image/jpeg, "));
    EXPECT_NE(std::string::npos,
              text.find("\r\nUser-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)User-Agent: "));
    EXPECT_NE(std::string::npos, text.find("\r\nAccept-Encoding: gzip, deflate\r\nHost: 10.0.0.9:8080\r\n"
                                           "Connection: close\r\n\r\n"));
    EXPECT_EQ(std::string::npos, text.find("Range"));
    EXPECT_EQ(6, std::count(text.begin(), text.end(), '\n') - 1);

    h = s->FormatRequestHeader("h", "", "/", len, "GET ", "c=1", "ref", 100, 50, 0);
    ASSERT_NE(nullptr, h);
    EXPECT_NE(std::string::npos, std::string(h).find("Host: h:\r\n"));
    EXPECT_NE(std::string::npos, std::string(h).find("Referer:ref\r\n"));
    EXPECT_NE(std::string::npos, std::string(h).find("Set Cookie:0c=1\r\n"));
    EXPECT_NE(std::string::npos, std::string(h).find("Range: bytes=100-\r\n"));
    h = s->FormatRequestHeader("h", nullptr, "/", len, "GET ", nullptr, nullptr, 100, 200, 0);
    EXPECT_NE(std::string::npos, std::string(h).find("Range: bytes=100-200\r\n"));
    EXPECT_NE(std::string::npos, std::string(h).find("Host: h\r\n"));

    h = s->FormatRequestHeaderEx("Authorization", "Basic abc", len);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(std::string(h).size() - std::strlen("Authorization:Basic abc\r\n\r\n"),
              std::string(h).find("Authorization:Basic abc\r\n\r\n"));
    EXPECT_EQ(nullptr, s->FormatRequestHeaderEx("X", "a\r\nInjected: 1", len));
    EXPECT_EQ(nullptr, s->FormatRequestHeader("h", nullptr, std::string(10300, 'p').c_str(), len, "GET ", nullptr,
                                              nullptr, 0, 0, 0));
    s->ClearLastReq();
    EXPECT_EQ(nullptr, s->FormatRequestHeaderEx("A", "b", len));
}

TEST(HttpStream, ShortHeaderAndBody) {
    std::unique_ptr<CCommonHttpStream> s(new CCommonHttpStream());
    long long len = 0;
    const char* h = s->FormatARequestHeader("h", "/x", len, "POST ", nullptr, nullptr, 0, 0, 0);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ("POST /x HTTP/1.1\r\nHost:h\r\n\r\n", std::string(h));
    h = s->FormatRequestBody("a", "1", len);
    EXPECT_EQ("POST /x HTTP/1.1\r\nHost:h\r\n\r\na=1", std::string(h));
    h = s->FormatRequestBody("b", "2", len);
    EXPECT_EQ("POST /x HTTP/1.1\r\nHost:h\r\n\r\na=1a=1b=2", std::string(h));
}

struct FieldCase {
    const char* name;
    const char* text;
    int room;
    int ret;
    const char* value;
};

TEST(HttpStream, ParseSessionTable) {
    const std::vector<FieldCase> cases = {
        {"value", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", 20, 0, " 5"},
        {"lower-case name", "HTTP/1.1 200 OK\r\ncontent-length: 77\r\n\r\n", 20, 0, " 77"},
        {"room 1", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", 1, 1, nullptr},
        {"empty", "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n", 20, 1, nullptr},
        {"missing", "HTTP/1.1 200 OK\r\n\r\n", 20, 2, nullptr},
        {"no line end", "HTTP/1.1 200 OK\r\nContent-Length: 5", 20, 2, nullptr},
    };
    std::unique_ptr<CCommonHttpStream> s(new CCommonHttpStream());
    for (const FieldCase& c : cases) {
        char out[32] = {0};
        int room = c.room;
        EXPECT_EQ(c.ret, s->ParseSession(c.text, "Content-Length", out, &room, nullptr)) << c.name;
        if (c.value != nullptr) {
            EXPECT_EQ(std::string(c.value), std::string(out, room)) << c.name;
        }
    }
    char out[8];
    int room = 8, offset = -1;
    EXPECT_EQ(1, s->parseSession("x\r\ncontent-type: a\r\n", "Content-Type", out, &room, &offset));
    EXPECT_EQ(0, s->parseSession("x\r\nContent-Type: a\r\n", "Content-Type", out, &room, &offset));
    EXPECT_STREQ(" a", out);
    EXPECT_EQ(18, offset);
    room = 2;
    EXPECT_EQ(1, s->parseSession("Content-Type: a\r\n", "Content-Type", out, &room, nullptr));
}

TEST(HttpStream, ChallengeTable) {
    std::unique_ptr<CCommonHttpStream> s(new CCommonHttpStream());
    _HTTP_AUTH a;
    std::memset(&a, 0, sizeof(a));
    a.authType = HTTP_AUTH_MAX;
    EXPECT_FALSE(s->IsUnauthorizedRsp("HTTP/1.1 200 OK\r\n\r\n", a));
    EXPECT_EQ(HTTP_AUTH_MAX, a.authType);
    EXPECT_TRUE(s->IsUnauthorizedRsp("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n\r\n", a));
    EXPECT_EQ(HTTP_AUTH_BASIC, a.authType);
    EXPECT_STREQ("", a.szRealm);
    const char* two =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"R\", qop=\"auth\", nonce=\"N\", "
        "algorithm=MD5\r\nwww-authenticate: Digest realm=\"R2\", nonce=\"N2\", algorithm=SHA-256\r\n\r\n";
    EXPECT_TRUE(s->IsUnauthorizedRsp(two, a));
    EXPECT_EQ(HTTP_AUTH_DIGEST, a.authType);
    EXPECT_STREQ("R2", a.szRealm);
    EXPECT_STREQ("N2", a.szNonce);
    EXPECT_STREQ("auth", a.szMsgQOP);
    EXPECT_EQ(HTTP_AUTH_ALGORTM_MASK_MIXED, a.uiAlgorithm);
    _HTTP_AUTH q;
    std::memset(&q, 0, sizeof(q));
    EXPECT_TRUE(s->IsUnauthorizedRsp(
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"R\", nonce=\"N\", algorithm=\"MD5\"\r\n\r\n",
        q));
    EXPECT_EQ(0, q.uiAlgorithm);  // a quoted token names nothing
    _HTTP_AUTH longRealm;
    std::memset(&longRealm, 0, sizeof(longRealm));
    const std::string big = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"" + std::string(300, 'r') +
                            "\", nonce=\"N\"\r\n\r\n";
    EXPECT_TRUE(s->IsUnauthorizedRsp(big.c_str(), longRealm));
    EXPECT_EQ(127u, std::strlen(longRealm.szRealm));
}

TEST(HttpStream, DigestValueShape) {
    TestDecrypter d;
    std::unique_ptr<CCommonHttpStream> s(new CCommonHttpStream());
    s->Init("127.0.0.1", 1, "admin", "enc:secret");  // nothing listens: credentials are still kept
    _HTTP_AUTH a;
    std::memset(&a, 0, sizeof(a));
    std::strcpy(a.szRealm, "R");
    std::strcpy(a.szNonce, "N");
    const std::string plain = reinterpret_cast<const char*>(s->GenDigestAuthorization(a, "/p"));
    EXPECT_EQ(0u, plain.find("Digest username=\"admin\", realm=\"R\", nonce=\"N\", uri=\"/p\", response=\""));
    EXPECT_EQ('"', plain.back());
    std::strcpy(a.szMsgQOP, "auth");
    a.uiAlgorithm = HTTP_AUTH_ALGORTM_MASK_SHA256;
    const std::string first = reinterpret_cast<const char*>(s->GenDigestAuthorization(a, "/p"));
    EXPECT_EQ(0u, first.find("Digest algorithm=SHA-256, username="));
    EXPECT_STREQ("00000001", a.szNonceCount);
    EXPECT_EQ(24u, std::strlen(a.szCNonce));
    EXPECT_EQ("==", std::string(a.szCNonce + 22));
    const std::string cnonce = a.szCNonce;
    s->GenDigestAuthorization(a, "/p");
    EXPECT_NE(cnonce, a.szCNonce);
    EXPECT_STREQ("Basic YWRtaW46c2VjcmV0", reinterpret_cast<const char*>(s->GenBasicAuthorization()));
}

TEST(HttpStream, Utilities) {
    EXPECT_EQ(0, CCommonHttpStream::GetBitCount(-5));
    EXPECT_EQ(1, CCommonHttpStream::GetBitCount(0));
    EXPECT_EQ(2, CCommonHttpStream::GetBitCount(10));
    EXPECT_EQ(4, CCommonHttpStream::GetBitCount(1000));
    EXPECT_EQ(8, CCommonHttpStream::GetBitCount(123456789));
    const char* text = "abcabd";
    EXPECT_EQ(text + 3, CCommonHttpStream::myStrStr(text, 6, "abd"));
    EXPECT_EQ(nullptr, CCommonHttpStream::myStrStr(text, 5, "abd"));
    EXPECT_EQ(200, CCommonHttpStream::StatusCode("HTTP/1.0 200 OK\r\n"));
    EXPECT_EQ(-1, CCommonHttpStream::StatusCode("RTSP/1.0 200 OK\r\n"));
}

// The snapshot download against the local server, as the ONVIF adapter runs
// it: one attempt, and one more with credentials after a challenge.
class Snapshot : public ::testing::Test {
protected:
    void SetUp() override {
        m_server.reset(new kep::test::ChildProcess("/usr/bin/python3", {HTTP_SERVER_SCRIPT}));
        ASSERT_TRUE(m_server->WaitForOutput("PORT ", 20)) << m_server->Output();
        const std::string& out = m_server->Output();
        m_port = std::atoi(out.c_str() + out.find("PORT ") + 5);
    }
    void TearDown() override { VuzConfigMgr()->ClearConfValues(); }

    int Attempt(CCommonHttpStream& s, const std::string& path, _HTTP_AUTH& auth, const std::string& file,
                const char* password = "enc:secret") {
        if (s.Init("127.0.0.1", static_cast<ACE_UINT16>(m_port), "admin", password) != 0) return -100;
        long long len = 0;
        const std::string port = std::to_string(m_port);
        if (s.FormatRequestHeader("127.0.0.1", port.c_str(), path.c_str(), len, "GET ", nullptr, nullptr, 0, 0, 0) ==
            nullptr) {
            return -101;
        }
        if (auth.authType != HTTP_AUTH_MAX) {
            const ACE_Byte* v = auth.authType == HTTP_AUTH_BASIC ? s.GenBasicAuthorization()
                                                                 : s.GenDigestAuthorization(auth, path.c_str());
            if (v == nullptr) return -102;
            const std::string value = reinterpret_cast<const char*>(v);
            if (s.FormatRequestHeaderEx("Authorization", value.c_str(), len) == nullptr) return -103;
        }
        if (!s.SendRequest(nullptr, 0, false)) return -104;
        return s.DealHttpSnapShot(file.c_str(), auth);
    }

    // Both attempts; the last result.
    int Fetch(const std::string& path, const std::string& file, const char* password = "enc:secret") {
        std::unique_ptr<CCommonHttpStream> s(new CCommonHttpStream());
        _HTTP_AUTH auth;
        std::memset(&auth, 0, sizeof(auth));
        auth.authType = HTTP_AUTH_MAX;
        int ret = Attempt(*s, path, auth, file, password);
        if (auth.authType != HTTP_AUTH_MAX) ret = Attempt(*s, path, auth, file, password);
        s->Close();
        return ret;
    }

    static int FilesIn(const std::string& dir) {
        int n = 0;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] != '.') ++n;
        }
        closedir(d);
        return n;
    }

    TestDecrypter m_decrypter;
    std::unique_ptr<kep::test::ChildProcess> m_server;
    int m_port = 0;
    kep::test::TempDir m_dir{"snap"};
};

TEST_F(Snapshot, PictureWithLength) {
    const std::string file = m_dir.file("a.jpg");
    for (size_t n : {size_t(1), size_t(5000), size_t(614400), size_t(700000)}) {
        ASSERT_EQ(0, Fetch("/pic/" + std::to_string(n), file)) << n;
        EXPECT_EQ(Picture(n), kep::test::readFile(file)) << n;
    }
    struct stat st;
    ASSERT_EQ(0, ::stat(file.c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 0777);
}

TEST_F(Snapshot, ExistingFileIsReplacedNotAppended) {
    const std::string file = m_dir.file("b.jpg");
    kep::test::writeFile(file, "old picture");
    ASSERT_EQ(0, Fetch("/pic/100", file));
    EXPECT_EQ(Picture(100), kep::test::readFile(file));
}

TEST_F(Snapshot, FailuresSaveNothing) {
    const std::string file = m_dir.file("c.jpg");
    kep::test::writeFile(file, "old picture");
    for (const char* path : {"/nolen/100", "/error", "/cut/10000", "/cut/1", "/header/0", "/basic/10"}) {
        const char* password = std::strcmp(path, "/basic/10") == 0 ? "enc:wrong" : "enc:secret";
        const int ret = Fetch(path, file, password);
        EXPECT_NE(0, ret) << path;
        EXPECT_EQ("old picture", kep::test::readFile(file)) << path;
        EXPECT_EQ(1, FilesIn(m_dir.path())) << path;  // no temporary left behind
    }
    EXPECT_EQ(KEP_PARA_INVALID, [this] {
        std::unique_ptr<CCommonHttpStream> s(new CCommonHttpStream());
        _HTTP_AUTH a{};
        return s->DealHttpSnapShot(nullptr, a);
    }());
}

TEST_F(Snapshot, UnauthorizedThenSuccess) {
    for (const char* kind : {"basic", "digest", "digest256"}) {
        const std::string file = m_dir.file(std::string(kind) + ".jpg");
        std::unique_ptr<CCommonHttpStream> s(new CCommonHttpStream());
        _HTTP_AUTH auth;
        std::memset(&auth, 0, sizeof(auth));
        auth.authType = HTTP_AUTH_MAX;
        const std::string path = std::string("/") + kind + "/3000";
        EXPECT_EQ(KEP_VUZ_UNAUTHORIZED, Attempt(*s, path, auth, file)) << kind;
        EXPECT_NE(-1, ::access(m_dir.path().c_str(), F_OK));
        EXPECT_NE(0, ::access(file.c_str(), F_OK)) << kind;  // nothing written for the challenge
        EXPECT_EQ(0, Attempt(*s, path, auth, file)) << kind;
        EXPECT_EQ(Picture(3000), kep::test::readFile(file)) << kind;
        s->Close();
    }
}

TEST_F(Snapshot, SizeCap) {
    const std::string file = m_dir.file("cap.jpg");
    EXPECT_EQ(1, Fetch("/header/15728641", file));  // above the 15 MiB default
    EXPECT_EQ(0, Fetch("/pic/15728640", file));     // exactly the cap
    EXPECT_EQ(15728640u, kep::test::readFile(file).size());
    VuzConfigMgr()->SetConfValue("SNASHOT_PIC_MAX_SIZE", "1000");
    EXPECT_EQ(1, Fetch("/pic/1001", file));
    EXPECT_EQ(15728640u, kep::test::readFile(file).size());
}

}  // namespace
