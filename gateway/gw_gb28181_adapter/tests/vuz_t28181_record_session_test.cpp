// Record-information sessions: answers paged over several MESSAGEs complete
// a session by SumNum, unreadable answers wake the waiter early, and answers
// of unknown SNs are dropped.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <thread>

#include "SipTestPeer.h"
#include "t28181_test_fixture.h"
#include "vuz_t28181_record_session.h"

namespace {

std::string RecordAnswer(const std::string& sn, int sumNum, int first, int count, const char* extraItem = "") {
    std::string body = "<?xml version=\"1.0\"?>\r\n<Response>\r\n<CmdType>RecordInfo</CmdType>\r\n<SN>" + sn +
                       "</SN>\r\n<DeviceID>34020000001310000001</DeviceID>\r\n<SumNum>" + std::to_string(sumNum) +
                       "</SumNum>\r\n<RecordList Num=\"" + std::to_string(count) + "\">\r\n";
    for (int i = first; i < first + count; ++i) {
        char start[32], end[32];
        std::snprintf(start, sizeof(start), "2026-12-17T%02d:00:00", i);
        std::snprintf(end, sizeof(end), "2026-12-17T%02d:30:00", i);
        body += std::string("<Item>\r\n<DeviceID>34020000001310000001</DeviceID>\r\n<StartTime>") + start +
                "</StartTime>\r\n<EndTime>" + end + "</EndTime>\r\n<Type>time</Type>\r\n</Item>\r\n";
    }
    return body + extraItem + "</RecordList>\r\n</Response>\r\n";
}

class RecordSessionTest : public T28181AdapterTest {
protected:
    void SendAnswer(const std::string& body) {
        const std::string n = std::to_string(++m_seq);
        m_peer.Send("MESSAGE sip:34020000002000000001@3402000000 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" +
                        std::to_string(m_peer.port()) + ";branch=z9hG4bKrec" + n + "\r\nFrom: <sip:" + kDevice +
                        "@3402000000>;tag=r\r\nTo: <sip:34020000002000000001@3402000000>\r\nCall-ID: rec-" + n +
                        "\r\nCSeq: 1 MESSAGE\r\nContent-Type: Application/MANSCDP+xml\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body,
                    m_port);
    }
    kep::test::SipTestPeer m_peer;
    int m_seq = 0;
};

}  // namespace

TEST_F(RecordSessionTest, AnswersPagedOverSeveralMessagesCompleteBySumNum) {
    const std::string sn = CT28181SDK::GetT28181RecordSearchSn();
    RecordSessionMgr* mgr = RecordSessionMgr::GetInstance();
    RecordSession* session = mgr->CreateRecordSession("34020000001310000001", sn);
    ASSERT_NE(nullptr, session);
    SendAnswer(RecordAnswer("100999", 2, 0, 2));  // another search's SN: dropped
    SendAnswer(RecordAnswer(sn, 5, 0, 2));
    SendAnswer(RecordAnswer(sn, 5, 2, 2));
    SendAnswer(RecordAnswer(sn, 5, 4, 1));
    EXPECT_EQ(0, session->Wait(10));
    std::list<_GET_PU_RECORD_DATA_LIST> records;
    session->GetTotalRecords(records);
    mgr->DestroyRecordSession(sn);
    ASSERT_EQ(5u, records.size());
    EXPECT_STREQ("010", records.front().chRecordType);
    EXPECT_EQ(1, records.front().iRecordMethod);
    EXPECT_EQ(14u, std::string(records.front().chStartTime).size()) << records.front().chStartTime;
    EXPECT_EQ(14u, std::string(records.back().chEndTime).size());
    EXPECT_STRNE(records.front().chStartTime, records.back().chStartTime);
}

TEST_F(RecordSessionTest, UnreadableAnswerWakesTheWaiterAndBadItemsEndTheList) {
    RecordSessionMgr* mgr = RecordSessionMgr::GetInstance();
    RecordSession* session = mgr->CreateRecordSession("cam", "100500");
    ASSERT_NE(nullptr, session);
    const std::string bad = "<Item><DeviceID>x</DeviceID><StartTime></StartTime></Item>";
    std::string body = RecordAnswer("100500", 9, 0, 2, bad.c_str());
    body.insert(body.find("</RecordList>"), "<Item><StartTime>2026-12-17T05:00:00</StartTime></Item>");
    EXPECT_EQ(0, session->HandleRecordInfoResponse(body));
    EXPECT_EQ(1, session->HandleRecordInfoResponse("<Notify>no</Notify>"));
    EXPECT_EQ(0, session->Wait(1)) << "the unreadable answer released the waiter";
    std::list<_GET_PU_RECORD_DATA_LIST> records;
    session->GetTotalRecords(records);
    EXPECT_EQ(2u, records.size()) << "the item without a start time and the ones after it are dropped";
    mgr->DestroyRecordSession("100500");

    RecordSession* quiet = mgr->CreateRecordSession("cam", "100501");
    ASSERT_NE(nullptr, quiet);
    EXPECT_EQ(-1, quiet->Wait(1)) << "no answer: time-out";
    mgr->DestroyRecordSession("100501");
    EXPECT_EQ("", mgr->GetBodySN("<Response><CmdType>RecordInfo</CmdType></Response>"));
}
