// Gateway message sending: the one outbound route, the headers each sender
// builds, sequence ids, responses and the synchronous request.
#include "link_test_util.h"

#include <json/json.h>

#include "TransactionMgr.h"
#include "VuzUtility.h"
#include "ZorvMsgType.h"
#include "zorv_msg_body.h"
#include "zorv_xml_msg.h"

namespace linktest {
namespace {

// A received request as a peer would send it (whole message in the block).
BP::CCmd* Request(unsigned type, unsigned seqId, const std::string& transId, unsigned traceId,
                  uint16_t version = ZORV_PROTOCOL_VERSION, char reserved = 0) {
    BP::CZorvMsgBase message(static_cast<uint16_t>(type), seqId, transId.c_str(), 0, traceId);
    message.GetHeader().usiProtocolVersion = version;
    message.GetHeader().szReserve[5] = reserved;
    ACE_Message_Block* block = BP::NewMsgBlock(ZORV_HEADER_LENGTH);
    message.encode(block);
    BP::CCmd* cmd = new BP::CCmd();
    cmd->SetReqID(type);
    cmd->SetTransID(transId);
    cmd->SetNetLinkID("SCU#0001");
    cmd->SetNetElemType(10105);
    cmd->SetServiceID(77);
    cmd->SetMsgBlock(block);
    return cmd;
}

class SenderTest : public LinkFixture {};

TEST_F(SenderTest, EveryMessageLeavesThroughTheMainServiceLink) {
    VESK::CXml xml;
    xml.AddElem("Content");
    // Never opened: the dispatcher gets element 40105 and an empty link id.
    const uint32_t seq =
        Links().SendReqMsgWithXml(BP::SUBSYS_SCU, 10105, ZORV_DEV_STATUS_REPORT_REQ, xml, "SCU#0001", "");
    EXPECT_GE(seq, 3u);
    EXPECT_LE(seq, 60000u);
    std::vector<Seen> sent = SendCapture::Instance().Take();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(VUZ_ELEM_TYPE_VUZ, sent[0].elemType);
    EXPECT_EQ("", sent[0].linkId);

    OpenLink("VUZ#0000");
    Settle();
    const char body[] = {1, 2, 3};
    EXPECT_NE(1u, Links().SendReqMsgWithStruct(BP::SUBSYS_MU, 30105, ZORV_ALARM_CONTRON_REQ, body, 3, "MU#0001"));
    EXPECT_EQ(0u, Links().SendRetMsgWithJson(0x0DA9, "{}", 60105, "OMU#0001", ""));
    ACE_Message_Block* block = BP::NewMsgBlock(ZORV_HEADER_LENGTH);
    EXPECT_EQ(0, Links().SendMsgOut(240105, "IMGU#0001", "T1", 0x0DA9, block, 0, false));
    EXPECT_EQ(nullptr, block);
    sent = SendCapture::Instance().Take();
    ASSERT_EQ(3u, sent.size());
    for (const Seen& s : sent) {
        EXPECT_EQ(VUZ_ELEM_TYPE_VUZ, s.elemType);
        EXPECT_EQ("VUZ#0000", s.linkId);
    }
}

TEST_F(SenderTest, RequestsFillTheirHeaders) {
    VESK::CXml xml;
    xml.AddElem("Content");
    xml.SetElemValue("x");
    unsigned xmlLength = 0;
    xml.GetXMLStream(xmlLength);

    const uint32_t xmlSeq =
        Links().SendReqMsgWithXml(BP::SUBSYS_SCU, 10105, ZORV_COMMON_INFO_REQ, xml, "SCU#0001", "MYTRANS");
    const uint32_t structSeq =
        Links().SendReqMsgWithStruct(BP::SUBSYS_SCU, 10105, ZORV_ALARM_CONTRON_REQ, nullptr, 0, "SCU#0001");
    EXPECT_EQ(0u, Links().SendRetMsgWithJson(0x0C76, "{\"a\":1}", 10105, "SCU#0001", ""));
    std::vector<Seen> sent = SendCapture::Instance().Take();
    ASSERT_EQ(3u, sent.size());

    struct Expect {
        unsigned type;
        uint32_t length;
        bool checkSeq;
        uint32_t seq;
    } expected[] = {
        {ZORV_COMMON_INFO_REQ, ZORV_TAGGED_BODY_MIN_LENGTH + xmlLength, true, xmlSeq},
        {ZORV_ALARM_CONTRON_REQ, ZORV_HEADER_LENGTH, true, structSeq},
        {0x0C76, ZORV_TAGGED_BODY_MIN_LENGTH + 7, false, 0},
    };
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        const ZorvMsgHeader header = sent[i].Header();
        EXPECT_EQ(ZORV_PROTOCOL_VERSION, header.usiProtocolVersion);
        EXPECT_EQ(expected[i].type, header.usiMsgType);
        EXPECT_EQ(expected[i].type, sent[i].type);
        EXPECT_EQ(0u, header.uiTraceID);
        EXPECT_EQ(0u, header.uiRspCode);
        EXPECT_EQ(expected[i].length, header.uiPacketLength);
        EXPECT_EQ(expected[i].length, sent[i].bytes.size());
        EXPECT_EQ(std::string(32, '\0'), std::string(header.szReserve, 32));
        if (expected[i].checkSeq) {
            EXPECT_EQ(expected[i].seq, header.uiSeqID);
        }
        EXPECT_EQ(sent[i].transId, std::string(header.szTransactionNo));
        // Answers come back by their type: no transaction is left open.
        EXPECT_EQ(0ul, BP::CTransactionMgr::instance().GetThreadID(sent[i].transId));
    }
    EXPECT_EQ("MYTRANS", sent[0].transId);
    EXPECT_EQ(32u, sent[1].transId.size());  // a new number
    EXPECT_EQ(ZORV_TAG_JSON_CONTENT, sent[2].U16(ZORV_HEADER_LENGTH));
    EXPECT_EQ("{\"a\":1}", sent[2].At(ZORV_TAGGED_BODY_MIN_LENGTH, 7));
}

TEST_F(SenderTest, SequenceIdsFollowEachOtherAndWrapFrom60000To3) {
    VESK::CXml xml;
    xml.AddElem("Content");
    const uint32_t first = Links().SendReqMsgWithXml(BP::SUBSYS_SCU, 10105, ZORV_COMMON_INFO_REQ, xml, "", "");
    const uint32_t second = Links().SendReqMsgWithStruct(BP::SUBSYS_SCU, 10105, ZORV_COMMON_INFO_REQ, nullptr, 0, "");
    EXPECT_EQ(first == 60000u ? 3u : first + 1, second);

    while (VuzUtility().CreatSeqID() != 59999u) {
    }
    EXPECT_EQ(60000u, Links().SendReqMsgWithXml(BP::SUBSYS_SCU, 10105, ZORV_COMMON_INFO_REQ, xml, "", ""));
    EXPECT_EQ(3u, Links().SendReqMsgWithStruct(BP::SUBSYS_SCU, 10105, ZORV_COMMON_INFO_REQ, nullptr, 0, ""));
    const std::vector<Seen> sent = SendCapture::Instance().Take();
    ASSERT_EQ(4u, sent.size());
    EXPECT_EQ(60000u, sent[2].Header().uiSeqID);
    EXPECT_EQ(3u, sent[3].Header().uiSeqID);
}

TEST_F(SenderTest, RequestsFailWithoutAGatewayServiceOrWithAnOverlongTransactionNumber) {
    VESK::CXml xml;
    xml.AddElem("Content");
    EXPECT_EQ(1u,
              Links().SendReqMsgWithXml(BP::SUBSYS_SCU, 10105, ZORV_COMMON_INFO_REQ, xml, "", std::string(64, 'T')));
    EXPECT_EQ(1u, Links().SendReqMsgWithStruct(BP::SUBSYS_SCU, 10105, ZORV_COMMON_INFO_REQ, nullptr, 5, ""));
    Links().Reset();
    EXPECT_EQ(2u, Links().SendReqMsgWithXml(BP::SUBSYS_SCU, 10105, ZORV_COMMON_INFO_REQ, xml, "", ""));
    EXPECT_EQ(2u, Links().SendReqMsgWithStruct(BP::SUBSYS_SCU, 10105, ZORV_COMMON_INFO_REQ, nullptr, 0, ""));
    EXPECT_TRUE(SendCapture::Instance().Take().empty());
}

TEST_F(SenderTest, ResponsesAnswerTheRequestHeader) {
    const std::string trans = "SCU00000000020261217000000000042";
    BP::CCmd* xmlRequest = Request(ZORV_ALARM_REPORT_REQ, 1234, trans, 0x01000007);
    BP::CCmd* structRequest = Request(0x0DA9, 77, trans, 9, ZORV_PROTOCOL_VERSION, 'r');
    BP::CCmd* jsonRequest = Request(0x0C76, 55, trans, 9, 0x0101);
    VESK::CXml xml;
    xml.AddElem("Content");
    Links().SendRespMsgWithXml(xmlRequest, nullptr, 0, false);
    Links().SendRespMsgWithXml(xmlRequest, &xml, 189100001u, true);
    Links().SendRespMsgWithStruct(structRequest, "abcd", 4, 7);
    Json::Value value;
    value["k"] = "v";
    Links().SendRespMsgWithJson(jsonRequest, value, 3);
    std::vector<Seen> sent = SendCapture::Instance().Take();
    ASSERT_EQ(4u, sent.size());

    // XML without a document: tag 1, length 0, 122 bytes.
    EXPECT_EQ(0x9C00u, sent[0].type);
    EXPECT_EQ(0x9C00, sent[0].Header().usiMsgType);
    EXPECT_EQ(1234u, sent[0].Header().uiSeqID);
    EXPECT_EQ(0x01000007u, sent[0].Header().uiTraceID);
    EXPECT_EQ(trans, std::string(sent[0].Header().szTransactionNo));
    EXPECT_EQ(122u, sent[0].bytes.size());
    EXPECT_EQ(ZORV_TAG_XML_CONTENT, sent[0].U16(116));
    EXPECT_EQ(0u, sent[0].U32(118));
    EXPECT_EQ(189100001u, sent[1].Header().uiRspCode);

    EXPECT_EQ(0x9DA9, sent[2].Header().usiMsgType);
    EXPECT_EQ(77u, sent[2].Header().uiSeqID);
    EXPECT_EQ('r', sent[2].Header().szReserve[5]);
    EXPECT_EQ(7u, sent[2].Header().uiRspCode);
    EXPECT_EQ(120u, sent[2].Header().uiPacketLength);
    EXPECT_EQ("abcd", sent[2].Body());

    // JSON: sequence id 0, the request's version.
    EXPECT_EQ(0x9C76, sent[3].Header().usiMsgType);
    EXPECT_EQ(0u, sent[3].Header().uiSeqID);
    EXPECT_EQ(0u, sent[3].Header().uiTraceID);
    EXPECT_EQ(0x0101, sent[3].Header().usiProtocolVersion);
    EXPECT_EQ(3u, sent[3].Header().uiRspCode);
    EXPECT_EQ(ZORV_TAG_JSON_CONTENT, sent[3].U16(116));
    EXPECT_EQ("{\"k\":\"v\"}\n", sent[3].At(122, sent[3].U32(118)));

    // Commands that cannot be answered.
    BP::CCmd headerless;
    headerless.SetReqID(0x0DA9);
    Links().SendRespMsgWithXml(nullptr, nullptr, 0, false);
    Links().SendRespMsgWithXml(&headerless, nullptr, 0, false);
    Links().SendRespMsgWithStruct(&headerless, nullptr, 0, 0);
    Links().SendRespMsgWithJson(&headerless, value, 0);
    EXPECT_TRUE(SendCapture::Instance().Take().empty());
    delete xmlRequest;
    delete structRequest;
    delete jsonRequest;
}

TEST_F(SenderTest, MessagesInjectedIntoTheProcessArriveAsFromTheNamedLink) {
    ACE_Message_Block* block = BP::NewMsgBlock(4);
    std::memcpy(block->wr_ptr(), "data", 4);
    block->wr_ptr(4);
    EXPECT_EQ(0, Links().SendMsgIn(60105, "OMU#0001", 0x1008, "T9", block));
    EXPECT_EQ(nullptr, block);
    ASSERT_TRUE(WaitFor([] { return Inbox::Instance().Count() == 1; }, 5));
    const std::vector<Seen> seen = Inbox::Instance().Take();
    EXPECT_EQ(60105, seen[0].elemType);
    EXPECT_EQ("OMU#0001", seen[0].linkId);
    EXPECT_EQ("T9", seen[0].transId);
    EXPECT_EQ("data", seen[0].bytes);

    block = BP::NewMsgBlock(1);
    EXPECT_EQ(1, Links().SendMsgIn(60105, "OMU#0001", 0x6E6E, "T9", block));  // nobody serves it
    EXPECT_EQ(nullptr, block);
}

// Answers every synchronous request of one element type with its header.
class Responder : public BP::IService {
public:
    static void Start(int elemType) {
        static bool started = [elemType] {
            Responder* service = new Responder();
            service->SetServiceID(BP::CDispatcher::COMMU_SERVICE_ID);
            BP::CThread* thread = new BP::CThread();
            thread->SetIsCommuThread(true);
            thread->open("LinkTestPeer", true);
            BP::CThreadMgr::instance().AddThread(thread);
            thread->AddService(service);
            CNetElemenThreadMgr::instance().addToMap(elemType, thread);
            return true;
        }();
        (void)started;
    }
    int HandleCmd(BP::CCmd* cmd) override {
        BP::CCmd* answer = new BP::CCmd();
        answer->SetCmdType(BP::CMD_RECEIVE);
        answer->SetReqID(cmd->GetReqID() + 0x9000);
        answer->SetTransID(cmd->GetTransID());
        answer->SetNetLinkID(cmd->GetNetLinkID());
        if (ACE_Message_Block* block = cmd->GetMsgBlock()) {
            answer->CopyMsgBlockData(block->rd_ptr(), static_cast<unsigned>(block->length()));
        }
        return BP::CDispatcher::instance().dispatcherMsgIn(answer, false, 0, false);
    }
    unsigned Routing() override { return 0; }
};

TEST_F(SenderTest, SynchronousRequestUsesTheNamedElementAndReturnsTheAnswer) {
    Responder::Start(10105);
    BP::CCmd* answer = Links().SyncSendReqMsg(77, 10105, "SCU#0001", "SYNC-1", 0x0DA9, "xy", 2, 5);
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(0x0DA9u + 0x9000u, answer->GetReqID());
    const Seen seen = SeenOf(*answer);
    EXPECT_EQ(0x0DA9, seen.Header().usiMsgType);
    EXPECT_EQ("SYNC-1", std::string(seen.Header().szTransactionNo));
    EXPECT_EQ(118u, seen.Header().uiPacketLength);
    EXPECT_EQ("xy", seen.Body());
    delete answer;
    EXPECT_TRUE(SendCapture::Instance().Take().empty());

    EXPECT_EQ(nullptr, Links().SyncSendReqMsg(77, 10105, "SCU#0001", std::string(64, 'T'), 0x0DA9, nullptr, 0, 5));
}

}  // namespace
}  // namespace linktest
