#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <ace/Message_Block.h>

#include "BPMemStat.h"
#include "zorv_json_msg.h"
#include "zorv_msg_body.h"
#include "zorv_register_msg.h"
#include "zorv_xml_msg.h"

using namespace BP;

namespace {

// Wire bytes of a header with the given type and packet length.
std::string Header(uint16_t type, uint32_t packetLength, uint16_t version = 0x0100) {
    ZorvMsgHeader h;
    std::memset(&h, 0, sizeof(h));
    h.usiProtocolVersion = version;
    h.usiMsgType = type;
    h.uiSeqID = 7;
    h.uiTraceID = 0x01000002;
    std::strcpy(h.szTransactionNo, "TRANS-1");
    h.uiRspCode = 0;
    h.uiPacketLength = packetLength;
    std::string out(116, '\0');
    CZorvMsgBase::HeaderToNet(h, &out[0]);
    return out;
}

std::string Tagged(uint16_t tag, uint32_t declared, const std::string& value) {
    std::string out(6, '\0');
    uint16_t t = htons(tag);
    uint32_t l = htonl(declared);
    std::memcpy(&out[0], &t, 2);
    std::memcpy(&out[2], &l, 4);
    return out + value;
}

std::string TaggedMsg(uint16_t tag, uint32_t declared, const std::string& value) {
    return Header(0x0500, static_cast<uint32_t>(122 + value.size())) + Tagged(tag, declared, value);
}

std::string Written(ACE_Message_Block& mb) { return std::string(mb.rd_ptr(), mb.length()); }

enum Kind { kBase, kBody, kXml, kJson, kRegister };

std::unique_ptr<CZorvMsgBase> Make(Kind k) {
    switch (k) {
        case kBase:
            return std::make_unique<CZorvMsgBase>();
        case kBody:
            return std::make_unique<CZorvMsgBody>();
        case kXml:
            return std::make_unique<CZorvXMLMsg>();
        case kJson:
            return std::make_unique<CZorvJsonMsg>();
        case kRegister:
            return std::make_unique<CZorvRegisterMsg>();
    }
    return nullptr;
}

const char* Name(Kind k) {
    static const char* names[] = {"base", "body", "xml", "json", "register"};
    return names[k];
}

}  // namespace

TEST(ZorvCodec, DecodeResultsTable) {
    struct Case {
        const char* what;
        Kind kind;
        std::string bytes;
        uint32_t expected;
    };
    const std::string reg40(40, 'D');
    const std::vector<Case> cases = {
        {"header only", kBase, Header(0x0002, 116), 0},
        {"115 bytes", kBase, Header(0x0002, 116).substr(0, 115), 1000},
        {"115 bytes", kBody, Header(0x0002, 116).substr(0, 115), 1000},
        {"115 bytes", kXml, Header(0x0002, 116).substr(0, 115), 1000},
        {"115 bytes", kJson, Header(0x0002, 116).substr(0, 115), 1000},
        {"115 bytes", kRegister, Header(0x0000, 116).substr(0, 115), 1000},
        {"header only", kBody, Header(0x0500, 116), 0},
        {"121 bytes", kXml, Header(0x0500, 121) + "abcde", 0},
        {"121 bytes", kJson, Header(0x0500, 121) + "abcde", 0},
        {"body tag 1", kBody, TaggedMsg(1, 3, "abc"), 0},
        {"body tag 7", kBody, TaggedMsg(7, 3, "abc"), 0},
        {"body tag 0", kBody, TaggedMsg(0, 3, "abc"), 1002},
        {"body tag 8", kBody, TaggedMsg(8, 3, "abc"), 1002},
        {"xml with json tag", kXml, TaggedMsg(7, 3, "abc"), 1002},
        {"json with xml tag", kJson, TaggedMsg(1, 3, "abc"), 1002},
        {"xml length one over", kXml, TaggedMsg(1, 4, "abc"), 1000},
        {"json length one over", kJson, TaggedMsg(7, 4, "abc"), 1000},
        {"body length one over", kBody, TaggedMsg(3, 4, "abc"), 1000},
        {"xml huge length", kXml, TaggedMsg(1, 0xFFFFFFFF, "abc"), 1000},
        {"xml exact length", kXml, TaggedMsg(1, 3, "abc"), 0},
        {"xml zero length", kXml, TaggedMsg(1, 0, ""), 0},
        {"register short", kRegister, Header(0x0000, 156) + std::string(39, 'x'), 1000},
        {"register no digest", kRegister, Header(0x0000, 156) + reg40, 0},
        {"register digest", kRegister, Header(0x0000, 220) + reg40 + std::string(64, 'a'), 0},
        {"register digest 257", kRegister, Header(0x0000, 156 + 257) + reg40 + std::string(257, 'a'), 0},
        {"register length beyond buffer", kRegister, Header(0x0000, 300) + reg40 + "abc", 0},
        {"register length below 156", kRegister, Header(0x0000, 120) + reg40, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.kind)) + ": " + c.what);
        auto msg = Make(c.kind);
        EXPECT_EQ(msg->decodeStream(c.bytes.data(), static_cast<int>(c.bytes.size())), c.expected);

        // decode() of a block whose total size is the message length gives the same.
        ACE_Message_Block mb(c.bytes.size());
        std::memcpy(mb.wr_ptr(), c.bytes.data(), c.bytes.size());
        mb.wr_ptr(c.bytes.size());
        auto again = Make(c.kind);
        EXPECT_EQ(again->decode(&mb), c.expected);
    }
    // Null inputs.
    for (Kind k : {kBase, kBody, kXml, kJson, kRegister}) {
        SCOPED_TRACE(Name(k));
        auto msg = Make(k);
        EXPECT_EQ(msg->decodeStream(nullptr, 500), 1000U);
        EXPECT_EQ(msg->decode(nullptr), 1000U);
        EXPECT_EQ(msg->encode(nullptr), 999U);
    }
}

TEST(ZorvCodec, DecodedFieldsOfEdgeInputs) {
    {
        CZorvXMLMsg xml;
        std::string in = TaggedMsg(1, 3, "abc");
        ASSERT_EQ(xml.decodeStream(in.data(), static_cast<int>(in.size())), 0U);
        EXPECT_EQ(xml.GetXMLLength(), 3U);
        EXPECT_STREQ(xml.GetXML(), "abc");
        EXPECT_EQ(xml.GetHeader().usiMsgType, 0x0500);
        EXPECT_EQ(xml.GetHeader().uiTraceID, 0x01000002U);
        EXPECT_EQ(xml.GetHeader().uiPacketLength, 125U);
        EXPECT_STREQ(xml.GetHeader().szTransactionNo, "TRANS-1");
    }
    {
        // A header-only message keeps a value held before.
        CZorvXMLMsg xml;
        xml.SetXML("<a/>", 4);
        std::string in = Header(0x0500, 116);
        ASSERT_EQ(xml.decodeStream(in.data(), 116), 0U);
        EXPECT_STREQ(xml.GetXML(), "<a/>");
    }
    {
        CZorvRegisterMsg reg;
        std::string in = Header(0x0000, 156) + std::string(40, 'D');
        ASSERT_EQ(reg.decodeStream(in.data(), static_cast<int>(in.size())), 0U);
        EXPECT_EQ(std::string(reg.GetDeviceCode()), std::string(40, 'D'));
        EXPECT_EQ(reg.GetDigestLength(), 0U);
    }
    for (uint32_t badLen : {156U + 257U, 500U, 120U}) {
        SCOPED_TRACE(badLen);
        CZorvRegisterMsg reg;
        std::string in = Header(0x0000, badLen) + "SCU#1" + std::string(35, '\0') + std::string(257, 'h');
        ASSERT_EQ(reg.decodeStream(in.data(), static_cast<int>(in.size())), 0U);
        EXPECT_STREQ(reg.GetDeviceCode(), "SCU#1");
        EXPECT_EQ(reg.GetDigestLength(), 0U);
        EXPECT_STREQ(reg.GetDigest(), "");
    }
    {
        CZorvRegisterMsg reg;
        std::string in = Header(0x0000, 156 + 256) + std::string(40, 'D') + std::string(256, 'h');
        ASSERT_EQ(reg.decodeStream(in.data(), static_cast<int>(in.size())), 0U);
        EXPECT_EQ(reg.GetDigestLength(), 256U);
        EXPECT_EQ(std::string(reg.GetDigest()), std::string(256, 'h'));
    }
}

TEST(ZorvCodec, EncodeDecodeRoundTrips) {
    const std::string transNo(70, 'T');  // cut to 63 characters
    {
        CZorvXMLMsg out(0x0500, 9, transNo.c_str(), 0, 0x03000001);
        out.GetHeader().szReserve[1] = 1;
        const std::string xml = "<Content><CameraCode>0102</CameraCode></Content>";
        out.SetXML(xml.data(), static_cast<uint32_t>(xml.size()));
        ACE_Message_Block mb;
        ASSERT_EQ(out.encode(&mb), 0U);
        ASSERT_EQ(mb.length(), 122 + xml.size());
        EXPECT_EQ(mb.total_size(), mb.length());
        CZorvXMLMsg in;
        ASSERT_EQ(in.decode(&mb), 0U);
        EXPECT_EQ(std::string(in.GetXML(), in.GetXMLLength()), xml);
        EXPECT_EQ(in.GetHeader().usiProtocolVersion, 0x0100);
        EXPECT_EQ(in.GetHeader().uiSeqID, 9U);
        EXPECT_EQ(in.GetHeader().uiTraceID, 0x03000001U);
        EXPECT_EQ(in.GetHeader().uiPacketLength, 122 + xml.size());
        EXPECT_EQ(in.GetHeader().szReserve[1], 1);
        EXPECT_EQ(std::string(in.GetHeader().szTransactionNo), transNo.substr(0, 63));
    }
    {
        CZorvJsonMsg out(0x0501, 1, "J", 109100065, 0);
        out.SetJson("{\"a\":1}", 7);
        ACE_Message_Block mb;
        ASSERT_EQ(out.encode(&mb), 0U);
        CZorvJsonMsg in;
        ASSERT_EQ(in.decode(&mb), 0U);
        EXPECT_STREQ(in.GetJson(), "{\"a\":1}");
        EXPECT_EQ(in.GetHeader().uiRspCode, 109100065U);
        uint16_t tag;
        std::memcpy(&tag, mb.base() + 116, 2);
        EXPECT_EQ(ntohs(tag), 7);
    }
    for (uint16_t tag = 1; tag <= 7; ++tag) {
        SCOPED_TRACE(tag);
        std::string bin("\x00\x01\x02\xff", 4);
        CZorvMsgBody out(0x0600, 0, "B", 0, 0, tag);
        out.SetValue(bin.data(), 4);
        ACE_Message_Block mb;
        ASSERT_EQ(out.encode(&mb), 0U);
        CZorvMsgBody in;
        ASSERT_EQ(in.decode(&mb), 0U);
        EXPECT_EQ(std::string(in.GetValue(), in.GetValueLength()), bin);
        EXPECT_EQ(in.GetTag(), ZORV_TAG_JSON_CONTENT);  // the object keeps its own tag
    }
    {
        CZorvRegisterMsg out(0x0000, 0, "R", 0, 0);
        out.GetHeader().usiProtocolVersion = 0x0101;
        out.SetDeviceCode(std::string(45, 'L').c_str());
        const std::string digest(64, 'f');
        out.SetDigest(digest.c_str(), 64);
        ACE_Message_Block mb;
        ASSERT_EQ(out.encode(&mb), 0U);
        ASSERT_EQ(mb.length(), 220U);
        CZorvRegisterMsg in;
        ASSERT_EQ(in.decode(&mb), 0U);
        EXPECT_EQ(std::string(in.GetDeviceCode()), std::string(40, 'L'));
        EXPECT_EQ(std::string(in.GetDigest()), digest);
        EXPECT_EQ(in.GetHeader().usiProtocolVersion, 0x0101);
    }
    {
        CZorvRegisterMsg out(0x9000, 0, "R", 0, 0);
        out.SetDeviceCode("SCU#server");
        ACE_Message_Block mb;
        ASSERT_EQ(out.encode(&mb), 0U);
        EXPECT_EQ(mb.length(), 156U);
    }
    {
        CZorvMsgBase out(0x0002, 0, nullptr, 0, 0);
        ACE_Message_Block mb;
        ASSERT_EQ(out.encode(&mb), 0U);
        EXPECT_EQ(mb.length(), 116U);
        uint32_t len = 0;
        ASSERT_TRUE(CZorvMsgBase::DecodePacketLength(mb.base(), 116, &len));
        EXPECT_EQ(len, 116U);
    }
}

TEST(ZorvCodec, EncodedXmlLayout) {
    CZorvXMLMsg out(0x0500, 0, "T", 0, 0);
    out.SetXML("0123456789", 10);
    ACE_Message_Block mb;
    ASSERT_EQ(out.encode(&mb), 0U);
    ASSERT_EQ(mb.length(), 132U);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(mb.base());
    EXPECT_EQ(std::vector<int>(p + 112, p + 122), (std::vector<int>{0, 0, 0, 132, 0, 1, 0, 0, 0, 10}));
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{0x01, 0x00, 0x05, 0x00}));
    EXPECT_EQ(std::string(mb.base() + 122, 10), "0123456789");

    // A block that already held bytes gets the message from its start.
    ACE_Message_Block used(300);
    std::memset(used.wr_ptr(), 'x', 50);
    used.wr_ptr(50);
    ASSERT_EQ(out.encode(&used), 0U);
    EXPECT_EQ(Written(used), Written(mb));
}

TEST(ZorvCodec, PeeksAndContentAccess) {
    std::string msg = TaggedMsg(1, 3, "abc");
    uint16_t type = 0;
    uint32_t v = 0;
    char trans[64];
    EXPECT_TRUE(CZorvMsgBase::DecodeMsgType(msg.data(), 116, &type));
    EXPECT_EQ(type, 0x0500);
    EXPECT_TRUE(CZorvMsgBase::DecodeTraceID(msg.data(), 116, &v));
    EXPECT_EQ(v, 0x01000002U);
    EXPECT_TRUE(CZorvMsgBase::DecodeRspCode(msg.data(), 116, &v));
    EXPECT_EQ(v, 0U);
    EXPECT_TRUE(CZorvMsgBase::DecodePacketLength(msg.data(), 116, &v));
    EXPECT_EQ(v, 125U);
    EXPECT_TRUE(CZorvMsgBase::DecodeTransactionNo(msg.data(), 116, trans));
    EXPECT_STREQ(trans, "TRANS-1");

    EXPECT_FALSE(CZorvMsgBase::DecodeMsgType(msg.data(), 115, &type));
    EXPECT_FALSE(CZorvMsgBase::DecodeTraceID(msg.data(), 115, &v));
    EXPECT_FALSE(CZorvMsgBase::DecodeRspCode(nullptr, 116, &v));
    EXPECT_FALSE(CZorvMsgBase::DecodePacketLength(msg.data(), 116, nullptr));
    EXPECT_FALSE(CZorvMsgBase::DecodeTransactionNo(msg.data(), 115, trans));

    ACE_Message_Block mb(msg.size());
    std::memcpy(mb.wr_ptr(), msg.data(), msg.size());
    mb.wr_ptr(msg.size());
    EXPECT_EQ(CZorvMsgBase::GetContentBuff(&mb), mb.base() + 116);
    EXPECT_EQ(CZorvMsgBase::GetContentLength(&mb), 9);
    ACE_Message_Block headerOnly(116);
    EXPECT_EQ(CZorvMsgBase::GetContentBuff(&headerOnly), nullptr);
    EXPECT_EQ(CZorvMsgBase::GetContentLength(&headerOnly), 0);
    ACE_Message_Block tiny(115);
    EXPECT_EQ(CZorvMsgBase::GetContentLength(&tiny), -1);
    EXPECT_EQ(CZorvMsgBase::GetContentBuff(nullptr), nullptr);
    EXPECT_EQ(CZorvMsgBase::GetContentLength(nullptr), -1);
    ACE_Message_Block short115(115);
    CZorvMsgBase base;
    EXPECT_EQ(base.decode(&short115), 1000U);
}

TEST(ZorvCodec, ValuesAreOwnedCopiedAndCounted) {
    const int xmlBefore = BP_MemGet(MEMID_XMLBUFF);
    const int jsonBefore = BP_MemGet(MEMID_JSONBUFF);
    {
        CZorvXMLMsg a;
        EXPECT_EQ(a.GetHeader().usiProtocolVersion, 0);
        a.SetXML("<x/>", 4);
        a.SetXML(nullptr, 5);
        a.SetXML("<y/>", 0);
        EXPECT_STREQ(a.GetXML(), "<x/>");
        EXPECT_EQ(BP_MemGet(MEMID_XMLBUFF), xmlBefore + 1);

        CZorvXMLMsg b(a);
        EXPECT_NE(b.GetXML(), a.GetXML());
        EXPECT_STREQ(b.GetXML(), "<x/>");
        EXPECT_EQ(BP_MemGet(MEMID_XMLBUFF), xmlBefore + 2);
        b.SetXML("<zz/>", 5);
        EXPECT_STREQ(a.GetXML(), "<x/>");
        a = b;
        EXPECT_STREQ(a.GetXML(), "<zz/>");
        EXPECT_EQ(BP_MemGet(MEMID_XMLBUFF), xmlBefore + 2);

        CZorvJsonMsg j;
        j.SetJson("{}", 2);
        EXPECT_EQ(BP_MemGet(MEMID_JSONBUFF), jsonBefore + 1);
        CZorvMsgBody body(ZORV_TAG_ATTACHMENT);
        body.SetValue("v", 1);
        EXPECT_EQ(BP_MemGet(MEMID_XMLBUFF), xmlBefore + 3);

        CZorvRegisterMsg reg;
        std::string tooLong(257, 'a');
        reg.SetDigest("abc", 3);
        reg.SetDigest(tooLong.c_str(), 257);
        reg.SetDigest(nullptr, 3);
        EXPECT_STREQ(reg.GetDigest(), "abc");
        EXPECT_EQ(reg.GetMsgLength(), 159U);
    }
    EXPECT_EQ(BP_MemGet(MEMID_XMLBUFF), xmlBefore);
    EXPECT_EQ(BP_MemGet(MEMID_JSONBUFF), jsonBefore);
}
