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

// What the configuration manager needs of the service: the mediator. The
// adapter plug-ins are not part of this service, so their calls fail.
class CVuzServiceConfigServices : public IVuzConfigServices {
public:
    bool InstallPlugin(int) override { return false; }
    int SetSDKLogSwitch(int, unsigned int) override { return 1; }
    int SetSipStackLogSwitch(int, unsigned int) override { return 1; }
    int SendRebootPluginMsg() override { return 1; }
    int GetMediatorInitRes(const VUZ_35114_CONFIG_INFO& info) override {
        return BP::CDeviceMgr::Instance().getMediatorInitRes(&info);
    }
};

CSecurityMgrDecrypter g_decrypter;
CVuzServiceConfigServices g_configServices;

// Link notices of the connection manager; the adapter plug-in manager
// takes them over once it is built.
void OnLinkNotice(ADAPTER_COMMON_MESSAGE& message) {
    char linkId[sizeof(message.chNetEleLinkId) + 1] = {0};
    std::memcpy(linkId, message.chNetEleLinkId, sizeof(message.chNetEleLinkId));
    KEP_LOGLINE_INFO("Vuz link notice.", "net element[%d] link[%s]", static_cast<int>(message.eLinkCloseNetEle),
                     linkId);
}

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
    BP::InstallVuzLinkHooks();
    CVuzConnectionMgr::Instance().SetException(&OnLinkNotice);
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
    BP::CDeviceMgr::Instance().Uninit();
    BP::CDeviceMgr::Instance().StopGB35114CheckThread();
    VUZMonitorMgr::Instance().Stop();
    CVuzConfigMgr::Instance()->SetServices(nullptr);
    VuzSetPasswordDecrypter(nullptr);
    // The hooks' code lives in this library, which is unloaded before the link manager goes.
    CVuzConnectionMgr::Instance().SetLinkHooks(CVuzLinkHooks());
}
