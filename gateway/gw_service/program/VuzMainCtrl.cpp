#include "VuzMainCtrl.h"

#include "BPDllLoad.h"
#include "KepLogLine.h"
#include "StartupReport.h"
#include "VuzConnectionMgr.h"
#include "VuzEmergencyProtection.h"

namespace {

const char* const kServiceLibrary = "gw_service";

typedef int (*PFN_InitBusinessService)();
typedef void (*PFN_UnInitBusinessService)();

}  // namespace

int CVuzMainCtrl::Init() {
    int result = BP::CMainCtrl::Init();
    if (result != 0) {
        return result;
    }
    result = LoadBusinessService(true);
    if (result != 0) {
        return result;
    }
    PFN_InitBusinessService init = reinterpret_cast<PFN_InitBusinessService>(
        BP::CDllLoadMgr::Instance().GetFunctionPtr(kServiceLibrary, "InitBusinessService"));
    if (init == nullptr) {
        BP::CStartupReport::Fail("service.xml: no service plug-in \"%s\" with InitBusinessService", kServiceLibrary);
        return 1;
    }
    if (init() != 0) {
        BP::CStartupReport::Fail("%s: InitBusinessService failed", kServiceLibrary);
        return 1;
    }
    m_bServiceStarted = true;
    return LoadNetService();
}

void CVuzMainCtrl::UnInit() {
    if (m_bServiceStarted) {
        PFN_UnInitBusinessService uninit = reinterpret_cast<PFN_UnInitBusinessService>(
            BP::CDllLoadMgr::Instance().GetFunctionPtr(kServiceLibrary, "UnInitBusinessService"));
        if (uninit != nullptr) {
            uninit();
        }
        m_bServiceStarted = false;
    }
    BP::CMainCtrl::UnInit();
}

void CVuzMainCtrl::OnLinkOpened(const std::string& devName, int elemType, const std::string& linkId,
                                const std::string& ip, int port) {
    BP::CMainCtrl::OnLinkOpened(devName, elemType, linkId, ip, port);
    CVuzConnectionMgr::Instance().OnLinkOpened(devName, elemType, linkId, ip, static_cast<unsigned>(port));
}

void CVuzMainCtrl::OnLinkClosed(const std::string& devName, int elemType, const std::string& linkId,
                                const std::string& ip, int port) {
    BP::CMainCtrl::OnLinkClosed(devName, elemType, linkId, ip, port);
    CVuzConnectionMgr::Instance().OnLinkClosed(devName, elemType, linkId, ip, static_cast<unsigned>(port));
}

void CVuzMainCtrl::OnFluxControlWarn(BP::fluxControlWarnInfo* info) {
    CEmergencyProtection::Instance().OnFluxControlWarn(info);
}

void CVuzMainCtrl::OnFluxControlResume(BP::fluxControlWarnInfo* info) {
    CEmergencyProtection::Instance().OnFluxControlResume(info);
}

void CVuzMainCtrl::OnLogWarn(BP::LogAlarmInfo* info) {
    if (info != nullptr) {
        CEmergencyProtection::Instance().OnLogWarn(info->uiErrorCode, info->szPathname, info->szFilename);
    }
}
