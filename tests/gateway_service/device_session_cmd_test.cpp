// Per-device command execution: the session class each command type gets.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "Cmd.h"
#include "KepErrorCode.h"
#include "VuzDeviceInfo.h"
#include "VuzDeviceManageSession.h"
#include "VuzDevicePtzSession.h"
#include "VuzDeviceRecordSession.h"
#include "VuzDeviceSessions.h"
#include "VuzDeviceStreamSession.h"
#include "VuzOmuSession.h"

TEST(VuzDeviceSessionCmd, EachTypeRunsInItsSessionClass) {
    struct Case {
        unsigned type;
        const char* session;  // "" for none
    };
    const Case cases[] = {
        {0x0501, typeid(BP::CDeviceStreamSession).name()},
        {0x0505, typeid(BP::CVuzDeviceRecordSession).name()},
        {0x9A5A, typeid(BP::CVuzDeviceRecordSession).name()},
        {0x9181, typeid(BP::CVuzDevicePtzSession).name()},
        {0x0109, typeid(BP::CDeviceManageSession).name()},
        {0x0A10, typeid(BP::CVuzOmuSession).name()},
        {0x9501, ""},
        {0x7777, ""},
    };
    for (const Case& c : cases) {
        BP::CCmd cmd;
        cmd.SetReqID(c.type);
        std::unique_ptr<BP::ISession> session(BP::CDeviceInfo::CreatSession(&cmd, "DEV-1"));
        if (c.session[0] == '\0') {
            EXPECT_EQ(nullptr, session.get()) << std::hex << c.type;
            continue;
        }
        ASSERT_NE(nullptr, session.get()) << std::hex << c.type;
        const BP::ISession& made = *session;
        EXPECT_STREQ(c.session, typeid(made).name()) << std::hex << c.type;
        const BP::CVuzSessionBase* base = dynamic_cast<const BP::CVuzSessionBase*>(session.get());
        ASSERT_NE(nullptr, base);
        EXPECT_EQ(&cmd, base->GetCmd());
        EXPECT_EQ("DEV-1", base->GetRespDevID());
    }
    EXPECT_EQ(static_cast<int>(KEP_NULL_POINTER), BP::CDeviceInfo::HandleSessionCmd(nullptr, "DEV-1"));
    BP::CCmd unknownType;
    unknownType.SetReqID(0x7777);
    EXPECT_EQ(1, BP::CDeviceInfo::HandleSessionCmd(&unknownType, "DEV-1"));
    // An answer that the record session does not route runs in its session and is only logged there.
    BP::CCmd answer;
    answer.SetReqID(0x9A5A);
    EXPECT_EQ(KEP_FAIL, BP::CDeviceInfo::HandleSessionCmd(&answer, "DEV-1"));
}
