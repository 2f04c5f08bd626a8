// Request-to-session table and the preparation of sessions by a reactor.
#include <gtest/gtest.h>

#include <new>

#include <memory>
#include <set>
#include <typeinfo>

#include "KepErrorCode.h"
#include "VuzDeviceSessions.h"
#include "VuzReactor.h"
#include "VuzSessionTable.h"
#include "VuzUtility.h"
#include "ZorvMsgType.h"
#include "gw_reactor_test_util.h"

using namespace gwtest;

namespace {

// Gives the tests the reactor's session factory.
class SessionReactor : public CVuzReactor {
public:
    using CVuzReactor::CreatSession;
};

// The O&M session lives in the gateway service; the tests install one of their own.
class TestOmuSession : public BP::CVuzSessionBase {
public:
    int HandleCmd(BP::CCmd* pCmd) override { return HandleUnsupportedCmd(pCmd); }
    const char* GetSessionName() const override { return "TestOmuSession"; }
};

BP::CVuzSessionBase* MakeTestOmu() { return new (std::nothrow) TestOmuSession(); }

struct InstallTestOmu {
    InstallTestOmu() { VuzSetSessionMaker(VUZ_SESSION_OMU, &MakeTestOmu); }
} g_installTestOmu;

const char* KindClassName(enVuzSessionKind kind) {
    switch (kind) {
        case VUZ_SESSION_MANAGE:
            return typeid(BP::CReactorBoundSession).name();
        case VUZ_SESSION_CONFIG:
            return typeid(BP::CDeviceConfigSession).name();
        case VUZ_SESSION_STREAM:
            return typeid(BP::CReactorStreamSession).name();
        case VUZ_SESSION_ALARM:
            return typeid(BP::CDeviceAlarmSession).name();
        case VUZ_SESSION_OMU:
            return typeid(TestOmuSession).name();
        case VUZ_SESSION_PTZ:
            return typeid(BP::CDevicePtzSession).name();
        case VUZ_SESSION_RECORD:
            return typeid(BP::CDeviceRecordSession).name();
        default:
            return "";
    }
}

}  // namespace

TEST(VuzSessionTable, SevenListsOf148DistinctTypes) {
    const size_t expected[] = {0, 27, 45, 5, 29, 10, 14, 18};
    std::set<unsigned> all;
    for (int k = VUZ_SESSION_MANAGE; k <= VUZ_SESSION_RECORD; ++k) {
        const enVuzSessionKind kind = static_cast<enVuzSessionKind>(k);
        ASSERT_EQ(expected[k], GetVuzSessionTypeCount(kind)) << k;
        const unsigned short* types = GetVuzSessionTypes(kind);
        for (size_t i = 0; i < GetVuzSessionTypeCount(kind); ++i) {
            EXPECT_TRUE(all.insert(types[i]).second) << std::hex << types[i] << " twice";
            EXPECT_EQ(kind, GetVuzSessionKind(types[i])) << std::hex << types[i];
        }
    }
    EXPECT_EQ(148u, all.size());
    EXPECT_EQ(148u, GetVuzSessionTypeCount(VUZ_SESSION_NONE));
}

TEST(VuzSessionTable, TypesMakeTheirListsSessionClass) {
    struct Case {
        unsigned type;
        enVuzSessionKind kind;
    };
    const Case cases[] = {
        {ZORV_ADD_MAIN_DEV_REQ, VUZ_SESSION_MANAGE},
        {ZORV_DEL_MAIN_DEV_REQ, VUZ_SESSION_MANAGE},
        {ZORV_CLUSTER_FIND_MAIN_DEV_BATCH_RSP, VUZ_SESSION_MANAGE},
        {ZORV_UNBIND_SUB_DEV_ID_AND_REACTOR, VUZ_SESSION_MANAGE},
        {ZORV_RELEASE_SUB_DEV_NOTIFY, VUZ_SESSION_MANAGE},
        {ZORV_GET_DEV_NET_CFG_REQ, VUZ_SESSION_CONFIG},
        {ZORV_NOTIFY_LINK_PORT_TO_VUZ_RSP, VUZ_SESSION_CONFIG},
        {ZORV_BATCH_GET_DEV_8021X_REQ, VUZ_SESSION_CONFIG},
        {ZORV_START_STREAM_REQ, VUZ_SESSION_STREAM},
        {ZORV_STREAM_CTRL_REQ, VUZ_SESSION_STREAM},
        {ZORV_FIX_MANUAL_TRACE_REQ, VUZ_SESSION_ALARM},
        {ZORV_VUZ_ALALM_TYPE_REPORT_NOTIFY, VUZ_SESSION_ALARM},
        {ZORV_ADD_VUZ_ALARM_TYPE_REPORT_RSP, VUZ_SESSION_ALARM},
        {ZORV_ALARM_CONTRON_RSP, VUZ_SESSION_ALARM},
        {ZORV_OMU_GET_FLOAT_IP_INFO_REQ, VUZ_SESSION_ALARM},  // same value as the trapeziform mask types
        {ZORV_OMU_MODIFY_FLOAT_IP_INFO_REQ, VUZ_SESSION_ALARM},
        {ZORV_CREATE_TRACE_REQ, VUZ_SESSION_OMU},
        {ZORV_GET_GB35114_CONF_RSP, VUZ_SESSION_OMU},
        {ZORV_PTZ_CONTROL_REQ, VUZ_SESSION_PTZ},
        {ZORV_GET_GUARD_INFO_RSP, VUZ_SESSION_PTZ},
        {ZORV_START_RECORD_REQ, VUZ_SESSION_RECORD},  // numbered among the stream types
        {ZORV_STOP_RECORD_REQ, VUZ_SESSION_RECORD},
        {ZORV_SNAPSHOT_RSP, VUZ_SESSION_RECORD},
        {ZORV_GET_UPLOAD_IMAGE_URL_RSP, VUZ_SESSION_RECORD},
        {ZORV_IMAGE_UPLOAD_COMPLETE_RSP, VUZ_SESSION_RECORD},
        {ZORV_GET_FILE_UPLOAD_URL_RSP, VUZ_SESSION_RECORD},
        {ZORV_DELETE_EXTERN_SYS_REQ, VUZ_SESSION_NONE},
        {ZORV_BIND_SUB_DEV_ID_AND_REACTOR, VUZ_SESSION_NONE},
        {EXCEPTION_MSG, VUZ_SESSION_NONE},
        {ZORV_GET_DEV_LIST_IN_GRP_REQ, VUZ_SESSION_NONE},
        {ZORV_GET_DEV_NET_CFG_REQ + 0x9000u, VUZ_SESSION_NONE},
    };
    SessionReactor reactor;
    for (const Case& c : cases) {
        EXPECT_EQ(c.kind, GetVuzSessionKind(c.type)) << std::hex << c.type;
        BP::CCmd cmd;
        cmd.SetReqID(c.type);
        std::unique_ptr<BP::ISession> session(reactor.CreatSession(&cmd, "DEV-7"));
        if (c.kind == VUZ_SESSION_NONE) {
            EXPECT_EQ(nullptr, session.get()) << std::hex << c.type;
            continue;
        }
        ASSERT_NE(nullptr, session.get()) << std::hex << c.type;
        const BP::ISession& made = *session;
        EXPECT_STREQ(KindClassName(c.kind), typeid(made).name()) << std::hex << c.type;
    }
}

TEST(VuzSessionTable, ReactorPreparesEachSessionForItsCommand) {
    SessionReactor reactor;
    BP::CCmd cmd;
    cmd.SetReqID(ZORV_MOD_MAIN_DEV_REQ);
    std::unique_ptr<BP::ISession> session(reactor.CreatSession(&cmd, "34020000001320000001"));
    BP::CReactorBoundSession* manage = dynamic_cast<BP::CReactorBoundSession*>(session.get());
    ASSERT_NE(nullptr, manage);
    EXPECT_EQ(&reactor, manage->GetReactor());
    EXPECT_EQ(&cmd, manage->GetCmd());
    EXPECT_EQ("34020000001320000001", manage->GetRespDevID());
    EXPECT_EQ(32u, manage->GetSessionID().size());

    cmd.SetReqID(ZORV_PTZ_CONTROL_REQ);
    std::unique_ptr<BP::ISession> other(reactor.CreatSession(&cmd, "34020000001320000001"));
    BP::CVuzSessionBase* ptz = dynamic_cast<BP::CVuzSessionBase*>(other.get());
    ASSERT_NE(nullptr, ptz);
    EXPECT_NE(manage->GetSessionID(), ptz->GetSessionID());

    EXPECT_EQ(nullptr, reactor.CreatSession(nullptr, "X"));
}

TEST(VuzSessionTable, EveryCallWithACommandDrawsASequenceNumberEvenWithoutSession) {
    SessionReactor reactor;
    BP::CCmd cmd;
    cmd.SetReqID(ZORV_BIND_SUB_DEV_ID_AND_REACTOR);
    const unsigned first = VuzUtility().CreatSeqID();
    EXPECT_EQ(nullptr, reactor.CreatSession(&cmd, "X"));
    cmd.SetReqID(ZORV_PTZ_CONTROL_REQ);
    delete reactor.CreatSession(&cmd, "X");
    const unsigned last = VuzUtility().CreatSeqID();
    EXPECT_EQ(first + 3, last);
}

TEST(VuzSessions, UnservedCommandsAreCompletedWithNotSupported) {
    const int kElem = 990201;
    SendCapture& capture = SendCapture::ForElement(kElem);
    capture.Take();
    for (int k = VUZ_SESSION_MANAGE; k <= VUZ_SESSION_RECORD; ++k) {
        const enVuzSessionKind kind = static_cast<enVuzSessionKind>(k);
        const unsigned type = GetVuzSessionTypes(kind)[0];
        CmdFields shape;
        shape.type = type;
        shape.elemType = kElem;
        shape.transId = "TS";
        shape.seqId = 99;
        std::unique_ptr<BP::CCmd> cmd(MakeCmd(shape));
        std::unique_ptr<BP::CVuzSessionBase> session(NewVuzSession(kind));
        ASSERT_NE(nullptr, session.get());
        EXPECT_EQ(static_cast<int>(KEP_NOT_SUPPORT_MSG), session->HandleCmd(cmd.get())) << k;
        EXPECT_TRUE(session->IsComplete()) << k;
        std::vector<SendCapture::Sent> sent = capture.Take();
        if (type < 0x9000) {
            ASSERT_EQ(1u, sent.size()) << k;
            EXPECT_EQ(type + 0x9000, sent[0].type);
            EXPECT_EQ(static_cast<uint32_t>(KEP_NOT_SUPPORT_MSG), sent[0].header.uiRspCode);
        } else {
            EXPECT_TRUE(sent.empty()) << k;
        }
        EXPECT_EQ(static_cast<int>(KEP_PARA_INVALID), session->HandleCmd(nullptr));
        session.reset();
    }
    BP::CReactorStreamSession stream;
    CmdFields shape;
    shape.type = ZORV_START_STREAM_REQ;
    std::unique_ptr<BP::CCmd> cmd(MakeCmd(shape));
    stream.HandleCmd(cmd.get());
    EXPECT_EQ(8, stream.GetTimeout());
}
