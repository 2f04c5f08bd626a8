// Digest answers made by curl (MD5 and SHA-256) against a listener of the
// test, and the worked examples of RFC 2617 and RFC 7616.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <string>
#include <thread>

#include "VuzAuthUtils.h"
#include "kep_test_util.h"

namespace {

// Reads one request head (up to the blank line) within a few seconds.
std::string ReadHead(int fd) {
    std::string head;
    char buf[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        const ssize_t n = read(fd, buf, sizeof(buf));
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
    }
    return head;
}

void Answer(int fd, const std::string& text) { (void)!write(fd, text.data(), text.size()); }

// Serves two connections: the first gets the challenge, the second's
// Authorization header is kept.
class DigestListener {
public:
    explicit DigestListener(const std::string& algorithm) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        EXPECT_EQ(0, bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
        EXPECT_EQ(0, listen(m_fd, 4));
        socklen_t len = sizeof(addr);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this, algorithm]() { Serve(algorithm); });
    }
    ~DigestListener() {
        if (m_thread.joinable()) m_thread.join();
        close(m_fd);
    }
    int Port() const { return m_port; }
    std::string Authorization() {
        if (m_thread.joinable()) m_thread.join();
        return m_authorization;
    }

private:
    void Serve(const std::string& algorithm) {
        for (int i = 0; i < 2; ++i) {
            struct pollfd p = {m_fd, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) return;
            const int conn = accept(m_fd, nullptr, nullptr);
            if (conn < 0) return;
            const std::string head = ReadHead(conn);
            const size_t at = head.find("Authorization: ");
            if (at == std::string::npos) {
                Answer(conn,
                       "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"gateway@kep\", "
                       "qop=\"auth\", algorithm=" +
                           algorithm +
                           ", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", opaque=\"5ccc069c403ebaf9\"\r\n"
                           "Content-Length: 0\r\nConnection: close\r\n\r\n");
            } else {
                m_authorization = head.substr(at + 15, head.find("\r\n", at) - at - 15);
                Answer(conn, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            }
            close(conn);
        }
    }
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
    std::string m_authorization;
};

// The fields of a Digest Authorization header.
std::map<std::string, std::string> ParseDigest(const std::string& header) {
    std::map<std::string, std::string> fields;
    size_t i = header.find(' ');
    while (i != std::string::npos && i < header.size()) {
        while (i < header.size() && (header[i] == ' ' || header[i] == ',')) ++i;
        const size_t eq = header.find('=', i);
        if (eq == std::string::npos) break;
        const std::string key = header.substr(i, eq - i);
        std::string value;
        i = eq + 1;
        if (i < header.size() && header[i] == '"') {
            const size_t end = header.find('"', i + 1);
            value = header.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const size_t end = header.find(',', i);
            value = header.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end;
        }
        fields[key] = value;
    }
    return fields;
}

AuthorizationInfoDigest Info(std::map<std::string, std::string>& f, const std::string& method) {
    AuthorizationInfoDigest info;
    info.m_userName = f["username"];
    info.m_realm = f["realm"];
    info.m_uri = f["uri"];
    info.m_nonce = f["nonce"];
    info.m_algorithm = f["algorithm"];
    info.m_cNonce = f["cnonce"];
    info.m_qop = f["qop"];
    info.m_nonceCount = f["nc"];
    info.m_method = method;
    return info;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

TEST(DigestCheck, AcceptsWhatCurlSendsAndRefusesWrongAnswers) {
    struct Case {
        const char* algorithm;
        bool (*check)(const AuthorizationInfoDigest&, const char*, std::string);
        size_t hexLength;
    };
    const Case cases[] = {{"MD5", VuzAuthUtils::DigestAccessAuthenMD5, 32},
                          {"SHA-256", VuzAuthUtils::DigestAccessAuthenSHA256, 64}};
    for (const Case& c : cases) {
        DigestListener listener(c.algorithm);
        std::string output;
        const int status =
            kep::test::runCommand({"curl", "-s", "-o", "/dev/null", "--digest", "-u", "Mufasa:Circle Of Life",
                                   "http://127.0.0.1:" + std::to_string(listener.Port()) + "/dir/index.html?x=1"},
                                  &output);
        ASSERT_EQ(0, status) << output;
        std::map<std::string, std::string> fields = ParseDigest(listener.Authorization());
        ASSERT_EQ(c.hexLength, fields["response"].size()) << c.algorithm << ": " << listener.Authorization();
        const AuthorizationInfoDigest info = Info(fields, "GET");
        EXPECT_TRUE(c.check(info, "Circle Of Life", fields["response"])) << c.algorithm;
        EXPECT_FALSE(c.check(info, "Circle of Life", fields["response"])) << c.algorithm << " wrong password";
        EXPECT_FALSE(c.check(info, "Circle Of Life", Upper(fields["response"]))) << c.algorithm << " upper case";
        EXPECT_FALSE(c.check(info, "Circle Of Life", fields["response"].substr(1))) << c.algorithm << " cut";
        EXPECT_FALSE(c.check(info, "Circle Of Life", "")) << c.algorithm;
        EXPECT_FALSE(c.check(info, nullptr, fields["response"])) << c.algorithm;
        AuthorizationInfoDigest post = info;
        post.m_method = "POST";
        EXPECT_FALSE(c.check(post, "Circle Of Life", fields["response"])) << c.algorithm << " other method";
    }
}

TEST(DigestCheck, ReproducesThePublishedExamples) {
    AuthorizationInfoDigest rfc2617;
    rfc2617.m_userName = "Mufasa";
    rfc2617.m_realm = "testrealm@host.com";
    rfc2617.m_uri = "/dir/index.html";
    rfc2617.m_nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
    rfc2617.m_cNonce = "0a4f113b";
    rfc2617.m_qop = "auth";
    rfc2617.m_nonceCount = "00000001";
    rfc2617.m_method = "GET";
    EXPECT_TRUE(VuzAuthUtils::DigestAccessAuthenMD5(rfc2617, "Circle Of Life", "6629fae49393a05397450978507c4ef1"));

    AuthorizationInfoDigest rfc7616;
    rfc7616.m_userName = "Mufasa";
    rfc7616.m_realm = "http-auth@example.org";
    rfc7616.m_uri = "/dir/index.html";
    rfc7616.m_nonce = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
    rfc7616.m_cNonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
    rfc7616.m_qop = "auth";
    rfc7616.m_nonceCount = "00000001";
    rfc7616.m_method = "GET";
    rfc7616.m_algorithm = "SHA-256";
    EXPECT_TRUE(VuzAuthUtils::DigestAccessAuthenSHA256(
        rfc7616, "Circle of Life", "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"));

    // Without qop the nonce count and client nonce are not part of the answer.
    AuthorizationInfoDigest plain = rfc2617;
    plain.m_qop.clear();
    plain.m_nonceCount = "ignored";
    plain.m_cNonce = "ignored";
    EXPECT_TRUE(VuzAuthUtils::DigestAccessAuthenMD5(plain, "Circle Of Life", "670fd8c2df070c60b045671b8b24ff02"));
    // md5-sess in any letter case selects the session variant.
    AuthorizationInfoDigest sess = rfc2617;
    sess.m_algorithm = "MD5-SESS";
    EXPECT_FALSE(VuzAuthUtils::DigestAccessAuthenMD5(sess, "Circle Of Life", "6629fae49393a05397450978507c4ef1"));
}
