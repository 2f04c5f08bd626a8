// Device discovery of the SDK base: address expansion, the local range, and
// whole discoveries driven through the test adapter's probe with the batches
// collected from the discovery callback.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <thread>

#include <ace/Guard_T.h>

#include "test_adapter_objects.h"

namespace {

_DISCOVERY_IP_INFO Range(const char* start, const char* end) {
    _DISCOVERY_IP_INFO r;
    memset(&r, 0, sizeof(r));
    strncpy(r.strStartIp, start, sizeof(r.strStartIp) - 1);
    strncpy(r.strEndIp, end, sizeof(r.strEndIp) - 1);
    return r;
}

struct ExpandCase {
    const char* name;
    const char* start;
    const char* end;
    std::vector<std::string> ips;
};

void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.name; }

const ExpandCase kExpandCases[] = {
    {"end_lowered_to_255",
     "192.168.1.250",
     "192.168.1.300",
     {"192.168.1.250", "192.168.1.251", "192.168.1.252", "192.168.1.253", "192.168.1.254", "192.168.1.255"}},
    {"single_address", "10.0.0.5", "10.0.0.5", {"10.0.0.5"}},
    {"start_256_skipped", "10.0.0.256", "10.0.0.260", {}},
    {"end_below_start_gives_nothing", "10.0.0.9", "10.0.0.3", {}},
    {"negative_end_skipped", "10.0.0.1", "10.0.0.-4", {}},
};

class ExpandTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandTest, AddressesOfARange) {
    std::list<_DISCOVERY_IP_INFO> ranges{Range(GetParam().start, GetParam().end)};
    const std::list<std::string> ips = CAdapterSdkBase::ExpandIpRanges(ranges);
    EXPECT_EQ(GetParam().ips, std::vector<std::string>(ips.begin(), ips.end()));
}

INSTANTIATE_TEST_SUITE_P(Ranges, ExpandTest, ::testing::ValuesIn(kExpandCases),
                         [](const ::testing::TestParamInfo<ExpandCase>& info) { return info.param.name; });

TEST(Discovery, FullRangeHas256Addresses) {
    std::list<_DISCOVERY_IP_INFO> ranges{Range("10.1.2.0", "10.1.2.255")};
    EXPECT_EQ(256u, CAdapterSdkBase::ExpandIpRanges(ranges).size());
}

class CountingSdk : public adapter_test::TestSdk {
public:
    size_t Found() {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_DevceDiscoveryInfoMutex);
        return m_DevceDiscoveryInfo.size();
    }
};

TEST(Discovery, FoundDevicesAreKeptOnlyWhileADiscoveryRuns) {
    CountingSdk sdk;
    _DeviceDiscoveryInfo found;
    memset(&found, 0, sizeof(found));
    strcpy(found.szIp, "10.3.3.3");
    sdk.UpdateDiscoveryDeviceList(found);
    EXPECT_EQ(0u, sdk.Found());
    sdk.answering = {"10.3.3.4"};
    CDiscoveryDeviceInfo request;
    request.DiscDevIpRangeList.push_back(Range("10.3.3.9", "10.3.3.9"));
    ASSERT_EQ(0, sdk.StartSearchDevice(&request));
    sdk.StopSearchDevice();
    const size_t before = sdk.Found();
    sdk.UpdateDiscoveryDeviceList(found);
    EXPECT_EQ(before, sdk.Found());
}

TEST(Discovery, LocalRangeIsTheGatewaysSlash24) {
    adapter_test::TestSdk sdk;
    _DISCOVERY_IP_INFO range;
    memset(&range, 0, sizeof(range));
    ASSERT_EQ(0, sdk.GetLocalIpRange(range));
    EXPECT_STREQ("127.0.0.1", range.strStartIp);
    EXPECT_STREQ("127.0.0.255", range.strEndIp);
}

// What the gateway's discovery callback saw.
struct Batches {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, std::vector<std::string>>> seen;  // percent, addresses

    void Add(CDiscoveryDeviceInfo* info) {
        std::vector<std::string> ips;
        for (const auto& d : info->DiscDevInfoList) ips.emplace_back(d.szIp);
        std::lock_guard<std::mutex> lock(mutex);
        seen.emplace_back(info->iPercent, ips);
        changed.notify_all();
    }
    bool WaitForPercent(int percent) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30),
                                [&] { return !seen.empty() && seen.back().first == percent; });
    }
    std::vector<std::string> AllReported() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> all;
        for (const auto& b : seen) all.insert(all.end(), b.second.begin(), b.second.end());
        return all;
    }
};

Batches* g_batches = nullptr;
void Collect(CDiscoveryDeviceInfo* info) { g_batches->Add(info); }

class DiscoveryRun : public ::testing::Test {
protected:
    DiscoveryRun() { g_batches = &m_batches; }
    ~DiscoveryRun() override { g_batches = nullptr; }

    static CDiscoveryDeviceInfo Request(const char* start, const char* end, std::list<std::string> added = {}) {
        CDiscoveryDeviceInfo request;
        request.DiscDevIpRangeList.push_back(Range(start, end));
        request.AddedDevList = added;
        request.strTransID = "T1";
        request.enProtocolType = DEV_PROTOCOL_TYPE_ONVIF;
        return request;
    }
    static bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }

    Batches m_batches;
};

TEST_F(DiscoveryRun, EveryProbedAddressAnsweredEndsAtOneHundred) {
    adapter_test::TestSdk sdk;
    sdk.answering = {"10.9.0.1", "10.9.0.2", "10.9.0.3"};
    sdk.SetDiscoveryDeviceCallback(&Collect);
    CDiscoveryDeviceInfo request = Request("10.9.0.1", "10.9.0.3");
    ASSERT_EQ(0, sdk.StartSearchDevice(&request));
    ASSERT_TRUE(m_batches.WaitForPercent(100));
    EXPECT_TRUE(WaitFor([&] { return sdk.finished.load() == 1; }));
    std::vector<std::string> all = m_batches.AllReported();
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sdk.answering, all);
    // Finished but not stopped: still counts as running.
    EXPECT_EQ(KEP_VUZ_DEV_DISCOVERY_RUNNING, sdk.StartSearchDevice(&request));
    sdk.StopSearchDevice();
}

TEST_F(DiscoveryRun, AddedDevicesAndRepeatsAreNotReported) {
    adapter_test::TestSdk sdk;
    sdk.mode = Update_Precent_Mode_Passive;
    sdk.answering = {"10.9.1.1", "10.9.1.2", "10.9.1.2"};
    sdk.SetDiscoveryDeviceCallback(&Collect);
    CDiscoveryDeviceInfo request = Request("10.9.1.1", "10.9.1.4", {"10.9.1.1"});
    ASSERT_EQ(0, sdk.StartSearchDevice(&request));
    ASSERT_TRUE(WaitFor([&] { return m_batches.AllReported().size() >= 1; }));
    sdk.StopSearchDevice();
    ASSERT_TRUE(m_batches.WaitForPercent(100));
    EXPECT_EQ(std::vector<std::string>{"10.9.1.2"}, m_batches.AllReported());
    {
        std::lock_guard<std::mutex> lock(sdk.mutex);
        EXPECT_EQ(4u, sdk.probed.size());
        EXPECT_FALSE(sdk.probedLocal);
    }
    // After the stop nothing more is collected.
    _DeviceDiscoveryInfo late;
    memset(&late, 0, sizeof(late));
    strcpy(late.szIp, "10.9.1.9");
    sdk.UpdateDiscoveryDeviceList(late);
    // A new discovery starts once the old threads have ended.
    sdk.answering.clear();
    CDiscoveryDeviceInfo again = Request("10.9.1.5", "10.9.1.5");
    ASSERT_EQ(0, sdk.StartSearchDevice(&again));
    sdk.StopSearchDevice();
    EXPECT_TRUE(WaitFor([&] { return sdk.finished.load() == 2; }));
    EXPECT_EQ(std::vector<std::string>{"10.9.1.2"}, m_batches.AllReported());
}

TEST_F(DiscoveryRun, WithoutCallbackTheSenderEndsAtOnceAndNoRangeProbesLocally) {
    adapter_test::TestSdk sdk;
    CDiscoveryDeviceInfo request;
    ASSERT_EQ(0, sdk.StartSearchDevice(&request));
    EXPECT_TRUE(WaitFor([&] { return sdk.finished.load() == 1; }));
    EXPECT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(sdk.mutex);
        return sdk.probed.size() == 255;
    }));
    {
        std::lock_guard<std::mutex> lock(sdk.mutex);
        EXPECT_TRUE(sdk.probedLocal);
        EXPECT_EQ("127.0.0.1", sdk.probed.front());
    }
    EXPECT_TRUE(m_batches.AllReported().empty());
    EXPECT_EQ(KEP_NULL_POINTER, sdk.StartSearchDevice(nullptr));
    sdk.StopSearchDevice();
}

}  // namespace
