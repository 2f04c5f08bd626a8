// Loading adapter plug-ins from the unit home's adapter folder, their listen
// address and the adapter devices they create.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "AdapterDevBase.h"
#include "KepErrorCode.h"
#include "VuzMainDevice.h"
#include "VuzPluginInfo.h"
#include "gw_plug_test_util.h"
#include "test_adapter_objects.h"

using gwplugtest::PlugHome;

TEST(PluginInfoLoad, LibrariesLoadByNameFromTheAdapterFolderOnly) {
    PlugHome home;
    home.AddPlugin(GW_PLUG_GOOD, "good");
    home.AddPlugin(GW_PLUG_SDK_FAIL, "sdkfail");
    home.AddPlugin(GW_PLUG_INIT_FAIL, "initfail");
    home.AddPlugin(GW_PLUG_NO_SYMBOL, "nosymbol");
    // A library outside the folder reached through a link inside it.
    ASSERT_EQ(0, ::symlink(GW_PLUG_GOOD, home.AdapterFile("linkedout").c_str()));
    struct Case {
        const char* name;
        int result;
        bool adapter;
    };
    const Case cases[] = {
        {"good", 0, true},
        {"missing", KEP_VUZ_OPEN_DLL_ERROR, false},
        {"sdkfail", KEP_VUZ_CREATE_SDK_DLL_ERROR, false},
        {"initfail", KEP_VUZ_SDK_INIT_ERROR, true},
        {"nosymbol", KEP_VUZ_SYMBOL_DLL_ERROR, false},
        {"", KEP_VUZ_OPEN_DLL_ERROR, false},
        {"../adapters/libgood", KEP_VUZ_OPEN_DLL_ERROR, false},
        {"/tmp/good", KEP_VUZ_OPEN_DLL_ERROR, false},
        {"sub/good", KEP_VUZ_OPEN_DLL_ERROR, false},
        {"go..od", KEP_VUZ_OPEN_DLL_ERROR, false},
        {"linkedout", KEP_VUZ_OPEN_DLL_ERROR, false},
    };
    for (const Case& c : cases) {
        CPluginInfo plugin;
        EXPECT_EQ(c.result, plugin.LoadLibrary(c.name)) << c.name;
        EXPECT_EQ(c.adapter, plugin.GetAdapterSdk() != nullptr) << c.name;
    }
    CPluginInfo none;
    EXPECT_EQ(KEP_VUZ_OPEN_DLL_ERROR, none.LoadLibrary(nullptr));
}

TEST(PluginInfoLoad, TheAdapterStartsWithoutListenAddressAndGetsTheMediaAddress) {
    PlugHome home;
    home.AddPlugin(GW_PLUG_GOOD, "good");
    CVuzConfigMgr::Instance()->SetConfValue("VUZ_MEDIA_IP", "127.0.0.9");
    CPluginInfo plugin;
    ASSERT_EQ(0, plugin.LoadLibrary("good"));
    // The plug-in's object is the test adapter (single inheritance, no members added).
    adapter_test::TestSdk* sdk = static_cast<adapter_test::TestSdk*>(plugin.GetAdapterSdk());
    ASSERT_NE(nullptr, sdk);
    EXPECT_EQ("", sdk->listenIp);
    EXPECT_EQ("127.0.0.9", sdk->GetServerIP());
}

TEST(PluginInfoLoad, NamesAndTheMemoryCheck) {
    PlugHome home;
    home.AddPlugin(GW_PLUG_GOOD, "good");
    char buffer[16] = {0};
    EXPECT_EQ(0, CPluginInfo().GetDllName("good", buffer, sizeof(buffer)));
    EXPECT_STREQ("libgood.so", buffer);
    EXPECT_EQ(1, CPluginInfo().GetDllName("averyveryverylongname", buffer, sizeof(buffer)));
    EXPECT_EQ(0, CPluginInfo().VerifyMemRatio("good")) << "this machine has the memory for a small library";
    EXPECT_NE(0, CPluginInfo().VerifyMemRatio("missing")) << "nothing to measure is no admission";
    std::string dir;
    ASSERT_EQ(0, CPluginInfo::GetPluginDirectory(dir));
    EXPECT_EQ(home.Path() + "/lib/adapters", dir);
}

TEST(PluginInfoListen, TheOwnMessageAddressIsStoredEmptyAndRefusalsKeepTheOldOne) {
    PlugHome home;
    home.AddPlugin(GW_PLUG_GOOD, "good");
    CVuzConfigMgr::Instance()->SetConfValue("VUZ_MESSAGE_IP", "127.0.0.5");
    CPluginInfo plugin;
    ASSERT_EQ(0, plugin.LoadLibrary("good"));
    struct Step {
        const char* ip;
        bool modify;
        int result;
        const char* stored;
    };
    const Step steps[] = {
        {"10.1.1.1", true, 0, "10.1.1.1"},
        {"203.0.113.7", true, 7, "10.1.1.1"},
        {"203.0.113.7", false, 0, "203.0.113.7"},
        {"127.0.0.5", true, 0, ""},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.result, plugin.SetListenedIP(s.ip, s.modify)) << s.ip;
        EXPECT_EQ(s.stored, plugin.GetListenedIP()) << s.ip;
    }
}

TEST(PluginInfoDevices, AdapterDevicesFromTheDeviceRecord) {
    PlugHome home;
    home.AddPlugin(GW_PLUG_GOOD, "good");
    CPluginInfo plugin;
    ASSERT_EQ(0, plugin.LoadLibrary("good"));
    struct Case {
        const char* what;
        std::string user;
        int formType;
        int result;
        bool created;
    };
    const Case cases[] = {
        {"ordinary device", "admin", PU_IPC, 0, true},
        {"user of 30 characters", std::string(30, 'u'), PU_DVR, 0, true},
        {"user of 31 characters", std::string(31, 'u'), PU_IPC, 1, false},
        {"form type 7", "admin", PU_DEV_FORM_TYPE_MAX, KEP_VUZ_FIND_MAIN_DEV_ERROR, true},
    };
    for (const Case& c : cases) {
        BP::CMainDevice device("34020000001320000001", "127.0.0.1");
        device.SetDevUser(c.user);
        device.SetDevFormType(c.formType);
        device.SetParentCode("PARENT");
        device.SetDevPort(8000);
        CAdapterDevBase* adapterDev = nullptr;
        EXPECT_EQ(c.result, plugin.CreateAdapterDev(&device, adapterDev)) << c.what;
        EXPECT_EQ(c.created, adapterDev != nullptr) << c.what;
        if (adapterDev != nullptr && c.result == 0) {
            EXPECT_EQ(c.formType, static_cast<int>(adapterDev->GetDevFromType())) << c.what;
            EXPECT_EQ(8000, adapterDev->GetPort()) << c.what;
        }
        delete adapterDev;
    }
    CAdapterDevBase* adapterDev = nullptr;
    EXPECT_EQ(KEP_NULL_POINTER, plugin.CreateAdapterDev(nullptr, adapterDev));
    BP::CMainDevice device("D1", "127.0.0.1");
    EXPECT_EQ(KEP_NULL_POINTER, CPluginInfo().CreateAdapterDev(&device, adapterDev)) << "no adapter loaded";
    EXPECT_EQ(1, plugin.CheckParam(device)) << "the test adapter validates nothing";
}
