#include "VuzLinkHooks.h"

#include <string>

#include "CloudConfigMgr.h"
#include "KepLogLine.h"
#include "NetFactory.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzPluginMgr.h"
#include "VuzPortMgr.h"

namespace BP {

void InstallVuzLinkHooks() {
    CVuzLinkHooks hooks;
    hooks.createClientLink = [](std::string& linkId, int elemType, const char* peerIP, int peerPort,
                                const char* localIP, bool needSwitchId, unsigned timeout) {
        return CNetFactory::Instance().CreateClientLink(linkId, elemType, peerIP, peerPort, localIP, needSwitchId,
                                                        timeout);
    };
    hooks.deleteClientLinkByAddr = [](const char* peerIP, int peerPort, int elemType) {
        return CNetFactory::Instance().DeleteClientLinkByAddr(peerIP, peerPort, elemType);
    };
    hooks.sendUsedPortList = [] { return CVuzPortMgr::Instance().SendUsedPortlist(); };
    hooks.registerPlugins = [] { (void)CPluginMgr::Instance()->RegisterPlugin(); };
    hooks.clusterTaskShiftIn = [](int iType, const std::string& strFloatIp) {
        (void)CDeviceMgr::Instance().HandleClusterTaskShiftIn(iType, strFloatIp);
    };
    hooks.cloudConfigInited = [] { return CCloudConfigMgr::Instance().GetCloudConfigInited(); };
    CVuzConnectionMgr::Instance().SetLinkHooks(hooks);
}

}  // namespace BP
