// Download and upload against real local peers: python3's http.server, a
// listener that cuts its body short, and the TLS upload server of the HTTPS
// tests with its test CAs (trusted CA, other CA, wrong name, self-signed).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "KepHttpClient.h"
#include "https_test_server.h"
#include "kep_process_test_util.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

int PortAfter(kep::test::ChildProcess& child, const std::string& marker) {
    if (!child.WaitForOutput(marker, 20)) return 0;
    const std::string& out = child.Output();
    return std::atoi(out.c_str() + out.find(marker) + marker.size());
}

// python3's own file server over a folder.
class FileServer {
public:
    FileServer()
        : m_child("/usr/bin/python3",
                  {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", m_root.path()}) {
        m_port = PortAfter(m_child, " port ");
    }
    std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(m_port) + "/" + name; }
    std::string Put(const std::string& name, const std::string& content) const {
        kep::test::writeFile(m_root.file(name), content);
        return Url(name);
    }

private:
    kep::test::TempDir m_root{"httproot"};
    kep::test::ChildProcess m_child;
    int m_port = 0;
};

// Answers every request with a header that promises more body than it sends.
const char* kCutBodyServer = R"PY(
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(4)
print("listening %d" % s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept()
    c.recv(65536)
    c.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + b"x" * 1000)
    c.close()
)PY";

// Serves one file behind Basic or Digest (no qop) authorisation; prints
// "auth none" or "auth <scheme>" for every request it gets.
const char* kAuthServer = R"PY(
import hashlib, http.server, re, sys
mode, user, password = sys.argv[1], "admin", "secret"
realm, nonce = "cam", "abc123"
def md5(t):
    return hashlib.md5(t.encode()).hexdigest()
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass
    def do_GET(self):
        auth = self.headers.get("Authorization")
        print("auth " + (auth.split(" ")[0] if auth else "none"), flush=True)
        ok = False
        if auth and mode == "basic":
            import base64
            ok = auth == "Basic " + base64.b64encode(b"admin:secret").decode()
        elif auth and mode == "digest" and auth.startswith("Digest "):
            f = dict(re.findall(r'(\w+)="?([^",]*)"?', auth[7:]))
            ha1 = md5("%s:%s:%s" % (user, realm, password))
            ha2 = md5("GET:%s" % f.get("uri", ""))
            ok = f.get("response") == md5("%s:%s:%s" % (ha1, nonce, ha2))
        if not ok:
            self.send_response(401)
            if mode == "basic":
                self.send_header("WWW-Authenticate", 'Basic realm="%s"' % realm)
            else:
                self.send_header("WWW-Authenticate", 'Digest realm="%s", nonce="%s"' % (realm, nonce))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = b"firmware-image"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
s = http.server.HTTPServer(("127.0.0.1", 0), H)
print("listening %d" % s.server_address[1], flush=True)
s.serve_forever()
)PY";

TEST(KepHttpDownload, BasicAndDigestOnlyAfterAChallenge) {
    kep::test::TempDir dir("httpauth");
    kep::test::writeFile(dir.file("auth.py"), kAuthServer);
    for (const char* mode : {"basic", "digest"}) {
        SCOPED_TRACE(mode);
        kep::test::ChildProcess peer("/usr/bin/python3", {dir.file("auth.py"), mode});
        const int port = PortAfter(peer, "listening ");
        ASSERT_GT(port, 0) << peer.Output();
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/fw.bin";
        const std::string target = dir.file(std::string(mode) + ".bin");
        EXPECT_EQ(KEP_HTTP_ERR_STATUS, KEP_Http_Client_DownloadFile(target.c_str(), url.c_str(), nullptr, nullptr));
        EXPECT_EQ(KEP_HTTP_ERR_STATUS, KEP_Http_Client_DownloadFile(target.c_str(), url.c_str(), "admin", "wrong"));
        EXPECT_FALSE(Exists(target));
        ASSERT_EQ(KEP_HTTP_OK, KEP_Http_Client_DownloadFile(target.c_str(), url.c_str(), "admin", "secret"));
        EXPECT_EQ("firmware-image", kep::test::readFile(target));
        // Credentials never go out before the peer asks for them.
        ASSERT_TRUE(kep::test::Eventually(
            [&] {
                const std::string& out = peer.Output();
                size_t n = 0;
                for (size_t at = out.find("auth "); at != std::string::npos; at = out.find("auth ", at + 1)) ++n;
                return n >= 5;
            },
            10));
        const std::string out = peer.Output();
        EXPECT_EQ(0u, out.find("listening"));
        const size_t second = out.find("auth ", out.find("auth ") + 1);
        const size_t fourth = out.find("auth ", out.find("auth ", second + 1) + 1);
        EXPECT_EQ(0, out.compare(out.find("auth "), 9, "auth none")) << out;
        EXPECT_EQ(0, out.compare(second, 9, "auth none")) << out;  // first try with credentials
        EXPECT_EQ(0, out.compare(fourth, 9, "auth none")) << out;
    }
}

TEST(KepHttpDownload, FileStatusAndLimits) {
    FileServer server;
    kep::test::TempDir dir("httpdl");
    const std::string payload(300000, 'f');
    const std::string url = server.Put("firmware.bin", payload);
    const std::string target = dir.file("firmware.bin");

    ASSERT_EQ(KEP_HTTP_OK, KEP_Http_Client_DownloadFile(target.c_str(), url.c_str(), nullptr, nullptr));
    EXPECT_EQ(payload, kep::test::readFile(target));
    EXPECT_FALSE(Exists(target + ".part"));

    // A later failure leaves the file already there as it was, and no part file.
    const struct {
        const char* name;
        std::string url;
        uint64_t limit;
        int result;
    } failures[] = {
        {"missing file", server.Url("absent.bin"), 1u << 20, KEP_HTTP_ERR_STATUS},
        {"over the size limit", url, 1000, KEP_HTTP_ERR_TOO_LARGE},
        {"nobody listening", "http://127.0.0.1:1/x", 1u << 20, KEP_HTTP_ERR_CONNECT},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        KEP_HTTP_OPTIONS o;
        KEP_Http_Client_DefaultOptions(&o);
        o.maxDownloadBytes = f.limit;
        kep::test::writeFile(target, "old");
        EXPECT_EQ(f.result, KEP_Http_Client_DownloadFileEx(target.c_str(), f.url.c_str(), nullptr, nullptr, &o));
        EXPECT_EQ("old", kep::test::readFile(target));
        EXPECT_FALSE(Exists(target + ".part"));
    }
}

TEST(KepHttpDownload, CutBodyIsAFailure) {
    kep::test::TempDir dir("httpcut");
    kep::test::writeFile(dir.file("cut.py"), kCutBodyServer);
    kep::test::ChildProcess peer("/usr/bin/python3", {dir.file("cut.py")});
    const int port = PortAfter(peer, "listening ");
    ASSERT_GT(port, 0) << peer.Output();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/fw.bin";
    const std::string target = dir.file("fw.bin");
    EXPECT_EQ(KEP_HTTP_ERR_CONNECT, KEP_Http_Client_DownloadFile(target.c_str(), url.c_str(), nullptr, nullptr));
    EXPECT_FALSE(Exists(target));
    EXPECT_FALSE(Exists(target + ".part"));
}

TEST(KepHttpClient, RefusesBadArguments) {
    kep::test::TempDir dir("httparg");
    const std::string target = dir.file("x");
    kep::test::writeFile(target, "data");
    for (const char* url :
         {static_cast<const char*>(nullptr), "", "ftp://127.0.0.1/x", "file:///etc/passwd", "127.0.0.1/x"}) {
        SCOPED_TRACE(url == nullptr ? "null" : url);
        EXPECT_EQ(KEP_HTTP_ERR_PARAM, KEP_Http_Client_DownloadFile(target.c_str(), url, nullptr, nullptr));
        EXPECT_EQ(KEP_HTTP_ERR_PARAM, KEP_Http_Client_UploadFile(target.c_str(), url, nullptr, nullptr));
    }
    EXPECT_EQ(KEP_HTTP_ERR_PARAM, KEP_Http_Client_DownloadFile(nullptr, "http://127.0.0.1/x", nullptr, nullptr));
    EXPECT_EQ(KEP_HTTP_ERR_PARAM, KEP_Http_Client_UploadFile("", "http://127.0.0.1/x", nullptr, nullptr));
    EXPECT_EQ("data", kep::test::readFile(target));
}

TEST(KepHttpUpload, CertificateCheckedAndBodyDelivered) {
    httpstest::TestPki pki;
    ASSERT_TRUE(pki.Ok());
    kep::test::TempDir dir("httpup");
    const std::string picture = dir.file("picture.jpg");
    std::string content(70000, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    kep::test::writeFile(picture, content);

    KEP_HTTP_OPTIONS o;
    KEP_Http_Client_DefaultOptions(&o);
    const std::string ca = pki.CaFile();
    o.caFile = ca.c_str();

    {
        httpstest::TlsServer server(pki, "good", "ok");
        const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/upload";
        ASSERT_EQ(KEP_HTTP_OK, KEP_Http_Client_UploadFileEx(picture.c_str(), url.c_str(), "u", "p", &o))
            << server.Log();
        ASSERT_TRUE(kep::test::Eventually([&] { return server.Body(1) != "<none>"; }, 10));
        EXPECT_TRUE(server.Body(1) == content);
        // Without the test CA the system's bundle does not know the peer.
        EXPECT_EQ(KEP_HTTP_ERR_TLS, KEP_Http_Client_UploadFile(picture.c_str(), url.c_str(), nullptr, nullptr));
    }
    const struct {
        const char* cert;
        const char* mode;
        int result;
    } refusals[] = {
        {"otherca", "ok", KEP_HTTP_ERR_TLS},
        {"wrongname", "ok", KEP_HTTP_ERR_TLS},
        {"self", "ok", KEP_HTTP_ERR_TLS},
        {"good", "status500", KEP_HTTP_ERR_STATUS},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(std::string(r.cert) + " " + r.mode);
        httpstest::TlsServer server(pki, r.cert, r.mode);
        const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/upload";
        EXPECT_EQ(r.result, KEP_Http_Client_UploadFileEx(picture.c_str(), url.c_str(), nullptr, nullptr, &o));
    }
}

TEST(KepHttpUpload, FileProblemsAndTimeOut) {
    httpstest::TestPki pki;
    ASSERT_TRUE(pki.Ok());
    kep::test::TempDir dir("httpup2");
    const std::string file = dir.file("big.bin");
    kep::test::writeFile(file, std::string(5000, 'b'));
    KEP_HTTP_OPTIONS o;
    KEP_Http_Client_DefaultOptions(&o);
    const std::string ca = pki.CaFile();
    o.caFile = ca.c_str();
    httpstest::TlsServer silent(pki, "good", "silent");
    const std::string url = "https://127.0.0.1:" + std::to_string(silent.Port()) + "/upload";

    EXPECT_EQ(KEP_HTTP_ERR_FILE,
              KEP_Http_Client_UploadFileEx(dir.file("absent").c_str(), url.c_str(), nullptr, nullptr, &o));
    EXPECT_EQ(KEP_HTTP_ERR_FILE, KEP_Http_Client_UploadFileEx(dir.path().c_str(), url.c_str(), nullptr, nullptr, &o));
    o.maxUploadBytes = 4999;
    EXPECT_EQ(KEP_HTTP_ERR_TOO_LARGE, KEP_Http_Client_UploadFileEx(file.c_str(), url.c_str(), nullptr, nullptr, &o));
    o.maxUploadBytes = 5000;
    o.totalTimeoutSec = 1;  // the peer reads the request and never answers
    EXPECT_EQ(KEP_HTTP_ERR_TIMEOUT, KEP_Http_Client_UploadFileEx(file.c_str(), url.c_str(), nullptr, nullptr, &o));
}

}  // namespace
