// The session base: the one time-out answer, request decoding and the
// transit-field helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "KepErrorCode.h"
#include "VuzSessionBase.h"
#include "Xml.h"
#include "gw_reactor_test_util.h"
#include "zorv_xml_msg.h"

namespace {

class PlainSession : public BP::CVuzSessionBase {
public:
    int HandleCmd(BP::CCmd*) override { return 0; }
    const char* GetSessionName() const override { return "PlainSession"; }
};

ACE_Message_Block* XmlBlock(const std::string& xml) {
    BP::CZorvXMLMsg message(0x0130, 9, "TRANS-X", 0, 0);
    if (!xml.empty()) {
        message.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size() + 1));
    }
    ACE_Message_Block* block = BP::NewMsgBlock(message.GetMsgLength());
    EXPECT_EQ(0u, message.encode(block));
    return block;
}

}  // namespace

TEST(VuzSessionBase, TimeOutIsAnsweredOnceWithTheTimeOutCode) {
    gwtest::SendCapture& capture = gwtest::SendCapture::ForElement(40105);
    capture.Take();
    gwtest::CmdFields fields;
    fields.type = 0x0130;
    fields.transId = "TRANS-TIMEOUT";
    fields.seqId = 77;
    std::unique_ptr<BP::CCmd> cmd(gwtest::MakeCmd(fields));
    PlainSession session;
    session.SetCmd(cmd.get());
    EXPECT_EQ("TRANS-TIMEOUT", session.GetTransID());
    EXPECT_FALSE(session.IsTimeOutSent());
    session.Timeout();
    session.Timeout();
    EXPECT_TRUE(session.IsTimeOutSent());
    std::vector<gwtest::SendCapture::Sent> sent = capture.Take();
    ASSERT_EQ(1u, sent.size()) << "a second time-out sends nothing";
    EXPECT_EQ(0x9130u, sent[0].header.usiMsgType);
    EXPECT_EQ(static_cast<uint32_t>(KEP_VUZ_DEAL_SESSION_TIME_OUT), sent[0].header.uiRspCode);
    EXPECT_EQ(77u, sent[0].header.uiSeqID);
    EXPECT_STREQ("TRANS-TIMEOUT", sent[0].header.szTransactionNo);
    BP::CZorvXMLMsg answer;
    ASSERT_EQ(0, answer.decodeStream(sent[0].bytes.data(), static_cast<int>(sent[0].bytes.size())));
    EXPECT_EQ(nullptr, answer.GetXML()) << "no body";

    PlainSession withoutCmd;
    withoutCmd.Timeout();
    EXPECT_TRUE(withoutCmd.IsTimeOutSent());
    EXPECT_TRUE(capture.Take().empty());
    EXPECT_EQ("", withoutCmd.GetTransID());
    EXPECT_EQ(0, withoutCmd.close(0));
    EXPECT_TRUE(withoutCmd.IsComplete());
}

TEST(VuzSessionBase, RequestsNamingAChannelAndItsDevice) {
    const char* first = "Content/AlarmInInfo/AlarmInCode";
    const char* second = "Content/AlarmInInfo/DevCode";
    struct Case {
        const char* what;
        std::string xml;
        int result;
        const char* subId;
        const char* devId;
    };
    const Case cases[] = {
        {"both present",
         "<Content><AlarmInInfo><AlarmInCode>A1</AlarmInCode><DevCode>D1</DevCode></AlarmInInfo></Content>", 0, "A1",
         "D1"},
        {"device absent", "<Content><AlarmInInfo><AlarmInCode>A1</AlarmInCode></AlarmInInfo></Content>", 0, "A1", ""},
        {"device empty",
         "<Content><AlarmInInfo><AlarmInCode>A1</AlarmInCode><DevCode></DevCode></AlarmInInfo></Content>",
         KEP_XML_INVALID, "A1", ""},
        {"channel missing", "<Content><AlarmInInfo><DevCode>D1</DevCode></AlarmInInfo></Content>", KEP_XML_INVALID, "",
         ""},
        {"no body", "", KEP_XML_INVALID, "", ""},
        {"not XML", "<Content><open></Content>", KEP_XML_INVALID, "", ""},
        {"root without children", "<Content/>", KEP_XML_INVALID, "", ""},
    };
    PlainSession session;
    for (const Case& c : cases) {
        ACE_Message_Block* block = XmlBlock(c.xml);
        std::string subId = "old";
        std::string devId = "old";
        VESK::CXml copy;
        EXPECT_EQ(c.result, session.AnalyticGetParamReqXmlInfo(block, first, second, subId, devId, copy)) << c.what;
        EXPECT_EQ(c.subId, subId) << c.what;
        EXPECT_EQ(c.devId, devId) << c.what;
        if (c.result == 0) {
            EXPECT_STREQ("A1", copy.GetElemValueEx(first)) << "the caller holds a copy of the request";
        }
        BP::DeleteMsgBlock(block);
    }
    std::string subId;
    std::string devId;
    VESK::CXml copy;
    EXPECT_EQ(KEP_PARA_INVALID, session.AnalyticGetParamReqXmlInfo(nullptr, first, second, subId, devId, copy));
    ACE_Message_Block* block = XmlBlock("<Content><A>1</A></Content>");
    EXPECT_EQ(KEP_PARA_INVALID, session.AnalyticGetParamReqXmlInfo(block, nullptr, second, subId, devId, copy));
    BP::DeleteMsgBlock(block);
}

TEST(VuzSessionBase, TransitFieldsAreDecryptedIntoClearedBuffersOnly) {
    gwtest::CmdFields fields;
    fields.transId = "TRANS-WITHOUT-KEY";
    std::unique_ptr<BP::CCmd> cmd(gwtest::MakeCmd(fields));
    PlainSession session;
    session.SetCmd(cmd.get());

    BP::CVuzPlainBuffer plain;
    for (int i = 0; i < plain.Size(); ++i) {
        EXPECT_EQ('\0', plain.CStr()[i]) << "a new buffer is cleared";
    }
    std::memset(plain.Data(), 'x', static_cast<size_t>(plain.Size()));
    EXPECT_EQ(0, session.InterProcDecrypt("", plain.Data(), plain.Size()));
    EXPECT_EQ('x', plain.CStr()[0]) << "an empty field writes nothing";
    EXPECT_EQ(KEP_VUZ_DECRYPT_SECURITY_ERROR, session.InterProcDecrypt("c2VjcmV0", plain.Data(), plain.Size()));
    for (int i = 0; i < plain.Size(); ++i) {
        ASSERT_EQ('\0', plain.CStr()[i]) << "a failed decryption leaves no bytes behind";
    }
    EXPECT_EQ(KEP_PARA_INVALID, session.InterProcDecrypt(nullptr, plain.Data(), plain.Size()));
    EXPECT_EQ(KEP_PARA_INVALID, session.InterProcDecrypt("x", nullptr, plain.Size()));
    EXPECT_EQ(KEP_PARA_INVALID, session.InterProcDecrypt("x", plain.Data(), 0));

    std::string cipher;
    EXPECT_EQ(KEP_PARA_INVALID, session.InterProcEncrypt("pw", 0, cipher));
    EXPECT_EQ(KEP_PARA_INVALID, session.InterProcEncrypt(nullptr, 2, cipher));
    EXPECT_EQ(KEP_VUZ_DECRYPT_SECURITY_ERROR, session.InterProcEncrypt("pw", 2, cipher))
        << "no key for the transaction";

    std::memset(plain.Data(), 'y', 8);
    plain.Wipe();
    EXPECT_EQ('\0', plain.CStr()[3]);
}
