// Multi-machine assistance: the entry camera's subscription, the relay of its
// analysis data to a slave camera, deletion now and deferred, JSON tasks.
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "KepBaseUtil.h"
#include "kep_process_test_util.h"
#include "vtsdk_adapter_fixture.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_sdk.h"

extern "C" int CreateSDK(CAdapterSdkBase** pSdkBase);

namespace {

using vtsdk_test::AdapterFixture;

std::string AddBody(const std::string& id, bool withList = true) {
    std::string b = "<Request><CommunityId>" + id +
                    "</CommunityId><CommunityName>hall</CommunityName><EntryIpcCode>CAM-E</EntryIpcCode>"
                    "<MaxWarningRate>85</MaxWarningRate><MinWarningRate>60</MinWarningRate>"
                    "<MaxWarningNum>3</MaxWarningNum><EnableFlag>1</EnableFlag>";
    if (withList)
        b += "<SlaveIpcList>"
             "<IpcInfo><IPCCode>CAM-L</IPCCode><IpAddr>127.0.0.1</IpAddr><IpcPort>1</IpcPort><UserName>admin</UserName>"
             "<Passwd>x</Passwd><isEntryIpc>false</isEntryIpc></IpcInfo>"
             "<IpcInfo><IPCCode>CAM-E</IPCCode><IpAddr>127.0.0.1</IpAddr><IpcPort>1</IpcPort><UserName>admin</UserName>"
             "<Passwd>x</Passwd><isEntryIpc>true</isEntryIpc></IpcInfo>"
             "<IpcInfo><IPCCode>CAM-X</IPCCode><IpAddr>127.0.0.1</IpAddr><IpcPort>1</IpcPort>"
             "<Passwd>x</Passwd><isEntryIpc>false</isEntryIpc></IpcInfo>"
             "</SlaveIpcList>";
    return b + "</Request>";
}

std::string DelBody(const std::string& id, const char* later, const char* rollBack) {
    return "<Request><CommunityId>" + id + "</CommunityId><DeleteLater>" + later + "</DeleteLater><RollBack>" +
           rollBack + "</RollBack></Request>";
}

class VantorAssistTest : public AdapterFixture {
protected:
    void SetUp() override {
        AdapterFixture::SetUp();
        if (HasFatalFailure()) return;
        CAdapterSdkBase* base = nullptr;
        ASSERT_EQ(0, CreateSDK(&base));
        m_sdk = static_cast<CVantorSDK*>(base);
        ASSERT_TRUE(m_sdk->Init(""));
        std::string err;
        m_entrySim.reset(new vtsim::VtSimDevice(Device()));
        m_slaveSim.reset(new vtsim::VtSimDevice(Device()));
        ASSERT_TRUE(m_entrySim->Start(err)) << err;
        ASSERT_TRUE(m_slaveSim->Start(err)) << err;
        m_entry = MakeDev(m_entrySim->Port(), "CAM-E");
        m_slave = MakeDev(m_slaveSim->Port(), "CAM-L");
        ASSERT_EQ(0, m_entry->Init());
        ASSERT_EQ(0, m_slave->Init());
    }
    void TearDown() override {
        if (m_entry) m_entry->ClearAdapterInfo();
        if (m_slave) m_slave->ClearAdapterInfo();
        m_entry.reset();
        m_slave.reset();
        AdapterFixture::TearDown();
    }
    std::unique_ptr<CVantorDev> MakeDev(uint16_t port, const std::string& id) {
        return std::unique_ptr<CVantorDev>(
            new CVantorDev("127.0.0.1", port, "admin", Stored(m_devicePassword), id, id));
    }
    CVantorSDK* m_sdk = nullptr;
    std::unique_ptr<vtsim::VtSimDevice> m_entrySim, m_slaveSim;
    std::unique_ptr<CVantorDev> m_entry, m_slave;
};

TEST_F(VantorAssistTest, CommunitySubscribesAndRelaysToTheSlave) {
    EXPECT_EQ(1, m_entry->AddMultimachineAssistanceIpc(AddBody("C1", false), "T1"));
    EXPECT_EQ(0u, m_entry->CommunityCount());
    EXPECT_EQ(1, m_entry->AddMultimachineAssistanceIpc("not xml", "T1"));

    ASSERT_EQ(0, m_entry->AddMultimachineAssistanceIpc(AddBody("C1"), "T1"));
    auto subs = m_entrySim->LastAiSubscription();
    EXPECT_EQ("8500", subs["rate_max"]);
    EXPECT_EQ("6000", subs["rate_min"]);
    EXPECT_EQ("3", subs["comparison_max"]);
    EXPECT_EQ("60", subs["cache"]);
    EXPECT_EQ("101", subs["channel"]);
    EXPECT_EQ("1", subs["on"]);
    _MULTI_MACHINE_ASSIST_INFO info;
    ASSERT_TRUE(m_entry->GetCommunity("C1", info));
    ASSERT_EQ(1u, info.stlListIpcInfo.size()) << "the entry camera and the incomplete one are not listed";
    EXPECT_STREQ("CAM-L", info.stlListIpcInfo.front().szIpcCode);
    EXPECT_TRUE(info.mapLogid.empty()) << "a camera of this gateway is not logged in by the list";

    ASSERT_EQ(1, m_entrySim->PushAiData(std::string("face\0data", 9)));
    ASSERT_TRUE(kep::test::Eventually([&] { return m_slaveSim->AiDataReceived().size() == 1; }, 10));
    char hex[19] = {0};
    KEP_BinaryToHexes(reinterpret_cast<const unsigned char*>("face\0data"), 9, hex);
    EXPECT_EQ(hex, m_slaveSim->AiDataReceived()[0]);

    EXPECT_EQ(0, m_entry->DelMultimachineAssistanceIpc(DelBody("C1", "false", "false")));
    EXPECT_EQ(0u, m_entry->CommunityCount());
    EXPECT_EQ("0", m_entrySim->LastAiSubscription()["on"]);
    EXPECT_EQ(0, m_entry->DelMultimachineAssistanceIpc(DelBody("C9", "false", "false"))) << "unknown id";
    EXPECT_EQ(1, m_entry->DelMultimachineAssistanceIpc("<Request><CommunityId>C1</CommunityId></Request>"));
}

TEST_F(VantorAssistTest, DeferredDeletionYieldsToANewAddition) {
    ASSERT_EQ(0, m_entry->AddMultimachineAssistanceIpc(AddBody("C2"), "T1"));
    ASSERT_EQ(0, m_entry->DelMultimachineAssistanceIpc(DelBody("C2", "true", "false")));
    ASSERT_EQ(0, m_entry->AddMultimachineAssistanceIpc(AddBody("C2"), "T2"));
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_EQ(1u, m_entry->CommunityCount()) << "modified, not deleted";

    ASSERT_EQ(0, m_entry->DelMultimachineAssistanceIpc(DelBody("C2", "true", "true")));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(1u, m_entry->CommunityCount()) << "roll-back removes nothing";

    ASSERT_EQ(0, m_entry->DelMultimachineAssistanceIpc(DelBody("C2", "true", "false")));
    ASSERT_TRUE(kep::test::Eventually([&] { return m_entry->CommunityCount() == 0; }, 10)) << "deleted after 3 s";
}

TEST_F(VantorAssistTest, JsonTasksReachTheCamera) {
    char json[] = "{\"noHit\":[1,2]}";
    EXPECT_EQ(0, m_entry->SendJsonMessage2IPC(json, "NOHitJson"));
    EXPECT_EQ(json, m_entrySim->LastTask());
    EXPECT_EQ(1, m_entry->SendJsonMessage2IPC(nullptr, "NOHitJson"));
    m_entry->ResetLogin();
    EXPECT_EQ(1, m_entry->SendJsonMessage2IPC(json, "NOHitJson")) << "no handle";
}

}  // namespace
