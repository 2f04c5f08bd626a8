// A gateway process for the tests: the framework process whose main control
// hands link events, flow-control and log warnings to the gateway's link
// manager and emergency protection, and gives the link manager the
// framework's link factory.
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>

#include "BPDirectory.h"
#include "FrameworkProcess.h"
#include "MainCtrl.h"
#include "NetFactory.h"
#include "VuzConnectionMgr.h"
#include "VuzEmergencyProtection.h"

namespace {

void Say(const std::string& line) {
    std::printf("gwtest %s\n", line.c_str());
    std::fflush(stdout);
}

class CGatewayTestMainCtrl : public BP::CMainCtrl {
public:
    using BP::CMainCtrl::OnLinkClosed;
    using BP::CMainCtrl::OnLinkOpened;

    int Init() override {
        int result = BP::CMainCtrl::Init();
        if (result != 0) {
            return result;
        }
        InstallLinkHooks();
        result = LoadBusinessService(true);
        if (result != 0) {
            return result;
        }
        return LoadNetService();
    }

    void OnLinkOpened(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                      int port) override {
        BP::CMainCtrl::OnLinkOpened(devName, elemType, linkId, ip, port);
        Say("link opened " + linkId);
        CVuzConnectionMgr::Instance().OnLinkOpened(devName, elemType, linkId, ip, static_cast<unsigned>(port));
    }
    void OnLinkClosed(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                      int port) override {
        BP::CMainCtrl::OnLinkClosed(devName, elemType, linkId, ip, port);
        Say("link closed " + linkId);
        CVuzConnectionMgr::Instance().OnLinkClosed(devName, elemType, linkId, ip, static_cast<unsigned>(port));
    }
    void OnFluxControlWarn(BP::fluxControlWarnInfo* info) override {
        CEmergencyProtection::Instance().OnFluxControlWarn(info);
    }
    void OnFluxControlResume(BP::fluxControlWarnInfo* info) override {
        CEmergencyProtection::Instance().OnFluxControlResume(info);
    }
    void OnLogWarn(BP::LogAlarmInfo* info) override {
        if (info != nullptr) {
            CEmergencyProtection::Instance().OnLogWarn(info->uiErrorCode, info->szPathname, info->szFilename);
        }
    }

private:
    static void InstallLinkHooks() {
        CVuzLinkHooks hooks;
        hooks.createClientLink = [](std::string& linkId, int elemType, const char* peerIP, int peerPort,
                                    const char* localIP, bool needSwitchId, unsigned timeout) {
            Say("create client link " + std::string(peerIP) + ":" + std::to_string(peerPort));
            return BP::CNetFactory::Instance().CreateClientLink(linkId, elemType, peerIP, peerPort, localIP,
                                                                needSwitchId, timeout);
        };
        hooks.deleteClientLinkByAddr = [](const char* peerIP, int peerPort, int elemType) {
            return BP::CNetFactory::Instance().DeleteClientLinkByAddr(peerIP, peerPort, elemType);
        };
        hooks.registerPlugins = [] { Say("register plugins"); };
        hooks.sendUsedPortList = [] {
            Say("send used ports");
            return 0;
        };
        hooks.clusterTaskShiftIn = [](int, const std::string&) { Say("cluster task shift-in"); };
        CVuzConnectionMgr::Instance().SetLinkHooks(hooks);
    }
};

BP::CMainCtrl* CreateMainCtrl() { return new (std::nothrow) CGatewayTestMainCtrl(); }

}  // namespace

int main(int argc, char** argv) {
    std::string bin;
    if (get_bin_directory(bin) == 0) {
        const int moved = ::chdir(bin.c_str());
        (void)moved;
    }
    return BP::FrameworkProcessMain(argc, argv, &CreateMainCtrl);
}
