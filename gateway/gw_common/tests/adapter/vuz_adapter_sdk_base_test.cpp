// SDK base: whitelist test, callback registration, the base answers of the
// slots a plug-in leaves alone, and the plug-in contract through a real
// shared library loaded by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "test_adapter_objects.h"

namespace {

uint32_t Host(const char* ip) {
    in_addr a{};
    inet_pton(AF_INET, ip, &a);
    return ntohl(a.s_addr);
}

struct WhitelistCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> ranges;
    const char* peer;
    bool admitted;
};

void PrintTo(const WhitelistCase& c, std::ostream* os) { *os << c.name; }

const WhitelistCase kWhitelistCases[] = {
    {"inside_upper_end", {{"10.0.0.1", "10.0.0.5"}}, "10.0.0.5", true},
    {"inside_lower_end", {{"10.0.0.1", "10.0.0.5"}}, "10.0.0.1", true},
    {"outside", {{"10.0.0.6", "10.0.0.9"}}, "10.0.0.5", false},
    {"empty_list_admits_nobody", {}, "10.0.0.5", false},
    {"second_range", {{"10.0.0.6", "10.0.0.9"}, {"192.168.0.0", "192.168.255.255"}}, "192.168.7.1", true},
    {"not_an_address_is_zero_outside", {{"10.0.0.1", "10.0.0.5"}}, "host.example", false},
    {"not_an_address_is_zero_inside", {{"0.0.0.0", "0.0.0.9"}}, "garbage", true},
};

class WhitelistTest : public ::testing::TestWithParam<WhitelistCase> {};

TEST_P(WhitelistTest, RangesAreInclusive) {
    adapter_test::TestSdk sdk;
    std::list<std::pair<uint32_t, uint32_t>> ranges;
    for (const auto& r : GetParam().ranges) ranges.emplace_back(Host(r.first), Host(r.second));
    sdk.LoadIpWhitelist(ranges);
    EXPECT_EQ(GetParam().admitted, sdk.CheckIpInWhitelist(GetParam().peer));
}

INSTANTIATE_TEST_SUITE_P(Peers, WhitelistTest, ::testing::ValuesIn(kWhitelistCases),
                         [](const ::testing::TestParamInfo<WhitelistCase>& info) { return info.param.name; });

void FirstCallback(CDiscoveryDeviceInfo*) {}
void SecondCallback(CDiscoveryDeviceInfo*) {}

class ExposedSdk : public adapter_test::TestSdk {
public:
    ADAPTER_DISCOVERY_DEVICE_CALLBACK* Stored() const { return m_pDiscCallback; }
};

TEST(AdapterSdkBase, DiscoveryCallbackIsStoredOnce) {
    ExposedSdk sdk;
    sdk.SetDiscoveryDeviceCallback(nullptr);
    EXPECT_EQ(nullptr, sdk.Stored());
    sdk.SetDiscoveryDeviceCallback(&FirstCallback);
    sdk.SetDiscoveryDeviceCallback(&SecondCallback);
    sdk.SetDiscoveryDeviceCallback(nullptr);
    EXPECT_EQ(&FirstCallback, sdk.Stored());
}

TEST(AdapterSdkBase, SlotsLeftToTheBase) {
    adapter_test::TestSdk sdk;
    VALIDATE_DEVICE_INFO info;
    memset(&info, 0, sizeof(info));
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, sdk.ValidateDevice(info));
    EXPECT_EQ(KEP_FAIL, sdk.NotifyDevBatch("10.0.0.1", 5));
    EXPECT_EQ(KEP_FAIL, sdk.EnableSDKSecurityCfg(true));
    EXPECT_EQ(KEP_FAIL, sdk.setSipStackLogSwitch(1));
    EXPECT_EQ(KEP_FAIL, sdk.SetSDKLogSwitch(1));
    EXPECT_EQ(0, sdk.ModifyListenIp("10.0.0.2"));
    sdk.SetServerIP("10.1.1.1");
    EXPECT_EQ("10.1.1.1", sdk.GetServerIP());
    EXPECT_EQ(Update_Precent_Mode_Passive, ExposedSdk().GetUpdatePrecentMode());
    EXPECT_EQ(Send_Probe_Status_Idel, sdk.GetSendProbeStatus());
}

TEST(AdapterSdkBase, FreeAlarmInfoMapDeletesValues) {
    std::map<std::string, std::string*> table;
    table["a"] = new std::string("x");
    table["b"] = nullptr;
    EXPECT_EQ(0, CAdapterSdkBase::FreeAlarmInfoMap(table));
    EXPECT_TRUE(table.empty());
}

// The gateway's side of the contract, as its loader does it.
TEST(AdapterPlugin, LoadedByNameCreateSdkGivesOneInitialisedObject) {
    void* library = dlopen(TEST_ADAPTER_PLUGIN, RTLD_LAZY | RTLD_GLOBAL);
    ASSERT_NE(nullptr, library) << dlerror();
    typedef int (*CreateSdk)(CAdapterSdkBase**);
    CreateSdk create = reinterpret_cast<CreateSdk>(dlsym(library, "CreateSDK"));
    ASSERT_NE(nullptr, create);

    CAdapterSdkBase* first = nullptr;
    CAdapterSdkBase* second = nullptr;
    ASSERT_EQ(0, create(&first));
    ASSERT_EQ(0, create(&second));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);

    EXPECT_TRUE(first->Init("127.0.0.1"));
    first->SetServerIP("127.0.0.1");
    EXPECT_EQ(0, first->ModifyListenIp("127.0.0.2"));
    VALIDATE_DEVICE_INFO check;
    memset(&check, 0, sizeof(check));
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, first->ValidateDevice(check));

    MainDeviceInfo info;
    memset(&info, 0, sizeof(info));
    strcpy(info.szIP, "10.0.0.7");
    strcpy(info.szDevID, "34020000001320000001");
    info.nPort = 8000;
    CAdapterDevBase* dev = nullptr;
    ASSERT_EQ(0, first->CreateDevice(info, dev));
    ASSERT_NE(nullptr, dev);
    EXPECT_EQ("10.0.0.7", dev->GetIP());
    EXPECT_EQ(8000, dev->GetPort());
    EXPECT_EQ(0, dev->Init());
    EXPECT_TRUE(dev->GetLoginStatus());

    CAdapterLensBase* lens = nullptr;
    ASSERT_EQ(0, dev->CreateLens("34020000001320000002", 1, dev, lens));
    ASSERT_NE(nullptr, lens);
    EXPECT_STREQ("34020000001320000002", lens->GetSubDevID());
    EXPECT_EQ(dev, &lens->GetParentDev());
    EXPECT_EQ(KEP_VUZ_UNSUPPORT_PTZ_CMD, [&] {
        MSG_PTZ_GET_GUARD_INFO_RSP rsp;
        return lens->GetGuardInfoParam(rsp);
    }());
    delete lens;  // through the virtual destructors, as the gateway does
    delete dev;
    // The library stays loaded: its SDK object lives as long as the process.
}

}  // namespace
