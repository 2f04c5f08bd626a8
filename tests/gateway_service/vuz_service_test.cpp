// Request routing of the gateway service: the device id each kind of command
// names, the reactor it is bound to, the commands that are dropped or only
// schedule a reactor, and the running flag.
#include <gtest/gtest.h>

#include <json/json.h>

#include <cstring>
#include <memory>
#include <string>

#include "BPOSTime.h"
#include "Cmd.h"
#include "VuzClockSync.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"
#include "VuzService.h"
#include "VuzServiceEntry.h"
#include "zorv_msg_body.h"
#include "gw_service_test_util.h"
#include "zorv_xml_msg.h"

namespace {

const char* const kMain = "34020000001320000000";
const char* const kLens = "34020000001320000101";
const char* const kBoundLens = "34020000001320000102";

time_t g_now = 1700000000;

ACE_Message_Block* BlockOf(BP::CZorvMsgBase& message) {
    ACE_Message_Block* block = new ACE_Message_Block(message.GetMsgLength());
    if (message.encode(block) != 0) {
        block->release();
        return nullptr;
    }
    return block;
}

std::unique_ptr<BP::CCmd> XmlCmd(unsigned type, const std::string& xml) {
    BP::CZorvXMLMsg message(static_cast<uint16_t>(type), 3, "T1", 0, 0);
    message.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size() + 1));
    std::unique_ptr<BP::CCmd> cmd(new BP::CCmd());
    cmd->SetReqID(type);
    cmd->SetTimestamp(g_now);
    cmd->SetMsgBlock(BlockOf(message));
    return cmd;
}

std::unique_ptr<BP::CCmd> JsonCmd(unsigned type, const std::string& json) {
    BP::CZorvMsgBody message(static_cast<uint16_t>(type), 3, "T1", 0, 0, 7);
    message.SetValue(json.c_str(), static_cast<uint32_t>(json.size() + 1));
    std::unique_ptr<BP::CCmd> cmd(new BP::CCmd());
    cmd->SetReqID(type);
    cmd->SetTimestamp(g_now);
    cmd->SetMsgBlock(BlockOf(message));
    return cmd;
}

std::unique_ptr<BP::CCmd> RawCmd(unsigned type, const std::string& bytes) {
    std::unique_ptr<BP::CCmd> cmd(new BP::CCmd());
    cmd->SetReqID(type);
    cmd->SetTimestamp(g_now);
    ACE_Message_Block* block = new ACE_Message_Block(bytes.size() + 1);
    block->copy(bytes.data(), bytes.size());
    cmd->SetMsgBlock(block);
    return cmd;
}

// A binary stream record with the channel code at offset 148.
std::string StreamRecord(size_t size, const std::string& code) {
    std::string bytes(size, '\0');
    std::memcpy(&bytes[148], code.data(), code.size());
    return bytes;
}

class VuzServiceRouting : public ::testing::Test {
protected:
    void SetUp() override {
        gwsvctest::EnsureReactorPool();
        BP::OSTime::SetManual(static_cast<int64_t>(g_now) * 1000000);
        m_service.reset(new BP::CVuzService());
        g_isRunning = true;
        m_main = new BP::CMainDevice(kMain);
        ASSERT_EQ(0, BP::CDeviceMgr::Instance().AddMainDevice(m_main));
        ASSERT_EQ(0, BP::CDeviceMgr::Instance().AddSubDevice(new BP::CLensDevice(kLens, m_main)));
        ASSERT_EQ(0, BP::CDeviceMgr::Instance().AddSubDevice(new BP::CLensDevice(kBoundLens, m_main)));
        ASSERT_NE(nullptr, CVuzDevReactorMgr::Instance().ScheduleReactor(kBoundLens));
    }
    void TearDown() override {
        // The commands queued on the reactors run to their end before the
        // registry and the process go.
        (void)CVuzClockSync::Settle();
        (void)CVuzClockSync::Settle();
        for (const char* id : {kMain, kBoundLens, "COMMON_MESSAGE", "DEV-J"}) {
            CVuzDevReactorMgr::Instance().FindAndReleaseReactor(id);
        }
        BP::CDeviceMgr::Instance().Uninit();
        g_isRunning = false;
        BP::OSTime::SetReal();
    }
    std::string IdOf(const BP::CCmd* cmd) {
        std::string id;
        m_service->GetDevId(cmd, id);
        return id;
    }

    std::unique_ptr<BP::CVuzService> m_service;
    BP::CMainDevice* m_main = nullptr;
};

struct IdCase {
    const char* what;
    std::unique_ptr<BP::CCmd> (*make)();
    const char* id;
};

}  // namespace

TEST_F(VuzServiceRouting, EachKindOfCommandNamesItsDevice) {
    const IdCase cases[] = {
        {"DevCode", [] { return XmlCmd(0x0110, "<Content><DevInfo><DevCode>D-1</DevCode></DevInfo></Content>"); },
         "D-1"},
        {"ParentDevCode comes first and matches DevCode",
         [] { return XmlCmd(0x0110, "<Content><ParentDevCode>P-1</ParentDevCode><DevCode>D-1</DevCode></Content>"); },
         "P-1"},
        {"DeviceCode", [] { return XmlCmd(0x1059, "<Content><DeviceCode>D-2</DeviceCode></Content>"); }, "D-2"},
        {"SysCode", [] { return XmlCmd(0x0C3F, "<Content><SysCode>S-1</SysCode></Content>"); }, "S-1"},
        {"camera of the main device's reactor",
         [] { return XmlCmd(0x013B, std::string("<Content><CameraCode>") + kLens + "</CameraCode></Content>"); },
         kMain},
        {"camera with a reactor of its own",
         [] { return XmlCmd(0x013B, std::string("<Content><CameraCode>") + kBoundLens + "</CameraCode></Content>"); },
         kBoundLens},
        {"unknown camera",
         [] { return XmlCmd(0x013B, "<Content><CameraCode>34020000001320000999</CameraCode></Content>"); }, ""},
        {"body that is not XML", [] { return RawCmd(0x013B, "not a zorv message"); }, ""},
        {"camera rule by CameraID",
         [] { return XmlCmd(0x0840, std::string("<Content><CameraID>") + kBoundLens + "</CameraID></Content>"); },
         kMain},
        {"start stream", [] { return RawCmd(0x0501, StreamRecord(752, kLens)); }, kMain},
        {"start stream cut short", [] { return RawCmd(0x0501, StreamRecord(751, kLens)); }, ""},
        {"stop stream of a bound channel", [] { return RawCmd(0x0503, StreamRecord(180, kBoundLens)); }, kBoundLens},
        {"JSON camera", [] { return JsonCmd(0x02E2, std::string("{\"CameraCode\":\"") + kLens + "\"}"); }, kMain},
        {"JSON device", [] { return JsonCmd(0x014D, "{\"deviceID\":\"DEV-J\"}"); }, "DEV-J"},
        {"JSON device not a string", [] { return JsonCmd(0x014D, "{\"deviceID\":5}"); }, ""},
        {"JSON that does not parse", [] { return JsonCmd(0x014D, "{deviceID"); }, ""},
        {"internal bind", [] { return RawCmd(0xFFFC, kBoundLens); }, kBoundLens},
        {"internal release of the main device", [] { return RawCmd(0xFFFA, kLens); }, kMain},
        {"O&M request", [] { return XmlCmd(0x0A10, "<Content><ConfigType>x</ConfigType></Content>"); }, ""},
        {"not in the table", [] { return XmlCmd(0x02D6, "<Content/>"); }, "COMMON_MESSAGE"},
    };
    for (const IdCase& c : cases) {
        std::unique_ptr<BP::CCmd> cmd = c.make();
        EXPECT_EQ(std::string(c.id), IdOf(cmd.get())) << c.what;
    }
}

TEST_F(VuzServiceRouting, CommandsAreQueuedOnTheReactorOfTheirDevice) {
    EXPECT_EQ(nullptr, CVuzDevReactorMgr::Instance().FindReactor(kMain));
    std::unique_ptr<BP::CCmd> preset =
        XmlCmd(0x013B, std::string("<Content><CameraCode>") + kLens + "</CameraCode></Content>");
    EXPECT_EQ(0, m_service->HandleCmd(preset.get()));
    CVuzReactor* reactor = CVuzDevReactorMgr::Instance().FindReactor(kMain);
    ASSERT_NE(nullptr, reactor) << "the main device is now bound to a reactor";

    // Deletion releases the binding and is queued on the same reactor.
    std::unique_ptr<BP::CCmd> del = XmlCmd(0x0110, std::string("<Content><DevCode>") + kMain + "</DevCode></Content>");
    EXPECT_EQ(0, m_service->HandleCmd(del.get()));
    EXPECT_EQ(nullptr, CVuzDevReactorMgr::Instance().FindReactor(kMain));
    // Released again without a binding: the history still names the reactor.
    EXPECT_EQ(0, m_service->HandleCmd(del.get()));

    std::unique_ptr<BP::CCmd> unknown =
        XmlCmd(0x013B, "<Content><CameraCode>34020000001320000999</CameraCode></Content>");
    EXPECT_EQ(1, m_service->HandleCmd(unknown.get()));
    std::unique_ptr<BP::CCmd> neverBound = XmlCmd(0x0110, "<Content><DevCode>NEVER-SEEN</DevCode></Content>");
    EXPECT_EQ(1, m_service->HandleCmd(neverBound.get())) << "no reactor to release";
}

TEST_F(VuzServiceRouting, ABindOnlySchedulesAndStaleOrUnwantedCommandsAreDropped) {
    const std::string lens = "34020000001320000103";
    std::unique_ptr<BP::CCmd> bind = RawCmd(0xFFFC, lens);
    EXPECT_EQ(0, m_service->HandleCmd(bind.get()));
    CVuzReactor* reactor = CVuzDevReactorMgr::Instance().FindReactor(lens);
    ASSERT_NE(nullptr, reactor);
    std::unique_ptr<BP::CCmd> unbind = RawCmd(0xFFFB, lens);
    EXPECT_EQ(0, m_service->HandleCmd(unbind.get()));
    EXPECT_EQ(nullptr, CVuzDevReactorMgr::Instance().FindReactor(lens));

    std::unique_ptr<BP::CCmd> old = XmlCmd(0x02D6, "<Content/>");
    old->SetTimestamp(g_now - 31);
    EXPECT_TRUE(m_service->IsIgnoreMsg(old.get()));
    old->SetTimestamp(g_now - 30);
    EXPECT_FALSE(m_service->IsIgnoreMsg(old.get()));
    for (unsigned type : {0x9C00u, 0x9FBEu, 0x91B1u}) {
        std::unique_ptr<BP::CCmd> answer = XmlCmd(type, "<Content/>");
        EXPECT_TRUE(m_service->IsIgnoreMsg(answer.get())) << std::hex << type;
        EXPECT_EQ(0, m_service->HandleCmd(answer.get()));
    }
    EXPECT_TRUE(m_service->IsIgnoreMsg(nullptr));

    g_isRunning = false;
    std::unique_ptr<BP::CCmd> any = XmlCmd(0x02D6, "<Content/>");
    EXPECT_EQ(1, m_service->HandleCmd(any.get()));
    EXPECT_EQ(nullptr, CVuzDevReactorMgr::Instance().FindReactor("COMMON_MESSAGE"));
}
