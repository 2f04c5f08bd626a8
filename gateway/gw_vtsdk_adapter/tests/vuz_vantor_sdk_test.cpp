// The adapter object: plug-in entry, initialisation of the device SDK,
// registration acceptance and the registries.
#include <dlfcn.h>

#include <cstring>

#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "vtpusdk.h"
#include "vtsdk_adapter_fixture.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_sdk.h"

using vtsdk_test::AdapterFixture;

extern "C" int CreateSDK(CAdapterSdkBase** pSdkBase);

TEST(VantorPlugin, ExportsCreateSdkThatGivesOneObject) {
    void* lib = dlopen(VTSDK_ADAPTER_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, lib) << dlerror();
    CreateSDKFunc create = reinterpret_cast<CreateSDKFunc>(dlsym(lib, "CreateSDK"));
    ASSERT_NE(nullptr, create);
    CAdapterSdkBase* a = nullptr;
    CAdapterSdkBase* b = nullptr;
    EXPECT_EQ(0, create(&a));
    EXPECT_EQ(0, create(&b));
    EXPECT_NE(nullptr, a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(KEP_PARA_INVALID, create(nullptr));
}

TEST_F(AdapterFixture, InitNeedsTheKeyPasswordAndRunsOnce) {
    CAdapterSdkBase* base = nullptr;
    ASSERT_EQ(0, CreateSDK(&base));
    CVantorSDK* sdk = static_cast<CVantorSDK*>(base);
    std::string sealed = VuzConfigMgr()->GetConfValue("VT_INIT_TLS_KEYPWD", "");
    VuzConfigMgr()->SetConfValue("VT_INIT_TLS_KEYPWD", "");
    EXPECT_FALSE(sdk->Init(""));
    EXPECT_EQ(0u, KEP_PU_Login("127.0.0.1", 1, "a", "b"));
    EXPECT_EQ(static_cast<ULONG>(PU_ERROR_CODE_NOT_INIT), KEP_PU_GetLastError()) << "InitEx was not called";
    VuzConfigMgr()->SetConfValue("VT_INIT_TLS_KEYPWD", "not-a-sealed-text");
    EXPECT_FALSE(sdk->Init(""));
    VuzConfigMgr()->SetConfValue("VT_INIT_TLS_KEYPWD", sealed);
    ASSERT_TRUE(sdk->Init(nullptr));
    EXPECT_TRUE(sdk->IsInit());
    VuzConfigMgr()->SetConfValue("VT_INIT_TLS_KEYPWD", "");
    EXPECT_TRUE(sdk->Init("")) << "an initialised object does not look at the configuration again";

    // Registration acceptance on the TLS port; the plain port stays shut.
    VuzConfigMgr()->SetConfValue("VT_INIT_PORT", std::to_string(kep::test::freeTcpPort()));
    VuzConfigMgr()->SetConfValue("VT_INIT_TLS_PORT", std::to_string(kep::test::freeTcpPort()));
    EXPECT_EQ(0, sdk->ModifyListenIp("127.0.0.1"));
    EXPECT_EQ("127.0.0.1", sdk->GetPuListenedIp());
    EXPECT_EQ(1, sdk->ModifyListenIp("not-an-address"));
    EXPECT_EQ("127.0.0.1", sdk->GetPuListenedIp()) << "a failure keeps the address";
    EXPECT_EQ(0, sdk->ModifyListenIp(""));
    EXPECT_EQ("", sdk->GetPuListenedIp());
}

TEST_F(AdapterFixture, RegistriesKeepTheFirstEntryAndAnswerOnce) {
    CAdapterSdkBase* base = nullptr;
    ASSERT_EQ(0, CreateSDK(&base));
    CVantorSDK* sdk = static_cast<CVantorSDK*>(base);
    CVantorDev a("10.0.0.1", 80, "admin", "", "DEV-A", "CONN-A");
    CVantorDev b("10.0.0.2", 80, "admin", "", "DEV-B", "CONN-B");

    EXPECT_EQ(0, sdk->AddDevHandle(7, &a));
    EXPECT_EQ(1, sdk->AddDevHandle(7, &b));
    EXPECT_EQ(KEP_PARA_INVALID, sdk->AddDevHandle(8, nullptr));
    CVantorDev* found = nullptr;
    ASSERT_EQ(0, sdk->GetDevInfo(7, found));
    EXPECT_EQ(&a, found);
    char devId[33];
    char ip[17];
    uint16_t port = 0;
    ASSERT_EQ(0, sdk->GetDevInfo(7, devId, ip, port));
    EXPECT_STREQ("DEV-A", devId);
    EXPECT_STREQ("10.0.0.1", ip);
    EXPECT_EQ(80, port);
    EXPECT_EQ(0, sdk->RemoveDevHandle(7));
    EXPECT_EQ(1, sdk->RemoveDevHandle(7));
    found = nullptr;
    EXPECT_EQ(1, sdk->GetDevInfo(7, found));
    EXPECT_EQ(nullptr, found);

    EXPECT_EQ(KEP_PARA_INVALID, sdk->BindDevWithID("", &a));
    EXPECT_EQ(0, sdk->BindDevWithID("CONN-X", &a));
    EXPECT_EQ(1, sdk->BindDevWithID("CONN-X", &b));
    ASSERT_EQ(0, sdk->GetDevByID("CONN-X", found));
    EXPECT_EQ(&a, found);
    EXPECT_EQ(0, sdk->UnBindDevWithID("CONN-X"));
    EXPECT_EQ(1, sdk->GetDevByID("CONN-X", found));

    struct IpcCase {
        const char* stored;
        int rc;
        const char* camera;
        const char* entry;
    } ipcCases[] = {{"A#B", 0, "A", "B"}, {"A#B#C", 0, "A", "B#C"}, {"AB", 1, "keep", "keep"}};
    uint64_t h = 100;
    for (const IpcCase& c : ipcCases) {
        ASSERT_EQ(0, sdk->AddIpcDevHandle(h, c.stored));
        std::string camera = "keep";
        std::string entry = "keep";
        EXPECT_EQ(c.rc, sdk->GetIpcDevInfo(h, entry, camera)) << c.stored;
        EXPECT_EQ(c.camera, camera) << c.stored;
        EXPECT_EQ(c.entry, entry) << c.stored;
        EXPECT_EQ(0, sdk->RemoveIpcDevHandle(h++));
    }

    ASSERT_EQ(0, sdk->BindSDKSessionIDToContentID("content-1", 55));
    EXPECT_EQ(1, sdk->BindSDKSessionIDToContentID("content-1", 56));
    uint64_t session = 0;
    EXPECT_EQ(0, sdk->SearchSdkSessionIDFromContentID("content-1", session));
    EXPECT_EQ(55u, session);
    session = 9;
    EXPECT_EQ(1, sdk->SearchSdkSessionIDFromContentID("content-1", session)) << "answered once";
    EXPECT_EQ(9u, session);
    ASSERT_EQ(0, sdk->BindContentIDToSessionID("content-2", "session-2"));
    std::string text;
    EXPECT_EQ(0, sdk->SearchSessionIDFromContentID("content-2", text));
    EXPECT_EQ("session-2", text);
    EXPECT_EQ(1, sdk->SearchSessionIDFromContentID("content-2", text));

    DEV_ALARMCALLBACK_NEED_DATA d1;
    d1.strMainDevID = "first";
    DEV_ALARMCALLBACK_NEED_DATA d2;
    d2.strMainDevID = "second";
    d2.ePuDevFromType = PU_DVR;
    EXPECT_EQ(0, sdk->AddDevAlarmCalData(1, d1));
    EXPECT_EQ(1, sdk->AddDevAlarmCalData(1, d2)) << "replaced, reported as 1";
    DEV_ALARMCALLBACK_NEED_DATA out;
    ASSERT_EQ(0, sdk->GetDevAlarmCalData(1, out));
    EXPECT_EQ("second", out.strMainDevID);
    EXPECT_EQ(PU_DVR, out.ePuDevFromType);
    EXPECT_EQ(0, sdk->DelDevAlarmCalData(1));
    EXPECT_EQ(1, sdk->GetDevAlarmCalData(1, out));

    // A 32-character device id fills a 33-byte buffer.
    CVantorDev longId("10.0.0.3", 80, "admin", "", std::string(32, 'd'), "CONN-L");
    ASSERT_EQ(0, sdk->AddDevHandle(9, &longId));
    char lens[33];
    ASSERT_EQ(0, sdk->GetLensInfo(9, devId, sizeof(devId), 101, lens, sizeof(lens)));
    EXPECT_EQ(std::string(32, 'd'), devId);
    EXPECT_EQ(KEP_PARA_INVALID, sdk->GetLensInfo(9, nullptr, 33, 101, lens, sizeof(lens)));
    EXPECT_EQ(0, sdk->RemoveDevHandle(9));
}

TEST(VantorAlarmRules, DeviceLevelTypesAndAudioTypes) {
    struct Case {
        int type;
        bool deviceLevel;
    } cases[] = {{2, true},  {5, true},  {9, true},  {32, true},  {38, true},
                 {54, true}, {1, false}, {6, false}, {37, false}, {55, false}};
    for (const Case& c : cases) {
        PU_ALARM_REPORT r{};
        memset(&r, 0, sizeof(r));
        r.enAlarmType = c.type;
        EXPECT_EQ(c.deviceLevel, CVantorSDK::JudgeSubAlarm(&r)) << c.type;
    }
    struct Audio {
        int type;
        uint64_t alarmId;
        int expected;
    } audio[] = {{32, 1, 90}, {32, 2, 91}, {32, 3, 92}, {32, 7, 32}, {33, 2, 33}};
    for (const Audio& a : audio) {
        PU_ALARM_REPORT r{};
        memset(&r, 0, sizeof(r));
        r.ulAlarmId = a.alarmId;
        int t = a.type;
        EXPECT_EQ(0, CVantorSDK::ChangeAudioAlarmType(t, &r));
        EXPECT_EQ(a.expected, t) << a.type << "/" << a.alarmId;
    }
}
