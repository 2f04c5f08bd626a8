// The gateway process's main control: the framework main control that hands
// link events, flow-control and log warnings to the gateway's link manager
// and emergency protection, and starts and stops the gateway service plug-in
// (named "gw_service" in service.xml) around the links.
// Thread: the framework's main thread.
#pragma once

#include <string>

#include "MainCtrl.h"

class CVuzMainCtrl : public BP::CMainCtrl {
public:
    using BP::CMainCtrl::OnLinkClosed;
    using BP::CMainCtrl::OnLinkOpened;

    int Init() override;
    void UnInit() override;

    void OnLinkOpened(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                      int port) override;
    void OnLinkClosed(const std::string& devName, int elemType, const std::string& linkId, const std::string& ip,
                      int port) override;
    void OnFluxControlWarn(BP::fluxControlWarnInfo* info) override;
    void OnFluxControlResume(BP::fluxControlWarnInfo* info) override;
    void OnLogWarn(BP::LogAlarmInfo* info) override;

private:
    bool m_bServiceStarted = false;
};
