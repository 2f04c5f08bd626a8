#include "VuzServiceEntry.h"

#include <cstring>
#include <new>

#include "KepLogLine.h"
#include "TransactionMgr.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzLinkHooks.h"
#include "VuzMonitorMgr.h"
#include "VuzPluginInfo.h"
#include "VuzPluginMgr.h"
#include "VuzTestClock.h"
#include "VuzPortMgr.h"
#include "VuzPasswordDecrypter.h"
#include "VuzSecurityMgr.h"
#include "VuzService.h"

bool g_isRunning = false;

namespace {

// Device passwords are decrypted by the security manager.
class CSecurityMgrDecrypter : public IVuzPasswordDecrypter {
public:
    int DecryptString(const char* stored, char* out, int size) override {
        return CSecurityMgr::Instance().DecryptString(stored, out, size);
    }
};

// What the configuration manager needs of the service: the adapter plug-ins
// and the mediator.
class CVuzServiceConfigServices : public IVuzConfigServices {
public:
    bool InstallPlugin(int protocol) override {
        CPluginInfo* plugin = CPluginMgr::Instance()->InstallPlugin(protocol, nullptr);
        return plugin != nullptr && plugin->GetAdapterSdk() != nullptr;
    }
    int SetSDKLogSwitch(int protocol, unsigned int logSwitch) override {
        CPluginInfo* plugin = CPluginMgr::Instance()->InstallPlugin(protocol, nullptr);
        return plugin != nullptr ? plugin->SetSDKLogSwitch(logSwitch) : 1;
    }
    int SetSipStackLogSwitch(int protocol, unsigned int logSwitch) override {
        CPluginInfo* plugin = CPluginMgr::Instance()->InstallPlugin(protocol, nullptr);
        return plugin != nullptr ? plugin->setSipStackLogSwitch(logSwitch) : 1;
    }
    int SendRebootPluginMsg() override { return CPluginMgr::Instance()->SendRebootPluginMsg(); }
    int GetMediatorInitRes(const VUZ_35114_CONFIG_INFO& info) override {
        return BP::CDeviceMgr::Instance().getMediatorInitRes(&info);
    }
};

CSecurityMgrDecrypter g_decrypter;
CVuzServiceConfigServices g_configServices;

}  // namespace

extern "C" BP::IService* CreateBusinessService() {
    BP::CMKTransID::Instance().SetTransParam("VUZ", "SendReqMsg");
    BP::CVuzService* service = new (std::nothrow) BP::CVuzService();
    if (service == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pService is null.", "%s", "Make sure there is something wrong");
        return nullptr;
    }
    CVuzConnectionMgr::Instance().SetVuzService(service);
    return service;
}

extern "C" int InitBusinessService() {
    g_isRunning = true;
    VuzSetPasswordDecrypter(&g_decrypter);
    CVuzConfigMgr::Instance()->SetServices(&g_configServices);
    if (CVuzConfigMgr::Instance()->Init() != 0) {
        KEP_LOGLINE_ERROR(1, "[LOADING]Init business service.", "%s", "Vuz config manager init failed.");
        return 1;
    }
    (void)CVuzPortMgr::Instance().Init();
    if (CVuzDevReactorMgr::Instance().GetPoolSize() == 0) {
        (void)CVuzDevReactorMgr::Instance().ReactorPoolInit(INIT_REACTOR_POOL_SIZE);
    }
    BP::StartVuzTestClockIfAsked();
    if (!CPluginMgr::Instance()->GetPreLoadStatus() && CPluginMgr::Instance()->PreLoadPlugin() != 0) {
        KEP_LOGLINE_WARN("[LOADING]Init business service.", "%s", "Pre load plugin failed.");
    }
    BP::InstallVuzLinkHooks();
    CVuzConnectionMgr::Instance().SetException(&CPluginMgr::AdapterCommonMessageCallback);
    if (BP::CDeviceMgr::Instance().Init() != 0) {
        KEP_LOGLINE_ERROR(1, "[LOADING]Init business service.", "%s", "Device mgr init failed.");
        return 1;
    }
    return 0;
}

extern "C" void UnInitBusinessService() {
    g_isRunning = false;
    CVuzPortMgr::Instance().UnInit();
    BP::CDeviceMgr::Instance().StopAllDevStream();
    CPluginMgr::Instance()->UninstallAllPlugin();
    BP::CDeviceMgr::Instance().Uninit();
    BP::CDeviceMgr::Instance().StopGB35114CheckThread();
    VUZMonitorMgr::Instance().Stop();
    CVuzConfigMgr::Instance()->SetServices(nullptr);
    VuzSetPasswordDecrypter(nullptr);
    // The hooks' code lives in this library, which is unloaded before the link manager goes.
    CVuzConnectionMgr::Instance().SetLinkHooks(CVuzLinkHooks());
    BP::StopVuzTestClock();
}
