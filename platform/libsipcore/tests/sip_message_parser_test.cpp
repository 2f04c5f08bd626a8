// SIP message parsing: fields the stack and the adapter rely on, and refusals.
#include <gtest/gtest.h>

#include <string>

#include "SipStack/SipMessageParser.h"
#include "SipStack/SipStackDefs.h"

using namespace KepVesk::SipStack;

namespace {

const char kRegister[] =
    "REGISTER sip:34020000002000000001@3402000000 SIP/2.0\r\n"
    "Via: SIP/2.0/UDP 10.0.0.5:5061;rport;branch=z9hG4bK77\r\n"
    "From: <sip:34020000001320000001@3402000000>;tag=abc\r\n"
    "To: <sip:34020000001320000001@3402000000>\r\n"
    "Call-ID: reg1@10.0.0.5\r\n"
    "CSeq: 2 REGISTER\r\n"
    "Contact: <sip:34020000001320000001@10.0.0.6:5062>\r\n"
    "Authorization: Digest username=\"34020000001320000001\", realm=\"3402000000\", nonce=\"n1\", "
    "uri=\"sip:34020000002000000001@3402000000\", response=\"r1\", algorithm=MD5, qop=auth, nc=00000001, "
    "cnonce=\"c1\"\r\n"
    "Max-Forwards: 70\r\n"
    "Expires: 0\r\n"
    "Content-Length: 0\r\n\r\n";

}  // namespace

TEST(SipMessageParser, ReadsRegisterWithDigest) {
    SipParsedMessage m;
    ASSERT_EQ(SipMessageParser::kOk, SipMessageParser::Parse(kRegister, sizeof(kRegister) - 1, m));
    EXPECT_TRUE(m.isRequest);
    EXPECT_EQ("REGISTER", m.method);
    EXPECT_EQ("34020000001320000001", m.fromUser);
    EXPECT_EQ("abc", m.fromTag);
    EXPECT_EQ("z9hG4bK77", m.topBranch);
    EXPECT_TRUE(m.topViaRport);
    EXPECT_EQ("10.0.0.6", m.contactIp);
    EXPECT_EQ(5062, m.contactPort);
    EXPECT_EQ(0, m.expires) << "Expires: 0 ends a registration";
    EXPECT_EQ("Digest", m.authScheme);
    EXPECT_EQ("n1", m.digestNonce);
    EXPECT_EQ("r1", m.digestResponse);
    EXPECT_EQ("c1", m.digestCNonce);
    EXPECT_EQ("00000001", m.digestNonceCount);
    EXPECT_EQ("auth", m.digestQop);
    EXPECT_EQ("MD5", m.digestAlgorithm);
    EXPECT_EQ("sip:34020000002000000001@3402000000", m.digestUri);
}

TEST(SipMessageParser, ReadsManscdpBodyAndAnswers) {
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Notify>\r\n<CmdType>Keepalive</CmdType>\r\n"
        "<SN>1</SN>\r\n<DeviceID>34020000001320000001</DeviceID>\r\n</Notify>\r\n";
    const std::string msg =
        "MESSAGE sip:a@b SIP/2.0\r\nVia: SIP/2.0/UDP 1.2.3.4;branch=z9hG4bKx\r\n"
        "From: <sip:34020000001320000001@b>;tag=1\r\nTo: <sip:a@b>\r\nCall-ID: c\r\n"
        "CSeq: 1 MESSAGE\r\nContent-Type: Application/MANSCDP+xml\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    SipParsedMessage m;
    ASSERT_EQ(SipMessageParser::kOk, SipMessageParser::Parse(msg.data(), msg.size(), m));
    EXPECT_EQ("Keepalive", m.bodyCmdType);
    EXPECT_EQ("Notify", m.bodyRoot);
    EXPECT_EQ(body, m.body);
    EXPECT_EQ(-1, m.expires);

    const char answer[] =
        "SIP/2.0 401 Unauthorized\r\nVia: SIP/2.0/UDP 1.2.3.4;branch=z9hG4bKy\r\n"
        "From: <sip:a@b>;tag=1\r\nTo: <sip:a@b>;tag=2\r\nCall-ID: c\r\nCSeq: 1 MESSAGE\r\n"
        "Content-Length: 0\r\n\r\n";
    ASSERT_EQ(SipMessageParser::kOk, SipMessageParser::Parse(answer, sizeof(answer) - 1, m));
    EXPECT_FALSE(m.isRequest);
    EXPECT_EQ(401, m.statusCode);
    EXPECT_EQ("z9hG4bKy", m.topBranch);
}

TEST(SipMessageParser, RefusesBrokenInput) {
    struct Case {
        const char* name;
        std::string text;
        int code;
    };
    const Case cases[] = {
        {"empty", "", SipMessageParser::kEmpty},
        {"junk", "hello there\r\n\r\n", SipMessageParser::kMalformed},
        {"no call-id",
         "MESSAGE sip:a@b SIP/2.0\r\nVia: SIP/2.0/UDP h;branch=z9hG4bK1\r\nFrom: <sip:x@y>;tag=1\r\n"
         "To: <sip:a@b>\r\nCSeq: 1 MESSAGE\r\nContent-Length: 0\r\n\r\n",
         SipMessageParser::kMissingCore},
        {"no via",
         "MESSAGE sip:a@b SIP/2.0\r\nFrom: <sip:x@y>;tag=1\r\nTo: <sip:a@b>\r\nCall-ID: c\r\n"
         "CSeq: 1 MESSAGE\r\nContent-Length: 0\r\n\r\n",
         SipMessageParser::kMissingCore},
    };
    for (const Case& c : cases) {
        SipParsedMessage m;
        EXPECT_EQ(c.code, SipMessageParser::Parse(c.text.data(), c.text.size(), m)) << c.name;
    }
}

TEST(SipMessageParser, XmlHelpersAndMethodKinds) {
    EXPECT_EQ("Catalog", SipMessageParser::XmlElementText("<a><CmdType> Catalog </CmdType></a>", "CmdType"));
    EXPECT_EQ("", SipMessageParser::XmlElementText("<a><CmdType>Catalog</a>", "CmdType"));
    EXPECT_EQ("Response",
              SipMessageParser::XmlRootName("<?xml version=\"1.0\"?>\n<!-- x --><Response><a/></Response>"));
    EXPECT_EQ("", SipMessageParser::XmlRootName("no xml"));
    EXPECT_EQ(SIP_STACK_TYPE_REGISTER, SipMsgTypeOfMethod("REGISTER"));
    EXPECT_EQ(SIP_STACK_TYPE_NOTIFY, SipMsgTypeOfMethod("NOTIFY"));
    EXPECT_EQ(SIP_STACK_TYPE_UNKNOWN, SipMsgTypeOfMethod("register"));
}
