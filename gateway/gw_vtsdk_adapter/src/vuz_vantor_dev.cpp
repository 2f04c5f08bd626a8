#include "vuz_vantor_dev.h"

#include <pthread.h>

#include <cerrno>
#include <new>

#include <cstring>
#include <ctime>

#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzErrorMgr.h"
#include "VuzSecurityMgr.h"
#include "VuzUtility.h"
#include "boundsafe.h"
#include "vtpusdk.h"
#include "vuz_vantor_sdk.h"

namespace {

// Wipes a stack buffer on every path.
class ScopedWipe {
public:
    ScopedWipe(void* p, size_t n) : m_p(p), m_n(n) {}
    ~ScopedWipe() { memset_s(m_p, m_n, 0, m_n); }

private:
    void* m_p;
    size_t m_n;
};

void ReportHst(const std::string& link, const std::string& dev, const char* channel, int code, const char* title,
               const char* detailFmt, int no, const char* msg) {
    VUZErrorMgr* mgr = VUZErrorMgr::getInstance();
    if (mgr != nullptr) mgr->reportHstError(link.c_str(), dev.c_str(), channel, code, title, detailFmt, no, msg);
}

}  // namespace

CVantorDev::CVantorDev(const std::string& strIP, uint16_t nPort, const std::string& strUserName,
                       const std::string& strPasswd, const std::string& strDevID, const std::string& strConnectID)
    : CAdapterDevBase(strIP, nPort, strUserName, strPasswd, strDevID),
      m_bIntiativeReg(false),
      m_Handle(0),
      m_temporaryHandle(0),
      m_sMasterChannelCap(1),
      m_sSlavChannelCap(0),
      m_tDelAssistInfoTime{0, 0},
      m_tAddAssistInfoTime{0, 0},
      m_bRollBackCommunityData(false),
      m_bDeleteOrModifyCommunity(false),
      m_life(std::make_shared<VantorDevLife>()) {
    m_life->dev = this;
    unsigned long regPort = strtoul(VuzConfigMgr()->GetConfValue("VT_INIT_PORT", "5060").c_str(), nullptr, 10);
    unsigned long tlsPort = strtoul(VuzConfigMgr()->GetConfValue("VT_INIT_TLS_PORT", "5062").c_str(), nullptr, 10);
    if (strIP.empty() || nPort == regPort || nPort == tlsPort) {
        m_bIntiativeReg = true;
        if (CVantorSDK::Instance() != nullptr) CVantorSDK::Instance()->BindDevWithID(strConnectID, this);
    }
    m_strConnectID = strConnectID;
}

CVantorDev::~CVantorDev() {
    {
        // Helper threads that still run find no device from here on.
        std::lock_guard<std::mutex> lock(m_life->mutex);
        m_life->dev = nullptr;
    }
    std::string community;
    {
        std::lock_guard<std::mutex> lock(m_MutexmapMutilAssistInfo);
        community = m_strCommunityId;
    }
    // The community goes first, while the entry camera's handle still cancels its subscription.
    if (!community.empty()) RemoveCommunityInfo(community);
    std::map<std::string, _MULTI_MACHINE_ASSIST_INFO> rest;
    {
        std::lock_guard<std::mutex> lock(m_MutexmapMutilAssistInfo);
        rest.swap(m_mapMutilAssistInfo);
    }
    for (auto& kv : rest) LogoutIpcList(kv.second);  // no slave login outlives its entry camera
    if (m_Handle != 0) {
        if (KEP_PU_Logout(m_Handle) == 0)
            KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev destroy", "DevID[%s]: logout failed, SDK_ErrorNo[%d]",
                              m_strMainDevID.c_str(), static_cast<int>(KEP_PU_GetLastError()));
        if (CVantorSDK::Instance() != nullptr) CVantorSDK::Instance()->RemoveDevHandle(m_Handle);
        m_Handle = 0;
    } else {
        KEP_LOGLINE_INFO("VantorDev destroy", "DevID[%s]: IP[%s]: not login!", m_strMainDevID.c_str(), m_strIP.c_str());
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_mapSubDev.clear();
}

bool CVantorDev::DecryptPassword(char* buf, size_t size) {
    memset_s(buf, size, 0, size);
    return CSecurityMgr::Instance().DecryptString(m_strPassword.c_str(), buf, static_cast<int>(size)) == 0;
}

int CVantorDev::MapLoginError(uint64_t sdkError, bool netErrors) const {
    if (sdkError == PU_ERROR_CODE_USER_LOCKED) return KEP_VUZ_DEV_LOGIN_USER_LOCKED;
    if (sdkError == PU_ERROR_CODE_USER_PASSWORD) return KEP_VUZ_DEV_LOGIN_USERNAME_PASSWORD_ERROR;
    if (netErrors && (sdkError == 8 || sdkError == 9)) return KEP_VUZ_DEV_NET_CONNECT_ERROR;
    return KEP_VUZ_DEV_LOGIN_ERROR;
}

int CVantorDev::Init() {
    int rc = Login();
    if (rc != 0) return rc;
    if (StartHelperThread(&CVantorDev::ProcessSetCallbackAndGuard, "VTAlarmGuard") != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev Init", "Device[%s] failed to create thread.", m_strMainDevID.c_str());
        return 1;
    }
    DEV_ALARMCALLBACK_NEED_DATA data;
    data.strMainDevID = m_strMainDevID;
    data.strSCULinkID = m_strSCULinkID;
    data.ePuDevFromType = m_eDevFormType;
    if (CVantorSDK::Instance() == nullptr || CVantorSDK::Instance()->AddDevAlarmCalData(DevKey(), data) != 0)
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev Init", "AddDevAlarmCalData failed.");
    return 0;
}

int CVantorDev::StartHelperThread(void* (*body)(void*), const char* name) {
    std::shared_ptr<VantorDevLife>* share = new (std::nothrow) std::shared_ptr<VantorDevLife>(m_life);
    if (share == nullptr) return ENOMEM;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 131072);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t tid;
    int started = pthread_create(&tid, &attr, body, share);
    pthread_attr_destroy(&attr);
    if (started != 0) {
        delete share;
        return started;
    }
    VuzUtility().pthreadSetThreadname(static_cast<unsigned long>(tid), name);
    return 0;
}

void* CVantorDev::ProcessSetCallbackAndGuard(void* arg) {
    if (arg == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTAlarmGuard", "Arg is null.");
        return reinterpret_cast<void*>(-1);
    }
    std::unique_ptr<std::shared_ptr<VantorDevLife>> share(static_cast<std::shared_ptr<VantorDevLife>*>(arg));
    std::lock_guard<std::mutex> lock((*share)->mutex);
    CVantorDev* dev = (*share)->dev;
    if (dev == nullptr) return nullptr;  // deleted meanwhile
    dev->SetAlarmCallback();
    dev->SetAlarmGuard(true);
    return nullptr;
}

int CVantorDev::SetAlarmCallback() {
    if (m_Handle == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev SetAlarmCallback", "device handle is invalid.");
        return 1;
    }
    if (KEP_PU_AlarmInfoStatesCallBack(m_Handle, CVantorSDK::AlarmMsgCallBack, this) == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_MAIN_DEV_SET_ALARM_CALLBACK_ERROR, "VantorDev SetAlarmCallback",
                          "DevID[%s] SDK_ErrorNo[%d]", m_strMainDevID.c_str(), static_cast<int>(KEP_PU_GetLastError()));
        return KEP_VUZ_MAIN_DEV_SET_ALARM_CALLBACK_ERROR;
    }
    return 0;
}

int CVantorDev::Login() {
    if (GetLoginStatus()) {
        KEP_LOGLINE_INFO("VantorDev Login", "Device[%s] has been inited with ip[%s] and handle[%lu].",
                         m_strMainDevID.c_str(), m_strIP.c_str(), static_cast<unsigned long>(m_Handle));
        return 0;
    }
    char plain[128];
    ScopedWipe wipe(plain, sizeof(plain));
    if (!DecryptPassword(plain, sizeof(plain))) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev Login", "decrypt password fail");
        return 1;
    }
    if (m_bIntiativeReg) {
        if (m_temporaryHandle == 0) {
            KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorDev Login", "Device[%s] with ip[%s]'s handle is invalid.",
                              m_strMainDevID.c_str(), m_strIP.c_str());
            return KEP_PARA_INVALID;
        }
        if (KEP_PU_LoginByID(m_temporaryHandle, m_strUserName.c_str(), plain) == 0) {
            ULONG no = KEP_PU_GetLastError();
            m_temporaryHandle = 0;
            m_Handle = 0;
            int code = MapLoginError(no, true);
            KEP_LOGLINE_ERROR(code, "VTSDK: Login Active Reg", "errorNo[%d], errorMsg[%s].", static_cast<int>(no),
                              KEP_PU_GetErrorMsg(no));
            ReportHst(m_strSCULinkID, m_strMainDevID, "", code, "VTSDK: Login Active Reg", "errorNo[%d], errorMsg[%s].",
                      static_cast<int>(no), KEP_PU_GetErrorMsg(no));
            return code;
        }
        m_Handle = m_temporaryHandle;
        m_strPlatformIp = GetSDKPlatformIPAddress();
    } else {
        if (m_Handle != 0) {
            KEP_LOGLINE_INFO("VantorDev Login", "Device[%s] with ip[%s]'s handle is valid and need to logout",
                             m_strMainDevID.c_str(), m_strIP.c_str());
            if (KEP_PU_Logout(m_Handle) == 0)
                KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev Login", "logout failed, SDK_ErrorNo[%d]",
                                  static_cast<int>(KEP_PU_GetLastError()));
            if (CVantorSDK::Instance() != nullptr) CVantorSDK::Instance()->RemoveDevHandle(m_Handle);
            m_Handle = 0;
        }
        char ip[16] = {0};
        char user[30] = {0};
        KEP_SNPRINTF(ip, sizeof(ip), sizeof(ip) - 1, "%s", m_strIP.c_str());
        KEP_SNPRINTF(user, sizeof(user), sizeof(user) - 1, "%s", m_strUserName.c_str());
        m_Handle = KEP_PU_Login(ip, m_nPort, user, plain);
        if (m_Handle == 0) {
            ULONG no = KEP_PU_GetLastError();
            int code = MapLoginError(no, true);
            KEP_LOGLINE_ERROR(code, "VTSDK: Login Passive Reg", "errorNo[%d], errorMsg[%s].", static_cast<int>(no),
                              KEP_PU_GetErrorMsg(no));
            ReportHst(m_strSCULinkID, m_strMainDevID, "", code, "VTSDK: Login Passive Reg",
                      "errorNo[%d], errorMsg[%s].", static_cast<int>(no), KEP_PU_GetErrorMsg(no));
            return code;
        }
    }
    SetLoginStatus(true);
    if (CVantorSDK::Instance() != nullptr) CVantorSDK::Instance()->AddDevHandle(m_Handle, this);
    KEP_LOGLINE_INFO("VantorDev Login", "Device[%s] with ip[%s] login succeed.", m_strMainDevID.c_str(),
                     m_strIP.c_str());
    return 0;
}

std::string CVantorDev::GetSDKPlatformIPAddress() {
    PU_PLATFORM_SDK_PARA para;
    memset_s(&para, sizeof(para), 0, sizeof(para));
    if (KEP_PU_GetSDKPlatformPara(m_Handle, &para) != 1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev GetSDKPlatformIPAddress", "SDK_ErrorNo[%d]",
                          static_cast<int>(KEP_PU_GetLastError()));
        return std::string();
    }
    CVantorSDK* sdk = CVantorSDK::Instance();
    if (sdk == nullptr) return std::string();
    std::string gateway = sdk->GetPuListenedIp();
    if (gateway.empty()) gateway = sdk->GetServerIP();
    std::string first(para.szPlatformIp, strnlen(para.szPlatformIp, sizeof(para.szPlatformIp)));
    std::string backup(para.szBackupPlatformIp, strnlen(para.szBackupPlatformIp, sizeof(para.szBackupPlatformIp)));
    if (gateway.empty() || first == gateway) return first;
    if (backup == gateway) return backup;
    return std::string();
}

int CVantorDev::SetTemporaryHandle(uint64_t identifyId) {
    if (identifyId == 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorDev SetTemporaryHandle",
                          "Device[%s] with ip[%s] the Temporary Handle is invalid.", m_strMainDevID.c_str(),
                          m_strIP.c_str());
        return KEP_PARA_INVALID;
    }
    if (GetLoginStatus()) {
        KEP_LOGLINE_WARN("VantorDev SetTemporaryHandle", "Device is online with handle[%lu], the new handle[%lu].",
                         static_cast<unsigned long>(m_Handle), static_cast<unsigned long>(identifyId));
        return 1;
    }
    KEP_LOGLINE_INFO("VantorDev SetTemporaryHandle", "Change old handle[%lu] to new handle[%lu].",
                     static_cast<unsigned long>(m_temporaryHandle), static_cast<unsigned long>(identifyId));
    m_temporaryHandle = identifyId;
    return 0;
}

int CVantorDev::SetIdentifyID(uint64_t identifyId) {
    if (identifyId == 0) return KEP_PARA_INVALID;
    if (GetLoginStatus()) return 1;
    m_Handle = identifyId;
    return 0;
}

int CVantorDev::AttemptLogin() {
    if (m_Handle != 0) {
        KEP_LOGLINE_INFO("VantorDev AttemptLogin", " the device is online. DevID[%s] IP[%s], Handle[%lu].",
                         m_strMainDevID.c_str(), m_strIP.c_str(), static_cast<unsigned long>(m_Handle));
        return 0;
    }
    char ip[16] = {0};
    char user[30] = {0};
    KEP_SNPRINTF(ip, sizeof(ip), sizeof(ip) - 1, "%s", m_strIP.c_str());
    KEP_SNPRINTF(user, sizeof(user), sizeof(user) - 1, "%s", m_strUserName.c_str());
    char plain[256];
    ScopedWipe wipe(plain, sizeof(plain));
    if (!DecryptPassword(plain, sizeof(plain))) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev AttemptLogin", "decrypt password fail");
        return 1;
    }
    m_Handle = KEP_PU_Login(ip, m_nPort, user, plain);
    memset_s(plain, sizeof(plain), 0, sizeof(plain));
    if (m_Handle == 0) {
        ULONG no = KEP_PU_GetLastError();
        int code = MapLoginError(no, false);
        ReportHst(m_strSCULinkID, m_strMainDevID, " ", code, "VTSDK Attempt Login", "errorNo[%d], errorMsg[%s]",
                  static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return code;
    }
    return 0;
}

int CVantorDev::AttemptLogout() {
    if (m_Handle != 0) {
        if (KEP_PU_Logout(m_Handle) == 0)
            KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev AttemptLogout", "SDK_ErrorNo[%d]",
                              static_cast<int>(KEP_PU_GetLastError()));
        m_Handle = 0;
    } else {
        KEP_LOGLINE_INFO("VantorDev AttemptLogout", " the device is offline. IP[%s].", m_strIP.c_str());
    }
    return 0;
}

int CVantorDev::ResetLogin() {
    if (m_Handle != 0) {
        KEP_LOGLINE_INFO("VantorDev ResetLogin", "Device[%s] with ip[%s]need to logout.", m_strMainDevID.c_str(),
                         m_strIP.c_str());
        if (KEP_PU_Logout(m_Handle) == 0)
            KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev ResetLogin", "logout failed, SDK_ErrorNo[%d]",
                              static_cast<int>(KEP_PU_GetLastError()));
        if (CVantorSDK::Instance() != nullptr) CVantorSDK::Instance()->RemoveDevHandle(m_Handle);
        m_Handle = 0;
        m_temporaryHandle = 0;
    }
    SetLoginStatus(false);
    KEP_LOGLINE_INFO("VantorDev ResetLogin", "Device[%s] with ip[%s] reset login succeed.", m_strMainDevID.c_str(),
                     m_strIP.c_str());
    return 0;
}

int CVantorDev::ClearAdapterInfo() {
    CVantorSDK* sdk = CVantorSDK::Instance();
    if (sdk == nullptr) return 0;
    if (sdk->UnBindDevWithID(m_strConnectID) != 0)
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev ClearAdapterInfo", "Device[%s] unbind device with id failed.",
                          m_strMainDevID.c_str());
    sdk->DelDevAlarmCalData(DevKey());
    return 0;
}

bool CVantorDev::IsAllowSendAlarm() {
    time_t now = time(nullptr);
    return now > m_uiLastAlarmTime && now - m_uiLastAlarmTime > 1;
}

const std::string CVantorDev::GetLensIDThroughChannoId(unsigned int channel) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_mapSubDev.find(channel);
    return it == m_mapSubDev.end() ? std::string() : it->second;
}

bool CVantorDev::HasLens(const std::string& lensCode) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const auto& kv : m_mapSubDev) {
        if (kv.second == lensCode) return true;
    }
    return false;
}

// Operations of the parts of the adapter that are not built yet: they refuse
// with "unsupported" and touch neither the device nor the record.
int CVantorDev::SetManualTraceParam(PU_NET_IN_CONTROL_INTELLITRACKER&, PU_NET_OUT_CONTROL_INTELLITRACKER&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorDev::SetSubrackLinkageParam(PU_NET_IN_MSGROUP_RECTLOCATE_INFO&, PU_NET_OUT_MSGROUP_RECTLOCATE_INFO&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorDev::SetClickLinkageParam(PU_NET_IN_MSGROUP_LOCATE_INFO&, PU_NET_OUT_MSGROUP_LOCATE_INTO&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorDev::SetAlarmLinkagePara(const char*, const std::list<PU_ALARM_LINKAGE_INFO_STRU>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
