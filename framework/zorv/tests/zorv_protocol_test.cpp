#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <ace/Message_Block.h>

#include "BPMemStat.h"
#include "KepCompression.h"
#include "KepErrorCode.h"
#include "ZORVP.h"
#include "ZorvMsgType.h"
#include "zorv_register_msg.h"
#include "zorv_test_link.h"
#include "zorv_xml_msg.h"

using namespace BP;
using zorvtest::Side;

namespace {

std::string Encode(CZorvMsgBase& msg) {
    ACE_Message_Block mb;
    EXPECT_EQ(msg.encode(&mb), 0U);
    return std::string(mb.rd_ptr(), mb.length());
}

std::string XmlMsg(uint16_t type, const std::string& xml, const char* trans = "T-1", uint32_t trace = 0) {
    CZorvXMLMsg m(type, 1, trans, 0, trace);
    m.SetXML(xml.data(), static_cast<uint32_t>(xml.size()));
    return Encode(m);
}

std::string HeaderOnly(uint16_t type, const char* trans = "T-2", uint32_t plen = 116) {
    CZorvMsgBase m(type, 0, trans, 0, 0);
    std::string s = Encode(m);
    uint32_t n = htonl(plen);
    std::memcpy(&s[112], &n, 4);
    return s;
}

std::string RegisterReq(const std::string& devCode, const std::string& digest, const char* trans,
                        uint16_t version = 0x0101) {
    CZorvRegisterMsg m(ZORV_BP_REGISTER_REQ, 0, trans, 0, 0);
    m.GetHeader().usiProtocolVersion = version;
    m.GetHeader().szReserve[1] = 1;
    m.SetDeviceCode(devCode.c_str());
    if (!digest.empty()) {
        m.SetDigest(digest.c_str(), static_cast<uint32_t>(digest.size()));
    }
    return Encode(m);
}

uint16_t TypeOf(const std::string& bytes) {
    uint16_t t = 0;
    EXPECT_TRUE(CZorvMsgBase::DecodeMsgType(bytes.data(), static_cast<int>(bytes.size()), &t));
    return t;
}

uint32_t CodeOf(const std::string& bytes) {
    uint32_t c = 0;
    EXPECT_TRUE(CZorvMsgBase::DecodeRspCode(bytes.data(), static_cast<int>(bytes.size()), &c));
    return c;
}

class ZorvProtocol : public ::testing::Test {
protected:
    void SetUp() override { CZORVP::ClearFailureTable(); }
    void TearDown() override { CZORVP::ClearFailureTable(); }

    // A server link logged on without authentication.
    std::unique_ptr<Side> LoggedOnServer(bool authed = true) {
        auto s = std::make_unique<Side>(false, &clock, "accepted-1", "SCU#server");
        s->proto->SetAuthType(authed ? AUTH_NONE : AUTH_PASSWD);
        s->proto->NotifyOpen();
        s->Feed(RegisterReq("VUZ#peer", "", "REG-1"));
        EXPECT_EQ(s->proto->GetLoginState(), LOGIN_OK);
        s->TakeSent();
        s->proto->notices.clear();
        return s;
    }

    int64_t clock = 1700000000;
};

}  // namespace

// ------------------------------------------------------------------ framing

TEST_F(ZorvProtocol, SplitsJoinedMessagesAndJoinsSplitOnes) {
    auto s = LoggedOnServer();
    const std::string a = XmlMsg(0x0500, "<Content>a</Content>", "TA", 0x01000009);
    const std::string b = XmlMsg(0x0501, std::string(3000, 'b'), "TB");
    s->Feed(a + b);
    ASSERT_EQ(s->proto->inbound.size(), 2U);
    EXPECT_EQ(s->proto->inbound[0].bytes, a);
    EXPECT_EQ(s->proto->inbound[0].transNo, "TA");
    EXPECT_EQ(s->proto->inbound[0].traceId, 0x01000009U);
    EXPECT_EQ(s->proto->inbound[0].linkId, "VUZ#peer");
    EXPECT_EQ(s->proto->inbound[1].bytes, b);

    // One message over three reads (the first shorter than a header) is processed once, after the third.
    s->proto->inbound.clear();
    s->Feed(b.substr(0, 100));
    EXPECT_EQ(s->proto->GetDataLength(), 100U);
    EXPECT_EQ(s->proto->GetDataStart(), 0U);
    s->Feed(b.substr(100, 1000));
    EXPECT_TRUE(s->proto->inbound.empty());
    EXPECT_TRUE(s->proto->HasPendingMsgBlock());
    s->Feed(b.substr(1100));
    ASSERT_EQ(s->proto->inbound.size(), 1U);
    EXPECT_EQ(s->proto->inbound[0].bytes, b);

    // Byte by byte, with a message behind it.
    s->proto->inbound.clear();
    s->Feed(a + a.substr(0, 115), 1);
    EXPECT_EQ(s->proto->inbound.size(), 1U);
    EXPECT_EQ(s->proto->GetDataLength(), 115U);
    EXPECT_EQ(s->proto->GetDataStart(), 0U);
    s->Feed(a.substr(115));
    EXPECT_EQ(s->proto->inbound.size(), 2U);
    EXPECT_EQ(s->link->closeCount, 0);
}

TEST_F(ZorvProtocol, PacketLengthBounds) {
    struct Case {
        uint32_t length;
        bool accepted;
    };
    for (const Case& c : {Case{115, false}, Case{0, false}, Case{104857600, false}, Case{0xFFFFFFFF, false},
                          Case{116, true}, Case{104857599, true}}) {
        SCOPED_TRACE(c.length);
        auto s = LoggedOnServer();
        // The frame bound itself, with a body size limit that does not come first.
        s->proto->SetMaxBodySize(ZORV_MAX_PACKET_LENGTH - 116);
        std::string h = HeaderOnly(0x0500, "TL", c.length);
        s->Feed(h + "extra bytes that belong to the damaged stream");
        if (c.accepted) {
            EXPECT_EQ(s->lastRecv, 0);
            EXPECT_TRUE(c.length == 116 ? s->proto->inbound.size() == 1 : s->proto->HasPendingMsgBlock());
        } else {
            EXPECT_EQ(s->lastRecv, 1);
            EXPECT_EQ(s->proto->GetDataLength(), 0U);
            EXPECT_FALSE(s->proto->HasPendingMsgBlock());
            EXPECT_TRUE(s->proto->inbound.empty());
            // The link stays open and serves the next message.
            EXPECT_EQ(s->link->closeCount, 0);
            const std::string next = XmlMsg(0x0500, "<n/>");
            s->Feed(next);
            ASSERT_EQ(s->proto->inbound.size(), 1U);
            EXPECT_EQ(s->proto->inbound[0].bytes, next);
        }
    }
}

TEST_F(ZorvProtocol, TruncatedBodyWaitsAndIsReleasedOnClose) {
    const int before = BP_MemGet(BP_MEM_ID_MAX);
    {
        auto s = LoggedOnServer();
        const std::string m = XmlMsg(0x0500, std::string(200, 'x'));
        s->Feed(m.substr(0, 150));
        EXPECT_TRUE(s->proto->HasPendingMsgBlock());
        EXPECT_TRUE(s->proto->inbound.empty());
        s->link->Close();
        EXPECT_FALSE(s->proto->HasPendingMsgBlock());
        EXPECT_FALSE(s->proto->IsLinkOpen());
        EXPECT_EQ(s->proto->NotifyRecv(), 1);
        ASSERT_FALSE(s->proto->notices.empty());
        EXPECT_EQ(s->proto->notices.back().reqId, 0x8001U);
        int32_t status = 0;
        std::memcpy(&status, s->proto->notices.back().bytes.data(), 4);
        EXPECT_EQ(status, LSTATE_COMPLETE);
        EXPECT_EQ(s->proto->notices.back().bytes.size(), 134U);
    }
    EXPECT_EQ(BP_MemGet(BP_MEM_ID_MAX), before);
}

TEST_F(ZorvProtocol, CompressedSendAndReceive) {
    auto sender = LoggedOnServer();
    auto receiver = LoggedOnServer();
    const std::string xml = "<Content>" + std::string(20000, 'z') + "</Content>";
    const std::string plain = XmlMsg(0x0500, xml, "TC");

    CCmd cmd;
    cmd.CopyMsgBlockData(plain.data(), static_cast<unsigned>(plain.size()));
    cmd.Compress(true);
    cmd.SetTraceID(0x06000077);
    sender->proto->HandleCmd(&cmd);
    auto out = sender->TakeSent();
    ASSERT_EQ(out.size(), 1U);
    const std::string& wire = out[0];
    EXPECT_EQ(wire[80] & 1, 1);
    uint32_t plen = 0;
    ASSERT_TRUE(CZorvMsgBase::DecodePacketLength(wire.data(), 116, &plen));
    EXPECT_EQ(plen, wire.size());
    EXPECT_LT(wire.size(), plain.size());
    uint32_t zipLen = 0;
    ASSERT_TRUE(
        VESK::CCompression::GetZipBufferLength(plain.data() + 116, static_cast<uint32_t>(plain.size() - 116), zipLen));
    EXPECT_EQ(plen, 116 + zipLen);

    receiver->Feed(wire, 700);
    ASSERT_EQ(receiver->proto->inbound.size(), 1U);
    std::string got = receiver->proto->inbound[0].bytes;
    EXPECT_EQ(got[80] & 1, 0);
    EXPECT_EQ(receiver->proto->inbound[0].traceId, 0x06000077U);
    CZorvXMLMsg decoded;
    ASSERT_EQ(decoded.decodeStream(got.data(), static_cast<int>(got.size())), 0U);
    EXPECT_EQ(std::string(decoded.GetXML(), decoded.GetXMLLength()), xml);
    EXPECT_EQ(decoded.GetHeader().uiPacketLength, plain.size());

    // Without the flag the body goes out as it is, with bit 0 cleared.
    std::string flagged = plain;
    flagged[80] = 1;
    CCmd raw;
    raw.CopyMsgBlockData(flagged.data(), static_cast<unsigned>(flagged.size()));
    sender->proto->HandleCmd(&raw);
    out = sender->TakeSent();
    ASSERT_EQ(out.size(), 1U);
    EXPECT_EQ(out[0].size(), plain.size());
    EXPECT_EQ(out[0][80] & 1, 0);
}

TEST_F(ZorvProtocol, BadCompressedBodiesAreDroppedAndTheLinkServes) {
    auto s = LoggedOnServer();
    const std::string body(5000, 'q');
    uint32_t zipLen = 0;
    ASSERT_TRUE(VESK::CCompression::GetZipBufferLength(body.data(), 5000, zipLen));
    std::string zipped(zipLen, '\0');
    ASSERT_TRUE(VESK::CCompression::Zip(body.data(), 5000, &zipped[0], zipLen));

    auto Compressed = [&](std::string z) {
        std::string h = HeaderOnly(0x0500, "TZ", static_cast<uint32_t>(116 + z.size()));
        h[80] = 1;
        return h + z;
    };
    std::string huge = zipped;  // announces 104857600 bytes
    uint32_t n = htonl(104857600);
    std::memcpy(&huge[0], &n, 4);
    std::string damaged = zipped;
    damaged[10] ^= 0x55;
    std::string longer = zipped;  // announces more than it holds
    n = htonl(5001);
    std::memcpy(&longer[0], &n, 4);

    for (const std::string& bad : {Compressed(huge), Compressed(damaged), Compressed(longer), Compressed("ab")}) {
        s->Feed(bad);
        EXPECT_TRUE(s->proto->inbound.empty());
        EXPECT_EQ(s->link->closeCount, 0);
    }
    s->Feed(Compressed(zipped));
    ASSERT_EQ(s->proto->inbound.size(), 1U);
    EXPECT_EQ(s->proto->inbound[0].bytes.size(), 116U + 5000U);
    EXPECT_EQ(s->proto->inbound[0].bytes.substr(116), body);
}

TEST_F(ZorvProtocol, RefusedRequestsAreAnsweredWithAHeaderOnlyResponse) {
    struct Case {
        const char* what;
        int dispatchResult;
        uint16_t type;
        bool answered;
        uint32_t code;
    };
    const std::vector<Case> cases = {
        {"flux control", KEP_BP_THREAD_BUSY, 0x0500, true, 979199003},
        {"no service", KEP_BP_NOT_SUPPORT, 0x0500, true, 109100063},
        {"other failure", 1, 0x0500, false, 0},
        {"response refused", KEP_BP_NOT_SUPPORT, 0x9500, false, 0},
        {"accepted", 0, 0x0500, false, 0},
        {"internal notice from the wire", 0, 0x8001, true, 109100063},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = LoggedOnServer();
        s->proto->dispatchResult = c.dispatchResult;
        std::string req = XmlMsg(c.type, "<r/>", "TRANS-R", 0x04000001);
        req[81] = 1;
        s->Feed(req);
        auto out = s->TakeSent();
        ASSERT_EQ(out.size(), c.answered ? 1U : 0U);
        if (c.answered) {
            const std::string& rsp = out[0];
            ASSERT_EQ(rsp.size(), 116U);
            EXPECT_EQ(TypeOf(rsp), static_cast<uint16_t>(c.type + 0x9000));
            EXPECT_EQ(CodeOf(rsp), c.code);
            uint32_t plen = 0;
            CZorvMsgBase::DecodePacketLength(rsp.data(), 116, &plen);
            EXPECT_EQ(plen, 116U);
            // Version, sequence id, trace id, transaction number and reserved bytes are the request's.
            EXPECT_EQ(rsp.substr(0, 2), req.substr(0, 2));
            EXPECT_EQ(rsp.substr(4, 72), req.substr(4, 72));
            EXPECT_EQ(rsp.substr(80, 32), req.substr(80, 32));
        }
        EXPECT_EQ(s->link->closeCount, 0);
    }
}

TEST_F(ZorvProtocol, UnauthenticatedLinkCarriesOnlyListedRequestsAndResponses) {
    auto s = LoggedOnServer(false);
    ASSERT_FALSE(s->proto->GetAuthFlag());
    s->proto->SetAuthMessageList({0x0500, 0x0503});
    s->Feed(XmlMsg(0x0500, "<a/>") + XmlMsg(0x0503, "<b/>") + XmlMsg(0x9501, "<c/>"));
    ASSERT_EQ(s->proto->inbound.size(), 3U);
    EXPECT_TRUE(s->TakeSent().empty());

    // A request outside the list is answered with 109100065 and the link closed, before its body is read.
    std::string req = XmlMsg(0x0501, std::string(100000, 'x'), "TN");
    s->Feed(req.substr(0, 200));
    auto out = s->TakeSent();
    ASSERT_EQ(out.size(), 1U);
    EXPECT_EQ(out[0].size(), 116U);
    EXPECT_EQ(TypeOf(out[0]), 0x9501);
    EXPECT_EQ(CodeOf(out[0]), static_cast<uint32_t>(KEP_LINK_NOT_AUTH));
    EXPECT_EQ(s->link->closeCount, 1);
    EXPECT_FALSE(s->proto->HasPendingMsgBlock());
    EXPECT_EQ(s->proto->inbound.size(), 3U);
}

TEST_F(ZorvProtocol, BeforeLogOnOnlyTheRegisterExchangeComesIn) {
    struct Case {
        const char* what;
        std::string bytes;
        bool closes;
        bool dropsBuffer;
    };
    // One byte over the largest register message (156 + 257, taken with an empty digest).
    std::string bigRegister = HeaderOnly(ZORV_BP_REGISTER_REQ, "TR", 156 + 258);
    std::string bigKeepAlive = HeaderOnly(ZORV_KEEPALIVE_REQ, "TK", 117);
    const std::vector<Case> cases = {
        {"other message", XmlMsg(0x0500, "<x/>"), true, true},
        {"huge other message", HeaderOnly(0x0500, "TH", 104857599), true, true},
        {"register larger than its form", bigRegister + "padding", false, true},
        {"keep-alive with a body", bigKeepAlive + "p", false, true},
        {"keep-alive request", HeaderOnly(ZORV_KEEPALIVE_REQ), false, false},
        {"register response on a server", HeaderOnly(ZORV_BP_REGISTER_RSP, "T", 156) + std::string(40, 'S'), false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Side s(false, &clock, "accepted-2", "SCU#server");
        s.proto->NotifyOpen();
        s.Feed(c.bytes);
        EXPECT_EQ(s.link->closeCount, c.closes ? 1 : 0);
        EXPECT_FALSE(s.proto->HasPendingMsgBlock());
        EXPECT_TRUE(s.proto->inbound.empty());
        EXPECT_TRUE(s.TakeSent().empty());
        if (!c.closes) {
            EXPECT_EQ(s.proto->GetLoginState(), LOGIN_NONE);
            // The register exchange still works afterwards.
            s.Feed(RegisterReq("VUZ#late", "", "REG-L"));
            EXPECT_EQ(s.proto->GetLoginState(), LOGIN_OK);
        }
    }
}

TEST_F(ZorvProtocol, SendingNeedsLogOnAndCarriesTheCommandsTraceId) {
    Side s(false, &clock, "accepted-3", "SCU#server");
    s.proto->NotifyOpen();
    const std::string msg = XmlMsg(0x9500, "<r/>", "TS", 0x11111111);
    CCmd cmd;
    cmd.CopyMsgBlockData(msg.data(), static_cast<unsigned>(msg.size()));
    cmd.SetTraceID(0x0A000002);
    s.proto->HandleCmd(&cmd);
    EXPECT_TRUE(s.TakeSent().empty());

    s.Feed(RegisterReq("VUZ#peer", "", "REG-S"));
    ASSERT_EQ(s.proto->GetLoginState(), LOGIN_OK);
    s.TakeSent();
    s.proto->HandleCmd(&cmd);
    auto out = s.TakeSent();
    ASSERT_EQ(out.size(), 1U);
    uint32_t trace = 0;
    CZorvMsgBase::DecodeTraceID(out[0].data(), 116, &trace);
    EXPECT_EQ(trace, 0x0A000002U);
    EXPECT_EQ(out[0].substr(12), msg.substr(12));

    // A block shorter than a header is not sent (and not written into).
    CCmd tiny;
    tiny.CopyMsgBlockData("abc", 3);
    s.proto->HandleCmd(&tiny);
    EXPECT_TRUE(s.TakeSent().empty());
    EXPECT_EQ(std::string(tiny.GetMsgBlock()->rd_ptr(), 3), "abc");
}

// ------------------------------------------------------------------ body size limit

TEST_F(ZorvProtocol, BodiesAboveTheConfiguredSizeAreSkippedWithoutBeingStored) {
    struct Case {
        const char* what;
        uint32_t bodyLength;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"at the limit", 1000, true},
        {"one byte over", 1001, false},
        {"100 MiB announced", 104857599 - 116, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = LoggedOnServer();
        s->proto->SetMaxBodySize(1000);
        const int blocksBefore = BP_MemGet(BP_MEM_ID_MAX);
        const std::string header = HeaderOnly(0x0500, "TB", 116 + c.bodyLength);
        // The peer announces the body, sends part of it and stalls.
        s->Feed(header + std::string(500, 'b'));
        EXPECT_EQ(s->proto->HasPendingMsgBlock(), c.kept);
        EXPECT_EQ(BP_MemGet(BP_MEM_ID_MAX), blocksBefore + (c.kept ? 1 : 0));
        EXPECT_EQ(s->proto->GetSkipBytes(), c.kept ? 0U : c.bodyLength - 500);
        if (c.bodyLength > 100000) {
            continue;  // the stalled peer holds nothing of ours
        }
        // The rest of the body, in small pieces, then a message the link takes as usual.
        const std::string next = XmlMsg(0x0501, "<n/>", "TN");
        s->Feed(std::string(c.bodyLength - 500, 'b') + next, 77);
        ASSERT_EQ(s->proto->inbound.size(), c.kept ? 2U : 1U);
        EXPECT_EQ(s->proto->inbound.back().bytes, next);
        EXPECT_EQ(s->proto->GetSkipBytes(), 0U);
        EXPECT_EQ(s->link->closeCount, 0);
        EXPECT_EQ(BP_MemGet(BP_MEM_ID_MAX), blocksBefore);
    }
}

TEST_F(ZorvProtocol, InflatedBodiesAreBoundByTheConfiguredSize) {
    const std::string body(5000, 'q');
    uint32_t zipLen = 0;
    ASSERT_TRUE(VESK::CCompression::GetZipBufferLength(body.data(), 5000, zipLen));
    std::string zipped(zipLen, '\0');
    ASSERT_TRUE(VESK::CCompression::Zip(body.data(), 5000, &zipped[0], zipLen));
    std::string message = HeaderOnly(0x0500, "TZ", static_cast<uint32_t>(116 + zipped.size()));
    message[80] = 1;
    message += zipped;
    for (uint32_t limit : {4999U, 5000U}) {
        SCOPED_TRACE(limit);
        auto s = LoggedOnServer();
        s->proto->SetMaxBodySize(limit);
        s->Feed(message);
        EXPECT_EQ(s->proto->inbound.size(), limit >= 5000 ? 1U : 0U);
        EXPECT_EQ(s->link->closeCount, 0);
    }
    // About 125 bytes announcing 100 MiB: refused before anything of that size is taken.
    std::string bomb = zipped.substr(0, 125);
    const uint32_t claim = htonl(104857599);
    std::memcpy(&bomb[0], &claim, 4);
    std::string bombMessage = HeaderOnly(0x0500, "TX", static_cast<uint32_t>(116 + bomb.size()));
    bombMessage[80] = 1;
    auto s = LoggedOnServer();
    s->proto->SetMaxBodySize(ZORV_MAX_PACKET_LENGTH);
    const int blocksBefore = BP_MemGet(BP_MEM_ID_MAX);
    s->Feed(bombMessage + bomb);
    EXPECT_TRUE(s->proto->inbound.empty());
    EXPECT_EQ(BP_MemGet(BP_MEM_ID_MAX), blocksBefore);
    EXPECT_EQ(s->link->closeCount, 0);
}
