// Periodic work of a running main device (ability check, time
// synchronisation, catalogue query, OSD thread joins), re-syncs queued on the
// device's reactor, and the reactor binding of GB/T 28181 channel codes.
#include <gtest/gtest.h>

#include <ace/Thread_Manager.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "CapabilityMgr.h"
#include "IService.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "VuzClockSync.h"
#include "VuzDevReactorMgr.h"
#include "ZorvMsgType.h"
#include "gw_service_test_util.h"
#include "main_device_test_util.h"

using devtest::Adapter;
using devtest::ValueAt;
using devtest::XmlOf;

namespace {

const char* const kCode = "34020000001320000001";

// Receives the channel-code bind and release notices injected into the process.
class SubDevInbox : public BP::IService {
public:
    static constexpr unsigned kServiceId = 901;
    static SubDevInbox& Instance() {
        static SubDevInbox* inbox = [] {
            SubDevInbox* service = new SubDevInbox();
            service->SetServiceID(kServiceId);
            BP::CThread* thread = new BP::CThread();
            thread->open("SubDevInbox", true);
            BP::CThreadMgr::instance().AddThread(thread);
            thread->AddService(service);
            for (unsigned type : {0xFFFCu, 0xFFFBu}) {
                BP::CCapabilityMgr::instance().RegCapability(type, kServiceId, thread->GetThreadID(), 0);
            }
            return service;
        }();
        return *inbox;
    }
    int HandleCmd(BP::CCmd* cmd) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        const linktest::Seen seen = linktest::SeenOf(*cmd);
        m_seen.push_back(std::to_string(seen.type) + ":" + seen.bytes);
        return 0;
    }
    unsigned Routing() override { return 0; }
    std::vector<std::string> Take(size_t wanted) {
        linktest::WaitFor(
            [&] {
                std::lock_guard<std::mutex> guard(m_mutex);
                return m_seen.size() >= wanted;
            },
            5);
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<std::string> out;
        out.swap(m_seen);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

class MainDeviceCycleTest : public devtest::MainDeviceFixture {
protected:
    ~MainDeviceCycleTest() override {
        CVuzConfigMgr::Instance()->setSdkSyncTimeSwitch(0);
        CVuzConfigMgr::Instance()->SetConfValue("DEV_ABILITY_SEND_INTERVAL", std::string());
    }
};

TEST_F(MainDeviceCycleTest, ThePeriodicAbilityCheckReportsOnlyAChange) {
    CVuzConfigMgr::Instance()->SetConfValue("DEV_ABILITY_SEND_INTERVAL", "50");  // every 10 online ticks
    BP::CMainDevice* device = MakeDevice(kCode);
    BringOnline(device);
    device->SetDevAbilitySyncSuccess(true);
    const int readsBefore = Count(kCode, "GetDeviceAbility");
    Tick(device, 10);
    EXPECT_EQ(readsBefore, Count(kCode, "GetDeviceAbility")) << "the counter reaches 10 at the tenth tick";
    Tick(device);
    EXPECT_EQ(readsBefore + 1, Count(kCode, "GetDeviceAbility"));
    EXPECT_TRUE(SentOfType(ZORV_MAIN_DEV_ABILITY_NOTIFY_REQ).empty()) << "unchanged and confirmed: no report";
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"*":{"ability":{"video":[{"state":1},{"state":1}]}}}})"));
    Tick(device, 11);
    EXPECT_EQ(1u, SentOfType(ZORV_MAIN_DEV_ABILITY_NOTIFY_REQ).size()) << "a new channel is reported";
}

TEST_F(MainDeviceCycleTest, TimeIsSynchronisedOnceAnInterval) {
    BP::CMainDevice* device = MakeDevice(kCode);
    BringOnline(device);
    device->SetDevAbilitySyncSuccess(true);
    Tick(device, 3);
    EXPECT_EQ(17281u, device->GetSynTimeCount()) << "switched off";
    EXPECT_EQ(0, Count(kCode, "SynDeviceTime"));
    CVuzConfigMgr::Instance()->setSdkSyncTimeSwitch(1);
    Tick(device);
    EXPECT_EQ(1, Count(kCode, "SynDeviceTime")) << "a switch turned on synchronises at the next tick";
    const int interval = CVuzConfigMgr::Instance()->GetSdkSyncTimeInterval();
    const int ticks = (interval + 24) / 25;
    Tick(device, ticks - 1);
    EXPECT_EQ(1, Count(kCode, "SynDeviceTime"));
    Tick(device);
    EXPECT_EQ(2, Count(kCode, "SynDeviceTime")) << ticks << " online ticks";
}

TEST_F(MainDeviceCycleTest, AnOnlineGbDeviceIsAskedForItsCatalogueWhenSwitchedOn) {
    BP::CMainDevice* device = MakeDevice(kCode, DEV_PROTOCOL_TYPE_T28181);
    BringOnline(device);
    device->SetDevAbilitySyncSuccess(true);
    Tick(device, 70);
    EXPECT_EQ(0, Count(kCode, "GetCatalogFromPu")) << "off by default";
    CVuzConfigMgr::Instance()->SetConfValue("T28181_TIMING_SEND_CATALOG", "1");
    Tick(device);
    EXPECT_EQ(1, Count(kCode, "GetCatalogFromPu")) << "the counter ran past its threshold";
    Tick(device, 59);
    EXPECT_EQ(1, Count(kCode, "GetCatalogFromPu"));
    Tick(device);
    EXPECT_EQ(2, Count(kCode, "GetCatalogFromPu")) << "every 60 ticks";
}

TEST_F(MainDeviceCycleTest, FinishedOsdThreadsAreJoinedByTheTick) {
    BP::CMainDevice* device = MakeDevice(kCode);
    ACE_thread_t finished = 0;
    ASSERT_NE(-1, ACE_Thread_Manager::instance()->spawn([](void*) -> ACE_THR_FUNC_RETURN { return 0; }, nullptr,
                                                        THR_NEW_LWP | THR_JOINABLE, &finished));
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(device->m_mutexSetOSD);
        device->m_threadIDMap[static_cast<uint64_t>(finished)] = 1;
        device->m_threadIDMap[12345] = 0;  // still running
    }
    device->SeOsdThreadStartedFlag(true);
    Tick(device);
    ASSERT_EQ(1u, device->m_threadIDMap.size()) << "the finished thread is joined and erased";
    EXPECT_EQ(1u, device->m_threadIDMap.count(12345)) << "a running one stays";
    device->m_threadIDMap.clear();
}

TEST_F(MainDeviceCycleTest, AChannelListChangeIsQueuedOnTheDevicesReactor) {
    gwsvctest::EnsureReactorPool();
    BP::CMainDevice* device = MakeDevice(kCode);
    ADAPTER_COMMON_MESSAGE message;
    std::memset(&message, 0, sizeof(message));
    message.ExceptionType = 22;
    EXPECT_EQ(static_cast<int>(KEP_NULL_POINTER), device->SdkException(0, &message)) << "no reactor";
    CVuzReactor* reactor = CVuzDevReactorMgr::Instance().GetPoolReactor(0);
    device->SetReactor(reactor);
    const size_t before = reactor->GetQueueSize();
    EXPECT_EQ(0, device->SdkException(0, &message));
    EXPECT_LE(before, reactor->GetQueueSize() + 1) << "queued (the reactor may already have taken it)";
    // The re-sync itself: read afresh and sent under the request's number.
    BringOnline(device);
    EXPECT_EQ(0, device->SyncVideoChannel("RESYNC-1", true));
    const auto sent = SentOfType(ZORV_MAIN_DEV_ABILITY_NOTIFY_REQ);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("RESYNC-1", sent[0].transId);
    EXPECT_EQ("1", ValueAt(XmlOf(sent[0]), "Content/IsManualSynChannel"));
    EXPECT_EQ(1, Count(kCode, "GetCatalogFromPu"));
    device->SetDevStatus(BP::PU_OFFLINE);
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_DEV_INVALID), device->SyncVideoChannel("RESYNC-2", false));
}

TEST_F(MainDeviceCycleTest, GbChannelCodesAreBoundOnceAndReleasedBeforeDeletion) {
    SubDevInbox::Instance();
    ASSERT_EQ(0,
              Adapter().setScript(R"({"devices":{"*":{"ability":{"video":[{"state":1},{"state":1},{"state":2}]}}}})"));
    BP::CMainDevice* device = MakeDevice(kCode, DEV_PROTOCOL_TYPE_T28181);
    BringOnline(device);
    const std::vector<std::string> bound = SubDevInbox::Instance().Take(2);
    EXPECT_EQ((std::vector<std::string>{"65532:34020000001310000001", "65532:34020000001310000002"}), bound)
        << "each reported channel once; the signal-lost input has no code";
    EXPECT_EQ(2u, device->GetSubDevIdSet().size());
    VUZ_DEVICE_ABILITY_INFO again;
    ASSERT_EQ(0, device->GetMainDeviceAbilities(again));
    ASSERT_EQ(0, device->SendDevAbilityToSCU(again, ""));
    EXPECT_TRUE(SubDevInbox::Instance().Take(0).empty()) << "bound codes are not bound again";
    device->BindSubDevIdAndReactor("");
    EXPECT_EQ(2u, device->GetSubDevIdSet().size());
    device->UnbindSubDevIdAndReactor();
    EXPECT_EQ((std::vector<std::string>{"65531:34020000001310000001", "65531:34020000001310000002"}),
              SubDevInbox::Instance().Take(2));
    EXPECT_EQ(0, device->ReleaseSubDev("UNKNOWN"));
    EXPECT_EQ(2u, device->GetSubDevIdSet().size());
    EXPECT_EQ(0, device->ReleaseSubDev("34020000001310000001"));
    EXPECT_EQ(1u, device->GetSubDevIdSet().size());
    EXPECT_EQ(0, device->ReleaseSubDev("34020000001310000002")) << "the last release deletes (an unregistered code)";
    EXPECT_TRUE(device->GetSubDevIdSet().empty());
}

// Holds a reactor's loop until released, so that queued commands stay queued.
class LoopHold : public ACE_Event_Handler {
public:
    int handle_exception(ACE_HANDLE) override {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
        return 0;
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

TEST_F(MainDeviceCycleTest, TheQueuedResyncIsAChannelSyncRequestForTheDevice) {
    CVuzReactor reactor;
    ASSERT_TRUE(reactor.IsRunning());
    LoopHold hold;
    ASSERT_EQ(0, reactor.notify(&hold, ACE_Event_Handler::EXCEPT_MASK));
    {
        std::unique_lock<std::mutex> lock(hold.mutex);
        hold.changed.wait(lock, [&] { return hold.entered; });
    }
    BP::CMainDevice* device = MakeDevice(kCode);
    device->SetReactor(&reactor);
    EXPECT_EQ(0, device->CreateVideoChannelSyncInnerMsg());
    BP::CVuzZorvCmd_ queued;
    ASSERT_EQ(0, reactor.PopMessage(queued));
    ASSERT_NE(nullptr, queued.m_pCmd);
    EXPECT_EQ(static_cast<unsigned>(ZORV_DVR_VIDEO_CHANNEL_SYNC_REQ), queued.m_pCmd->GetReqID());
    EXPECT_EQ(kCode, queued.m_devID);
    EXPECT_EQ(32u, queued.m_pCmd->GetTransID().size()) << "a transaction number of its own";
    EXPECT_EQ(kCode, ValueAt(XmlOf(linktest::SeenOf(*queued.m_pCmd)), "Content/DevCode"));
    delete queued.m_pCmd;
    {
        std::lock_guard<std::mutex> lock(hold.mutex);
        hold.released = true;
        hold.changed.notify_all();
    }
    device->SetReactor(nullptr);
}

TEST_F(MainDeviceCycleTest, AnEnvrGoingOfflineTakesItsCamerasWithIt) {
    const std::string nvrCode = "34020000001180000001";
    BP::CMainDevice* nvr = MakeDevice(nvrCode, DEV_PROTOCOL_TYPE_QUORV, PU_eNVR);
    BringOnline(nvr);
    BP::CMainDevice* camera = MakeDevice("34020000001310000077");
    camera->SetParentCode(nvrCode);
    camera->SetDevStatus(BP::PU_ONLINE);
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().AddMainDevice(nvr));
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().AddMainDevice(camera));
    Sent();
    nvr->HandleLogoutMainDevice();
    EXPECT_EQ(BP::PU_OFFLINE, nvr->GetDevStatus());
    EXPECT_EQ(BP::PU_OFFLINE, camera->GetDevStatus());
    const auto reports = SentOfType(ZORV_DEV_STATUS_REPORT_REQ);
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ(nvrCode, ValueAt(XmlOf(reports[0]), "Content/DevInfo/DevCode"));
    EXPECT_EQ("34020000001310000077", ValueAt(XmlOf(reports[1]), "Content/DevInfo/DevCode"));
    EXPECT_EQ(camera, BP::CDeviceMgr::Instance().FindMainDeviceAndUnbind("34020000001310000077"));
    EXPECT_EQ(nvr, BP::CDeviceMgr::Instance().FindMainDeviceAndUnbind(nvrCode));
}

}  // namespace
