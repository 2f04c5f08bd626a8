// External alarm systems: state changes, the timer's state handlers against a
// scripted adapter device, the status report and the device-tree hand-over.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KepErrorCode.h"
#include "VuzAdapterCommonMessage.h"
#include "VuzExtAlarmSys.h"
#include "ext_sys_test_adapter.h"
#include "Xml.h"

namespace {

using BP::CExtAlarmSys;
using gwsvctest::ScriptedExtSysDev;

// A system with a scripted adapter device, in the given state; its interval
// time base is cleared so the next tick acts.
struct SystemFixture {
    explicit SystemFixture(BP::_PU_CON_STATE state, BP::_DEVICE_REGISTER_TYPE regType = BP::enDevice_As_None) {
        sys.SetDevID("EXT-SYS-1");
        sys.SetDevProtocolType(DEV_PROTOCOL_TYPE_CONGWEN);
        sys.SetDevRegType(regType);
        dev = new ScriptedExtSysDev();
        sys.SetAdapterDev(dev);
        EXPECT_EQ(0, sys.StatusTransfer(state));
        sys.SetLastCheckTimeout(0);
    }
    void Tick() { sys.handle_timeout(ACE_Time_Value::zero, nullptr); }
    CExtAlarmSys sys;
    ScriptedExtSysDev* dev;  // owned by sys
};

TEST(ExtAlarmSys, StateChangesFollowTheTransferRules) {
    struct Case {
        const char* name;
        BP::_PU_CON_STATE from;
        BP::_PU_CON_STATE to;
        int result;
        BP::_PU_CON_STATE after;
    };
    const Case cases[] = {
        {"closed to login", BP::PU_CON_STATE_CLOSED, BP::PU_CON_STATE_LOGIN, 0, BP::PU_CON_STATE_LOGIN},
        {"running to pause", BP::PU_CON_STATE_RUNNING, BP::PU_CON_STATE_PAUSE, 0, BP::PU_CON_STATE_PAUSE},
        {"pause to running", BP::PU_CON_STATE_PAUSE, BP::PU_CON_STATE_RUNNING, 0, BP::PU_CON_STATE_RUNNING},
        {"sleep to login", BP::PU_CON_STATE_SLEEP, BP::PU_CON_STATE_LOGIN, 0, BP::PU_CON_STATE_LOGIN},
        {"sleep to running refused", BP::PU_CON_STATE_SLEEP, BP::PU_CON_STATE_RUNNING, 1, BP::PU_CON_STATE_SLEEP},
        {"sleep to pause refused", BP::PU_CON_STATE_SLEEP, BP::PU_CON_STATE_PAUSE, 1, BP::PU_CON_STATE_SLEEP},
        {"active refuses all", BP::PU_CON_STATE_ACTIVE, BP::PU_CON_STATE_LOGIN, 1, BP::PU_CON_STATE_ACTIVE},
    };
    for (const Case& c : cases) {
        CExtAlarmSys sys;
        sys.SetDevID("EXT-SYS-1");
        ASSERT_EQ(0, sys.StatusTransfer(BP::PU_CON_STATE_CLOSED)) << c.name;
        ASSERT_EQ(0, sys.StatusTransfer(c.from)) << c.name;
        sys.SetLastCheckTimeout(0);
        EXPECT_EQ(c.result, sys.StatusTransfer(c.to)) << c.name;
        EXPECT_EQ(c.after, sys.GetStatus()) << c.name;
        // Any change but to LOGIN stamps the time base, also a refused one.
        EXPECT_EQ(c.to != BP::PU_CON_STATE_LOGIN, sys.GetLastCheckTimeout() != 0) << c.name;
    }
}

TEST(ExtAlarmSys, LoginTickLogsInOrProbesByRegistrationType) {
    struct Case {
        const char* name;
        BP::_DEVICE_REGISTER_TYPE regType;
        int initResult;
        int heartbeatResult;
        BP::_PU_CON_STATE after;
        int initCalls;
        int heartbeatCalls;
    };
    const Case cases[] = {
        {"server logs in", BP::enDevice_As_Server, 0, 1, BP::PU_CON_STATE_RUNNING, 1, 0},
        {"server refused credentials sleeps", BP::enDevice_As_Server, KEP_VUZ_DEV_LOGIN_USERNAME_PASSWORD_ERROR, 0,
         BP::PU_CON_STATE_SLEEP, 1, 0},
        {"server other failure retries", BP::enDevice_As_Server, 7, 0, BP::PU_CON_STATE_LOGIN, 1, 0},
        {"client probes alive", BP::enDevice_As_Client, 1, 0, BP::PU_CON_STATE_RUNNING, 0, 1},
        {"none probes dead", BP::enDevice_As_None, 0, 5, BP::PU_CON_STATE_LOGIN, 0, 1},
    };
    for (const Case& c : cases) {
        SystemFixture f(BP::PU_CON_STATE_LOGIN, c.regType);
        f.dev->initResult = c.initResult;
        f.dev->heartbeatResult = c.heartbeatResult;
        f.Tick();
        EXPECT_EQ(c.after, f.sys.GetStatus()) << c.name;
        EXPECT_EQ(c.initCalls, f.dev->initCalls) << c.name;
        EXPECT_EQ(c.heartbeatCalls, f.dev->heartbeatCalls) << c.name;
        EXPECT_EQ(c.initResult == 0 && c.initCalls == 1, f.sys.GetAdapterDevLoginTime() != 0) << c.name;
    }
}

TEST(ExtAlarmSys, IntervalsHoldBackTheNextAttempt) {
    SystemFixture f(BP::PU_CON_STATE_LOGIN);
    f.dev->heartbeatResult = 1;
    f.Tick();
    f.Tick();
    EXPECT_EQ(1, f.dev->heartbeatCalls);  // the second tick is inside the 25 s interval
    f.sys.SetLastCheckTimeout(0);
    f.dev->heartbeatResult = 0;
    f.Tick();
    EXPECT_EQ(2, f.dev->heartbeatCalls);
    EXPECT_EQ(BP::PU_CON_STATE_RUNNING, f.sys.GetStatus());
    // Running: the change stamped the time base, so no heartbeat before 30 s.
    f.Tick();
    EXPECT_EQ(2, f.dev->heartbeatCalls);
}

TEST(ExtAlarmSys, LostHeartbeatGoesOfflineAndComesBack) {
    SystemFixture f(BP::PU_CON_STATE_RUNNING);
    f.dev->heartbeatResult = 3;
    f.Tick();
    EXPECT_EQ(BP::PU_CON_STATE_UNREGISTERING, f.sys.GetStatus());
    f.sys.SetLastCheckTimeout(0);
    f.Tick();
    EXPECT_EQ(BP::PU_CON_STATE_DISCONNECTIONG, f.sys.GetStatus());
    // Disconnecting reports "OFF", falls back to unregistering, then probes again.
    f.Tick();
    EXPECT_EQ(BP::PU_CON_STATE_UNREGISTERING, f.sys.GetStatus());
    f.sys.SetLastCheckTimeout(0);
    f.Tick();
    f.dev->heartbeatResult = 0;
    f.Tick();
    EXPECT_EQ(BP::PU_CON_STATE_RUNNING, f.sys.GetStatus());
}

TEST(ExtAlarmSys, WaitingStatesMoveOnlyByTheirIntervals) {
    SystemFixture f(BP::PU_CON_STATE_REGISTERING);
    f.Tick();
    EXPECT_EQ(BP::PU_CON_STATE_CONNECTIONG, f.sys.GetStatus());
    f.Tick();  // connecting acts at every tick: "ON" sent, registering again
    EXPECT_EQ(BP::PU_CON_STATE_REGISTERING, f.sys.GetStatus());
    f.Tick();
    EXPECT_EQ(BP::PU_CON_STATE_REGISTERING, f.sys.GetStatus());

    SystemFixture ability(BP::PU_CON_STATE_ABILITYREPORTING);
    ability.Tick();
    EXPECT_EQ(BP::PU_CON_STATE_ABILITYREPORTING, ability.sys.GetStatus());

    // Paused and sleeping systems tick without effect.
    for (BP::_PU_CON_STATE idle : {BP::PU_CON_STATE_PAUSE, BP::PU_CON_STATE_SLEEP}) {
        SystemFixture still(idle);
        still.Tick();
        EXPECT_EQ(idle, still.sys.GetStatus());
        EXPECT_EQ(0, still.dev->heartbeatCalls + still.dev->initCalls);
    }
}

TEST(ExtAlarmSys, WithoutAdapterDeviceNothingIsSentOrCounted) {
    CExtAlarmSys sys;
    sys.SetDevID("EXT-SYS-2");
    sys.SetAdapterDev(nullptr);
    EXPECT_EQ(nullptr, sys.GetAdapterDev());
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_DEV_INVALID), sys.SendDevStatusToSCU(BP::PU_ONLINE));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_DEV_INVALID), sys.AdapterDevLogin());
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_DEV_INVALID), sys.ClearAdapterInfo());
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_DEV_INVALID), sys.SetAlarmGuard(true));
    EXPECT_EQ(1, sys.SendHeartBeat());
    EXPECT_EQ(1, sys.GetExtSysDevCount());
    EXT_DEVICE_MAP a, b, c;
    EXPECT_EQ(1, sys.GetExternDevList(a, b, c));
    EXT_DEVICE_P_MAP pa, pb, pc;
    EXPECT_EQ(1, sys.SetExternDevList(pa, pb, pc));
    EXPECT_EQ(1, sys.AddExternDevList(pa, pb, pc));
    EXPECT_EQ(1, sys.DelSubDev("X"));
    EXPECT_EQ(1, sys.AddSubDev(nullptr));
}

TEST(ExtAlarmSys, StatusReportSaysOnOffOrNothing) {
    struct Case {
        BP::_PU_STATUS status;
        const char* text;
    };
    const Case cases[] = {
        {BP::PU_ONLINE, "ON"}, {BP::PU_OFFLINE, "OFF"}, {BP::PU_DELETE, "OFF"}, {BP::PU_STATUS_MAX, ""}};
    for (const Case& c : cases) {
        VESK::CXml xml;
        CExtAlarmSys::MakeStatusXml(xml, "SYS-9", c.status);
        const char* code = xml.GetElemValueEx("Content/ExternalSysStatusInfo/SysCode");
        ASSERT_NE(nullptr, code);
        EXPECT_STREQ("SYS-9", code);
        xml.GetRootPos();
        const char* status = xml.GetElemValueEx("Content/ExternalSysStatusInfo/Status");
        ASSERT_NE(nullptr, status) << c.status;
        EXPECT_STREQ(c.text, status) << c.status;
    }
}

TEST(ExtAlarmSys, AdapterExceptionTakesTheSystemOffline) {
    SystemFixture f(BP::PU_CON_STATE_RUNNING);
    EXPECT_EQ(static_cast<int>(KEP_PARA_INVALID), f.sys.SdkException(0, nullptr));
    ADAPTER_COMMON_MESSAGE message;
    std::memset(&message, 0, sizeof(message));
    message.ExceptionType = 18;  // receive port taken: a gateway alarm goes out as well
    message.Port = 7001;
    std::strcpy(message.Ip, "127.0.0.5");
    EXPECT_EQ(0, f.sys.SdkException(0, &message));
    EXPECT_EQ(BP::PU_CON_STATE_UNREGISTERING, f.sys.GetStatus());
}

TEST(ExtAlarmSys, OperationsReachTheAdapterDevice) {
    SystemFixture f(BP::PU_CON_STATE_RUNNING);
    f.dev->totalDevCount = 12;
    EXPECT_EQ(12, f.sys.GetExtSysDevCount());
    EXPECT_EQ(0, f.sys.SetAlarmGuard(false));
    EXPECT_EQ("0", f.dev->guardCalls);
    f.sys.AdapterDevResetLogin();
    EXPECT_EQ(1, f.dev->resetCalls);
    f.sys.SetDevIp("127.0.0.9");
    f.sys.SetDevPort(4001);
    f.sys.SetDevUser("operator");
    f.sys.ModAdapterDevInfo("SCU#0001");
    EXPECT_EQ("127.0.0.9", f.dev->GetIP());
    EXPECT_EQ("SCU#0001", f.dev->GetSCULinkID());
    f.dev->treeResult = 4;
    EXPECT_EQ(4, f.sys.DelSubDev("D1"));
    EXPECT_EQ("D1;", f.dev->deleted);
}

TEST(ExtDevInfo, CloneTakesTheParentCodeAsParentUniqueCode) {
    CExtDevInfo source;
    source.strParentUniqueCode = "ignored";
    source.strUniqueCode = "U1";
    source.strDevCode = "D1";
    source.strType = "door";
    source.strName = "front";
    source.strLocation = "hall";
    source.strDevDesc = "desc";
    source.strParentDevCode = "P1";
    CExtDevInfo copy;
    copy.Clone(&source);
    EXPECT_EQ("P1", copy.strParentUniqueCode);
    EXPECT_EQ("U1", copy.strUniqueCode);
    EXPECT_EQ("D1", copy.strDevCode);
    EXPECT_EQ("door", copy.strType);
    EXPECT_EQ("front", copy.strName);
    EXPECT_EQ("hall", copy.strLocation);
    EXPECT_EQ("desc", copy.strDevDesc);
    EXPECT_EQ("P1", copy.strParentDevCode);
    copy.Clone(nullptr);
    EXPECT_EQ("U1", copy.strUniqueCode);
}

}  // namespace
