// RTSP request text and answer parsing, OPTIONS method names.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KepErrorCode.h"
#include "VuzRtspMethodBase.h"
#include "VuzRtspMethodOptions.h"

namespace {

class Probe : public CCommonRtspMethodBase {
public:
    explicit Probe(const char* name = "OPTIONS") : CCommonRtspMethodBase(name) {}
    const char* Body() const { return m_pCurrLine; }
    const char* SendPack() const { return m_szSendPack; }
};

int Parse(Probe& m, const std::string& text) {
    EXPECT_EQ(0, m.SetRecvPack(text.c_str(), static_cast<int>(text.size())));
    return m.ParseRecvPack();
}

TEST(RtspMethodBase, RequestText) {
    Probe m("DESCRIBE");
    m.SetUrl("rtsp://10.0.0.1/a");
    m.SetSendParam("CSeq", 2);
    m.SetSendParam("Accept", "application/sdp");
    m.SetSendParam("Accept", "application/sdp, text/plain");  // sent once, second value
    m.BuidSendPack();
    const std::string pack = m.SendPack();
    EXPECT_EQ(0u, pack.find("DESCRIBE rtsp://10.0.0.1/a RTSP/1.0\r\n"));
    EXPECT_NE(std::string::npos, pack.find("\r\nCSeq: 2\r\n"));
    EXPECT_NE(std::string::npos, pack.find("\r\nAccept: application/sdp, text/plain\r\n"));
    EXPECT_EQ(std::string::npos, pack.find("Accept: application/sdp\r\n"));
    EXPECT_EQ(pack.size() - 4, pack.rfind("\r\n\r\n"));
    std::vector<char> out(pack.size());
    EXPECT_EQ(1, m.GetSendPack(out.data(), static_cast<unsigned>(pack.size())));
    out.resize(pack.size() + 1);
    EXPECT_EQ(static_cast<int>(pack.size()), m.GetSendPack(out.data(), static_cast<unsigned>(out.size())));
    m.SetSendParam("Accept", std::string(512, 'x').c_str());  // too long: sent empty
    m.BuidSendPack();
    EXPECT_NE(std::string::npos, std::string(m.SendPack()).find("\r\nAccept: \r\n"));
}

TEST(RtspMethodBase, NameOf128CharactersStaysEmpty) {
    Probe m(std::string(128, 'M').c_str());
    EXPECT_STREQ("", m.GetMethodName());
    m.SetUrl("u");
    m.BuidSendPack();
    EXPECT_EQ(' ', m.SendPack()[0]);
}

struct AnswerCase {
    const char* name;
    std::string text;
    int ret;
    bool body;         // m_pCurrLine set
    const char* cseq;  // CSeq value, or null when absent
};

TEST(RtspMethodBase, AnswerTable) {
    const std::vector<AnswerCase> cases = {
        {"200 with end line", "RTSP/1.0 200 OK\r\nCSeq: 3\r\n\r\n", 0, true, "3"},
        {"200 without end line", "RTSP/1.0 200 OK\r\nCSeq: 3\r\n", 0, false, "3"},
        {"LF only", "RTSP/1.0 200 OK\nCSeq: 4\n\n", 0, true, "4"},
        {"mixed breaks", "RTSP/1.0 200 OK\r\nA: 1\nCSeq: 5\r\n\r\n", 0, true, "5"},
        {"other first word", "HTTP/1.1 200 OK\r\nCSeq: 6\r\n\r\n", 0, true, "6"},
        {"first value stays", "RTSP/1.0 200 OK\r\nCSeq: 7\r\nCSeq: 8\r\n\r\n", 0, true, "7"},
        {"401", "RTSP/1.0 401 Unauthorized\r\nCSeq: 9\r\n\r\n", CCommonRtspMethodBase::RTSP_UNAUTHORIZED, true, "9"},
        {"no number", "RTSP/1.0 OK\r\n\r\n", 1, false, nullptr},
        {"404", "RTSP/1.0 404 Not Found\r\nCSeq: 1\r\n\r\n", 1, false, nullptr},
        {"line without colon", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nbroken\r\n\r\n", 1, false, "1"},
        {"value of 511", "RTSP/1.0 200 OK\r\nX: " + std::string(511, 'v') + "\r\nCSeq: 2\r\n\r\n", 0, true, "2"},
        {"value of 512", "RTSP/1.0 200 OK\r\nX: " + std::string(512, 'v') + "\r\n\r\n", 1, false, nullptr},
    };
    for (const AnswerCase& c : cases) {
        Probe m;
        EXPECT_EQ(c.ret, Parse(m, c.text)) << c.name;
        if (c.ret == 0 || c.ret == CCommonRtspMethodBase::RTSP_UNAUTHORIZED) {
            EXPECT_EQ(c.body, m.Body() != nullptr) << c.name;
        }
        char value[64];
        const char* got = m.GetRecvParam("CSeq", value, 63);
        if (c.cseq == nullptr) {
            EXPECT_EQ(nullptr, got) << c.name;
        } else {
            ASSERT_NE(nullptr, got) << c.name;
            EXPECT_STREQ(c.cseq, value) << c.name;
        }
    }
}

TEST(RtspMethodBase, Code551KeepsTheEarlierHeaders) {
    Probe m;
    ASSERT_EQ(0, Parse(m, "RTSP/1.0 200 OK\r\nSession: abc\r\n\r\n"));
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, Parse(m, "RTSP/1.0 551 Option not supported\r\n\r\n"));
    char value[16];
    EXPECT_NE(nullptr, m.GetRecvParam("Session", value, 15));
    EXPECT_EQ(551, m.GetRetCode());
}

TEST(RtspMethodBase, ReceivedValues) {
    Probe m;
    ASSERT_EQ(0, Parse(m, "RTSP/1.0 200 OK\r\nContent-Length: 42\r\nLong: 123456789\r\nText: abc\r\n\r\n"));
    int n = 0;
    EXPECT_EQ(0, m.GetRecvParam("Content-Length", n));
    EXPECT_EQ(42, n);
    EXPECT_EQ(1, m.GetRecvParam("Content-length", n));  // names are case-sensitive
    EXPECT_EQ(0, m.GetRecvParam("Text", n));
    EXPECT_EQ(0, n);
    char small[5];
    EXPECT_EQ(nullptr, m.GetRecvParam("Long", small, 4));
    EXPECT_STREQ("", small);
    EXPECT_EQ(1, m.SetRecvPack(nullptr, 3));
    EXPECT_EQ(1, m.SetRecvPack("x", -1));
    EXPECT_EQ(1, m.SetRecvPack("x", 4096));
    EXPECT_EQ(0, m.SetRecvPack("x", 4095));
}

struct ChallengeCase {
    const char* name;
    const char* text;
    int ret;
    const char* realm;
    const char* nonce;
    const char* algo;
};

TEST(RtspMethodBase, ChallengeTable) {
    const std::vector<ChallengeCase> cases = {
        {"digest", "Digest realm=\"R\", nonce=\"N1\"", 0, "R", "N1", "keep"},
        {"with algorithm", "Digest realm=\"R\", nonce=\"N\", algorithm=MD5, stale=FALSE", 0, "R", "N", "MD5"},
        {"quoted algorithm", "Digest realm=\"R\", nonce=\"N\", algorithm=\"SHA-256\"", 0, "R", "N", "\"SHA-256\""},
        {"basic", "Basic realm=\"GStreamer\"", 0, "GStreamer", "", "keep"},
        {"no realm", "Negotiate", 1, "", "", "keep"},
        {"open quote", "Digest realm=\"R", 1, "", "", "keep"},
        {"realm of 64", nullptr, 1, "", "", "keep"},
    };
    for (const ChallengeCase& c : cases) {
        Probe m;
        std::string realm, nonce, algo = "keep";
        std::string text = c.text != nullptr ? c.text : "Digest realm=\"" + std::string(64, 'r') + "\"";
        EXPECT_EQ(c.ret, m.DivideRealmAndNonce(text.c_str(), realm, nonce, algo)) << c.name;
        if (c.ret == 0) {
            EXPECT_EQ(c.realm, realm) << c.name;
            EXPECT_EQ(c.nonce, nonce) << c.name;
            EXPECT_EQ(c.algo, algo) << c.name;
        }
    }
}

TEST(RtspMethodOptions, PublicMethods) {
    CCommonRtspMethodOptions m("OPTIONS");
    const std::string ok = "RTSP/1.0 200 OK\r\nCSeq: 1\r\nPublic: OPTIONS, DESCRIBE,, SETUP \r\n\r\n";
    ASSERT_EQ(0, m.SetRecvPack(ok.c_str(), static_cast<int>(ok.size())));
    EXPECT_EQ(0, m.ParseRecvPack());
    EXPECT_EQ((std::vector<std::string>{"OPTIONS", "DESCRIBE", "SETUP"}), m.GetMethodNames());
    const std::string noPublic = "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n";
    m.SetRecvPack(noPublic.c_str(), static_cast<int>(noPublic.size()));
    EXPECT_EQ(1, m.ParseRecvPack());
    EXPECT_TRUE(m.GetMethodNames().empty());
    const std::string unsupported = "RTSP/1.0 551 Option not supported\r\n\r\n";
    m.SetRecvPack(unsupported.c_str(), static_cast<int>(unsupported.size()));
    EXPECT_EQ(1, m.ParseRecvPack());
    std::vector<std::string> names;
    EXPECT_EQ(0, m.DivideMethodName((std::string(200, 'L') + " X").c_str(), names));
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ(127u, names[0].size());
    EXPECT_EQ(1, m.DivideMethodName(nullptr, names));
}

}  // namespace
