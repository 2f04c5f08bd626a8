// Device record: the main-device status machine, the register type and the
// login timer on a reactor.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <chrono>
#include <thread>

#include "VuzDevReactorMgr.h"
#include "VuzDeviceInfo.h"
#include "VuzMainDevice.h"
#include "gw_service_test_util.h"

namespace {

using BP::_MAIN_DEVICE_STATUS;

struct StatusCase {
    int from;
    int to;
    int after;
};

// A record that counts its timer expiries.
class TimedDevice : public BP::CMainDevice {
public:
    explicit TimedDevice(const std::string& id) : BP::CMainDevice(id) {}
    int handle_timeout(const ACE_Time_Value&, const void*) override {
        ++m_expiries;
        return 0;
    }
    std::atomic<int> m_expiries{0};
};

// Moves a fresh record to `status` along allowed steps.
void Reach(BP::CDeviceInfo& dev, int status) {
    static const int paths[6][4] = {{0, -1}, {1, -1}, {1, 2, -1}, {1, 2, 3, -1}, {1, 2, 3, 4}, {5, -1}};
    for (int step : paths[status]) {
        if (step < 0) break;
        dev.SetMainDeviceStatus(static_cast<_MAIN_DEVICE_STATUS>(step));
    }
    ASSERT_EQ(status, dev.GetMainDeviceStatus());
}

}  // namespace

TEST(VuzDeviceRecord, MainDeviceStatusFollowsItsTransitionTable) {
    const char allowed[6][7] = {"010001", "111000", "110101", "111011", "110001", "111000"};
    for (int from = 0; from < 6; ++from) {
        for (int to = 0; to < 7; ++to) {
            BP::CMainDevice dev("D");
            Reach(dev, from);
            const bool ok = to == from || (to < 6 && allowed[from][to] == '1');
            const int after = dev.SetMainDeviceStatus(static_cast<_MAIN_DEVICE_STATUS>(to));
            EXPECT_EQ(ok ? to : from, after) << from << "->" << to;
            if (ok) {
                EXPECT_EQ(to == 1 ? 5 : 0, dev.GetCheckDevStatusTimes()) << from << "->" << to;
            }
        }
    }
}

TEST(VuzDeviceRecord, VtsdkDevicesOnTheSipPortsRegisterToTheGateway) {
    struct Case {
        int protocol;
        const char* ip;
        uint16_t port;
        int expected;
    };
    const Case cases[] = {
        {DEV_PROTOCOL_TYPE_VTSDK, "", 8000, BP::enDevice_As_Client},
        {DEV_PROTOCOL_TYPE_VTSDK, "10.0.0.1", 5060, BP::enDevice_As_Client},
        {DEV_PROTOCOL_TYPE_VTSDK, "10.0.0.1", 5062, BP::enDevice_As_Client},
        {DEV_PROTOCOL_TYPE_VTSDK, "10.0.0.1", 8000, BP::enDevice_As_Server},
        {DEV_PROTOCOL_TYPE_ONVIF, "", 5060, BP::enDevice_As_Server},
    };
    for (const Case& c : cases) {
        BP::CDeviceInfo dev;
        dev.SetDevProtocolType(c.protocol);
        dev.SetDevIp(c.ip);
        dev.SetDevPort(c.port);
        dev.SetDevRegType(BP::enDevice_As_Server);
        EXPECT_EQ(c.expected, dev.GetDevRegType()) << c.protocol << " " << c.ip << ":" << c.port;
    }
}

TEST(VuzDeviceRecord, LoginTimerRunsOnTheDevicesReactorUntilStopped) {
    TimedDevice dev("34020000001320000000");
    EXPECT_EQ(1, dev.StartLoginTimer()) << "no reactor";
    EXPECT_EQ(0, dev.StopLoginTimer()) << "no timer";
    gwsvctest::EnsureReactorPool();
    CVuzReactor* reactor = CVuzDevReactorMgr::Instance().ScheduleReactor("34020000001320000000");
    ASSERT_NE(nullptr, reactor);
    dev.SetReactor(reactor);
    ASSERT_EQ(0, dev.StartLoginTimer());
    EXPECT_NE(-1, dev.GetLoginTimerID());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (dev.m_expiries.load() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(1, dev.m_expiries.load()) << "the first expiry within 1 s, the next after 5 s";
    dev.SetLastUpdateTime(123);
    EXPECT_EQ(0, dev.StopLoginTimer());
    EXPECT_EQ(-1, dev.GetLoginTimerID());
    EXPECT_EQ(0, dev.GetLastUpdateTime());
    CVuzDevReactorMgr::Instance().FindAndReleaseReactor("34020000001320000000");
}

TEST(VuzDeviceRecord, AMainDeviceStartsWithoutAdapterDevice) {
    std::unique_ptr<BP::CMainDevice> dev(new BP::CMainDevice("D"));
    EXPECT_EQ(nullptr, dev->GetAdapterDev());
    EXPECT_EQ(0, dev->GetVideoInputChannelNum());
    EXPECT_EQ(0u, dev->GetDevTransPara());
}
