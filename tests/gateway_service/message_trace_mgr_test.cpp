// Message tracing: tasks created and cancelled by the O&M unit through the O&M
// session, reports of traced messages, and the expiry sweep on the movable clock.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "VuzConnectionMgr.h"
#include "VuzMessageTraceMgr.h"
#include "VuzOmuSession.h"
#include "VuzService.h"
#include "Xml.h"
#include "gw_plug_test_util.h"
#include "gw_reactor_test_util.h"
#include "zorv_xml_msg.h"

namespace {

const int kMainServiceElem = 40105;

ACE_Message_Block* XmlBlock(unsigned type, const std::string& xml) {
    BP::CZorvXMLMsg message(static_cast<uint16_t>(type), 5, "TRANS-OMU-0000000000000000000001", 0, 0);
    if (!xml.empty()) {
        message.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size() + 1));
    }
    ACE_Message_Block* block = BP::NewMsgBlock(message.GetMsgLength());
    EXPECT_EQ(0u, message.encode(block));
    return block;
}

std::string CreateXml(const std::string& type, const std::string& id, const std::string& ipc,
                      const std::string& minutes = "10", const std::string& objId = "OBJ-1") {
    return "<CreateTraceInfo><TraceType>" + type + "</TraceType><TraceID>" + id + "</TraceID><IPC_ID>" + ipc +
           "</IPC_ID><ObjID>" + objId + "</ObjID><TraceTime>" + minutes + "</TraceTime></CreateTraceInfo>";
}

// Decoded XML of a captured message; the cursor on the root.
bool SentXml(const gwtest::SendCapture::Sent& sent, VESK::CXml& xml) {
    BP::CZorvXMLMsg message;
    if (message.decodeStream(sent.bytes.data(), static_cast<int>(sent.bytes.size())) != 0 ||
        message.GetXML() == nullptr) {
        return false;
    }
    return xml.Parse(message.GetXML());
}

std::string Value(VESK::CXml& xml, const char* path) {
    const char* value = xml.GetElemValueEx(path);
    return value != nullptr ? value : "<missing>";
}

class MainServiceLink {
public:
    MainServiceLink() {
        CVuzConnectionMgr::Instance().OnLinkOpened("VUZ", kMainServiceElem, "VUZ#0009", "127.0.0.1", 1);
    }
    ~MainServiceLink() {
        CVuzConnectionMgr::Instance().OnLinkClosed("VUZ", kMainServiceElem, "VUZ#0009", "127.0.0.1", 1);
    }
};

class Tracing : public ::testing::Test {
protected:
    void SetUp() override {
        gwplugtest::EnsureVuzService();
        CMessageTraceMgr::Instance()->FreeMessageTraceMap();
        m_capture.Take();
    }
    void TearDown() override {
        CMessageTraceMgr::Instance()->FreeMessageTraceMap();
        BP::OSTime::SetReal();
    }

    // The request handled by an O&M session; its answer as captured.
    gwtest::SendCapture::Sent Omu(unsigned type, const std::string& xml) {
        std::unique_ptr<BP::CCmd> cmd(new BP::CCmd());
        cmd->SetReqID(type);
        cmd->SetNetLinkID("OMU#0001");
        cmd->SetTransID("TRANS-OMU-0000000000000000000001");
        cmd->SetMsgBlock(XmlBlock(type, xml));
        BP::CVuzOmuSession session;
        session.SetCmd(cmd.get());
        (void)session.HandleCmd(cmd.get());
        std::vector<gwtest::SendCapture::Sent> answers;
        for (const gwtest::SendCapture::Sent& sent : m_capture.Take()) {
            if (sent.type == type + 0x9000) {
                answers.push_back(sent);
            }
        }
        EXPECT_EQ(1u, answers.size());
        return answers.empty() ? gwtest::SendCapture::Sent() : answers[0];
    }

    gwtest::SendCapture& m_capture = gwtest::SendCapture::ForElement(kMainServiceElem);
    MainServiceLink m_link;
};

}  // namespace

TEST_F(Tracing, CreateRequestsAndTheirAnswers) {
    struct Case {
        const char* what;
        std::string xml;
        unsigned code;
        const char* answerType;
    };
    const std::string code31 = std::string(28, '5') + "1AB";
    const Case cases[] = {
        {"login trace of a device code", CreateXml("1", "11", "3402000000132000AB"), 0, "1"},
        {"login trace, '1' third from the end", CreateXml("1", "12", "34020001AB"), KEP_CODE_INVALID, nullptr},
        {"live play, '1' third from the end", CreateXml("3", "13", "34020001AB"), 0, "3"},
        {"live play, '0' third from the end", CreateXml("3", "14", "34020000AB"), KEP_CODE_INVALID, nullptr},
        {"type 7 stays unknown", CreateXml("7", "15", "34021AB"), 0, "4"},
        {"type 7, '0' third from the end", CreateXml("7", "16", "34020AB"), KEP_CODE_INVALID, nullptr},
        {"31 characters", CreateXml("2", "17", code31), 0, "2"},
        {"32 characters", CreateXml("2", "18", "5" + code31), KEP_FAIL, nullptr},
        {"2 characters", CreateXml("2", "19", "1A"), KEP_FAIL, nullptr},
        {"a trace time beyond any clock is held", CreateXml("2", "21", "34021AB", "9223372036854775807"), 0, "2"},
        {"no ObjID",
         "<CreateTraceInfo><TraceType>2</TraceType><TraceID>20</TraceID><IPC_ID>x1yz</IPC_ID>"
         "<TraceTime>1</TraceTime></CreateTraceInfo>",
         KEP_XML_INVALID, nullptr},
        {"no body", "", KEP_XML_INVALID, nullptr},
        {"root without children", "<CreateTraceInfo/>", KEP_XML_INVALID, nullptr},
    };
    size_t kept = 0;
    for (const Case& c : cases) {
        const gwtest::SendCapture::Sent answer = Omu(0x0A0D, c.xml);
        EXPECT_EQ(0x9A0Du, answer.type) << c.what;
        EXPECT_EQ(c.code, answer.header.uiRspCode) << c.what;
        VESK::CXml xml;
        if (c.answerType != nullptr) {
            ++kept;
            ASSERT_TRUE(SentXml(answer, xml)) << c.what;
            EXPECT_EQ(c.answerType, Value(xml, "CreateTraceRSP/TraceType")) << c.what;
            EXPECT_EQ("OBJ-1", Value(xml, "CreateTraceRSP/ObjID")) << c.what;
        } else {
            EXPECT_FALSE(SentXml(answer, xml)) << c.what << ": no body";
        }
    }
    EXPECT_EQ(kept, CMessageTraceMgr::Instance()->GetTraceCount()) << "a refused request leaves no task";
    VESK::CXml unused;
    EXPECT_EQ(KEP_FAIL, CMessageTraceMgr::Instance()->CreateDeviceMessageTrace(nullptr, unused));
    EXPECT_EQ(KEP_PARA_INVALID, CMessageTraceMgr::Instance()->CancelMessageTraceReq(nullptr, unused));
}

TEST_F(Tracing, ATraceIdIsReplacedAndCancelled) {
    EXPECT_EQ(0u, Omu(0x0A0D, CreateXml("3", "40", "CAM-1AB", "5", "OBJ-A")).header.uiRspCode);
    EXPECT_EQ(0u, Omu(0x0A0D, CreateXml("3", "40", "CAM-2AB", "5", "OBJ-B")).header.uiRspCode);
    ASSERT_EQ(1u, CMessageTraceMgr::Instance()->GetTraceCount());
    CMessageTrace task;
    ASSERT_TRUE(CMessageTraceMgr::Instance()->GetTrace(40, task));
    EXPECT_EQ("CAM-2AB", task.GetIpcId()) << "the newer task replaces the older";

    const gwtest::SendCapture::Sent unknown =
        Omu(0x0A0E, "<CloseTraceInfo><TraceID>41</TraceID><ObjID>x</ObjID></CloseTraceInfo>");
    EXPECT_EQ(static_cast<unsigned>(KEP_FAIL), unknown.header.uiRspCode);
    VESK::CXml none;
    EXPECT_FALSE(SentXml(unknown, none));
    EXPECT_EQ(static_cast<unsigned>(KEP_XML_INVALID),
              Omu(0x0A0E, "<CloseTraceInfo><TraceID>40</TraceID></CloseTraceInfo>").header.uiRspCode);

    const gwtest::SendCapture::Sent closed =
        Omu(0x0A0E, "<CloseTraceInfo><TraceID>40</TraceID><ObjID>OBJ-B</ObjID></CloseTraceInfo>");
    EXPECT_EQ(0u, closed.header.uiRspCode);
    VESK::CXml xml;
    ASSERT_TRUE(SentXml(closed, xml));
    EXPECT_EQ("40", Value(xml, "CreateTraceRSP/TraceID"));
    EXPECT_EQ("VUZ#0009", Value(xml, "CreateTraceRSP/ObjID")) << "the main-service link id";
    EXPECT_EQ(0u, CMessageTraceMgr::Instance()->GetTraceCount());
}

TEST_F(Tracing, TracedMessagesAreReportedToTheOmu) {
    ASSERT_EQ(0u, Omu(0x0A0D, CreateXml("3", "51", "CAM-9AB", "5", "OBJ-51")).header.uiRspCode);
    ASSERT_EQ(0u, Omu(0x0A0D, CreateXml("3", "52", "CAM-9AB", "5", "OBJ-52")).header.uiRspCode);
    ASSERT_EQ(0u, Omu(0x0A0D, CreateXml("2", "53", "CAM-9AB", "5", "OBJ-53")).header.uiRspCode);
    std::list<int> ids;
    ASSERT_EQ(0, CMessageTraceMgr::Instance()->CheckTraceIpcID("CAM-9AB", ids, MESSAGE_TRACE_REAL_TIME_PLAY));
    ASSERT_EQ((std::list<int>{51, 52}), ids) << "both live-play tasks of the code, not the recording one";
    EXPECT_EQ(0, CMessageTraceMgr::Instance()->CheckDevIDAndSendToOMU(
                     nullptr, nullptr, RecvPoint, "CAM-9AB", BP::SUBSYS_SCU, MESSAGE_TRACE_REAL_TIME_PLAY, ids));
    std::vector<gwtest::SendCapture::Sent> sent = m_capture.Take();
    ASSERT_EQ(2u, sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(0x0A0Fu, sent[i].type);
        VESK::CXml xml;
        ASSERT_TRUE(SentXml(sent[i], xml));
        EXPECT_EQ(i == 0 ? "OBJ-51" : "OBJ-52", Value(xml, "ReportTraceMSG/ObjID"));
        EXPECT_EQ(i == 0 ? "51" : "52", Value(xml, "ReportTraceMSG/TraceID"));
        EXPECT_EQ("1", Value(xml, "ReportTraceMSG/IsSender"));
        EXPECT_EQ("VUZ#0009", Value(xml, "ReportTraceMSG/PeerGeneralID"));
        EXPECT_EQ("NA", Value(xml, "ReportTraceMSG/Message"));
        EXPECT_EQ("2", Value(xml, "ReportTraceMSG/MsgLen"));
        EXPECT_EQ("NA", Value(xml, "ReportTraceMSG/ExtInfo"));
        EXPECT_EQ("2", Value(xml, "ReportTraceMSG/ExtInfoLen"));
        EXPECT_EQ("0", Value(xml, "ReportTraceMSG/TraceProtocol"));
    }
    // With the message's XML and an extra text; the O&M unit as peer is the task's object.
    VESK::CXml message;
    ASSERT_TRUE(message.Parse("<Content><A>1</A></Content>"));
    const std::string extra = "extra";
    std::list<int> one{51};
    EXPECT_EQ(0, CMessageTraceMgr::Instance()->CheckDevIDAndSendToOMU(
                     &message, &extra, SendPoint, "CAM-9AB", BP::SUBSYS_VUZ, MESSAGE_TRACE_REAL_TIME_PLAY, one));
    sent = m_capture.Take();
    ASSERT_EQ(1u, sent.size());
    VESK::CXml xml;
    ASSERT_TRUE(SentXml(sent[0], xml));
    EXPECT_EQ("OBJ-51", Value(xml, "ReportTraceMSG/PeerGeneralID"));
    EXPECT_EQ("extra", Value(xml, "ReportTraceMSG/ExtInfo"));
    EXPECT_NE(std::string::npos, Value(xml, "ReportTraceMSG/Message").find("<A>1</A>"));
    // A task without object id stops the list there.
    ASSERT_EQ(0u, Omu(0x0A0D, CreateXml("3", "50", "CAM-9AB", "5", "")).header.uiRspCode);
    ids.clear();
    ASSERT_EQ(0, CMessageTraceMgr::Instance()->CheckTraceIpcID("CAM-9AB", ids, MESSAGE_TRACE_REAL_TIME_PLAY));
    ASSERT_EQ((std::list<int>{50, 51, 52}), ids);
    EXPECT_EQ(KEP_FAIL, CMessageTraceMgr::Instance()->CheckDevIDAndSendToOMU(
                            nullptr, nullptr, RecvPoint, "CAM-9AB", BP::SUBSYS_SCU, MESSAGE_TRACE_REAL_TIME_PLAY, ids));
    EXPECT_TRUE(m_capture.Take().empty()) << "nothing reported after a task without object id";
    std::list<int> empty;
    EXPECT_EQ(0, CMessageTraceMgr::Instance()->CheckDevIDAndSendToOMU(
                     nullptr, nullptr, RecvPoint, "CAM-9AB", BP::SUBSYS_SCU, MESSAGE_TRACE_REAL_TIME_PLAY, empty));
}

TEST_F(Tracing, TasksExpireOnTheServiceSweepAsTheClockMoves) {
    // Far ahead of any sweep that ran before: the first pass sweeps.
    BP::OSTime::SetManual((BP::OSTime::Time() + 864000) * 1000000LL);
    BP::CVuzService service;
    service.Routing();
    ASSERT_EQ(0u, Omu(0x0A0D, CreateXml("3", "61", "CAM-1AB", "1")).header.uiRspCode);
    ASSERT_EQ(0u, Omu(0x0A0D, CreateXml("3", "62", "CAM-1AB", "0")).header.uiRspCode);
    ASSERT_EQ(0u, Omu(0x0A0D, CreateXml("3", "63", "CAM-1AB", "3")).header.uiRspCode);
    struct Step {
        int seconds;
        size_t left;
        const char* what;
    };
    const Step steps[] = {
        {59, 3, "no sweep within 60 s of the last"},
        {1, 2, "the sweep removes the task of 0 minutes"},
        {30, 2, "no sweep yet"},
        {30, 1, "one minute passed: the 1-minute task goes"},
        {120, 0, "three minutes passed"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(BP::OSTime::AdvanceSeconds(step.seconds));
        service.Routing();
        EXPECT_EQ(step.left, CMessageTraceMgr::Instance()->GetTraceCount()) << step.what;
    }
}
