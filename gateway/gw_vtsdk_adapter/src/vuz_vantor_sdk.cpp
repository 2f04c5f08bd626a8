#include "vuz_vantor_sdk.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <ace/Guard_T.h>

#include "BPDirectory.h"
#include "BPKeyConfig.h"
#include "BPMemStat.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "boundsafe.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_listener.h"
#include "vuz_vantor_queue.h"

const char* const strDeviceIPDefault = "127.0.0.1";
const uint16_t usPortDefault = 6060;
const char* const strUsernameDefault = "admin";
const char* const strDeviceIDDefault = "88888888888888888888";

namespace {

const char* const VT_CA_CERT_FILE = "/cert/cacert.pem";
const char* const VT_KEY_FILE = "/cert/key.pem";
const char* const VT_CERT_FILE = "/cert/cert.pem";
const char* const VT_ALARM_INFO_XML_PATH = "/alarm/vantor_sdk_alarm_config.xml";
const int KEY_PWD_SIZE = 68;
const char* const VUZ_LISTEN_IMGU_PORT = "9905";

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> RGuard;

}  // namespace

CVantorSDK* CVantorSDK::m_pSdkInstance = nullptr;
ADAPTER_COMMON_MESSAGE_CALLBACK* CVantorSDK::m_pComMsgCallback = nullptr;
ADAPTER_ALARM_CALLBACK* CVantorSDK::m_pAlarmCallback = nullptr;
CVantorAlarmQueueFlowControl* CVantorSDK::pfcAlarmQ = nullptr;
CVantorRegisterQueueFlowControl* CVantorSDK::pfcRegisterQ = nullptr;
DEVICE_ALARM_INFO_MAP CVantorSDK::m_VantorAlarmInfoMap;

extern "C" __attribute__((visibility("default"))) int CreateSDK(CAdapterSdkBase** pSdkBase) {
    if (pSdkBase == nullptr) return KEP_PARA_INVALID;
    if (CVantorSDK::Instance() != nullptr) {
        *pSdkBase = CVantorSDK::Instance();
        return 0;
    }
    CVantorSDK* p = new (std::nothrow) CVantorSDK();
    *pSdkBase = p;
    if (p == nullptr) {
        errno = ENOMEM;
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk CreateSDK.", "Failed to create sdk, $errno=%d.", errno);
        return KEP_PARA_INVALID;
    }
    CVantorSDK::Instance(p);
    return 0;
}

CVantorSDK::CVantorSDK() : m_bInit(false), m_pDevForDiscover(nullptr), m_UdpSocket(-1) {}

CVantorSDK::~CVantorSDK() {
    if (m_UdpSocket >= 0) CloseHandle();
    if (m_pDevForDiscover != nullptr) {
        delete m_pDevForDiscover;
        BP_MemDec(BP_MEM_ID_MAX);
        m_pDevForDiscover = nullptr;
    }
    try {
        m_VantorAlarmInfoMap.for_each([](const std::string&, VUZ_DEVICE_ALARM_INFO_MAPPINGS*& v) {
            delete v;
            v = nullptr;
        });
        m_VantorAlarmInfoMap.unbind_all();
        KEP_PU_Cleanup();
        {
            RGuard guard(m_AlarmCalNeedDataMapMutex);
            m_AlarmCalNeedDataMap.clear();
        }
        VTListener::GetInstance();
        VTListener::Destory();
    } catch (...) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk Destructor.", "Kep pu clean up error.");
    }
    if (m_pSdkInstance == this) m_pSdkInstance = nullptr;
}

bool CVantorSDK::Init(const char* pchIP) {
    if (m_bInit) return true;
    std::string defaultPwd = VuzConfigMgr()->GetDevPwdByProtocolType(DEV_PROTOCOL_TYPE_VTSDK);
    if (m_pDevForDiscover == nullptr) {
        m_pDevForDiscover = new (std::nothrow) CVantorDev(strDeviceIPDefault, usPortDefault, strUsernameDefault,
                                                          defaultPwd, strDeviceIDDefault, strDeviceIDDefault);
        if (m_pDevForDiscover == nullptr) {
            KEP_LOGLINE_NULLPTR("Point m_pDevForDiscover is null.");
            return false;
        }
        BP_MemInc(BP_MEM_ID_MAX);
    }
    if (!InitQueueFlowCtrl()) {
        KEP_LOGLINE_DEBUG("init Vantor SDK QFC failed.");
        return false;
    }
    std::string configDir;
    if (get_config_directory(configDir) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk Init.", "%s", "");
        return false;
    }
    VuzConfigMgr()->LoadAlarmMappingsConfig((configDir + VT_ALARM_INFO_XML_PATH).c_str(), m_VantorAlarmInfoMap);
    std::string serverIp = (pchIP == nullptr || *pchIP == '\0')
                               ? VuzConfigMgr()->GetConfValue("VUZ_MESSAGE_IP", "127.0.0.1")
                               : std::string(pchIP);
    KEP_LOGLINE_INFO("VTSdk Init:", "server IP[%s].", serverIp.c_str());
    std::string caPath = configDir + VT_CA_CERT_FILE;
    std::string keyPath = configDir + VT_KEY_FILE;
    std::string certPath = configDir + VT_CERT_FILE;
    std::string cipher = VuzConfigMgr()->GetConfValue("VT_INIT_TLS_KEYPWD", "");
    if (cipher.empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_SDK_INIT_ERROR, "VTSdk Init.",
                          "kep pu init failed, get config value VT_INIT_TLS_KEYPWD is null.");
        return false;
    }
    char* cKeyPassWord = new (std::nothrow) char[cipher.size() + 1];
    if (cKeyPassWord == nullptr) {
        KEP_LOGLINE_NULLPTR("Point cKeyPassWord is null.");
        return false;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    memset(cKeyPassWord, 0, cipher.size() + 1);
    char keyPwd[KEY_PWD_SIZE];
    memset(keyPwd, 0, sizeof(keyPwd));
    bool copied = strncpy_s(cKeyPassWord, cipher.size() + 1, cipher.c_str(), cipher.size()) == 0;
    // The key component writes at most its own key length; a longer clear text
    // would not fit the SDK record, which holds 67 characters.
    unsigned char plain[256];
    memset(plain, 0, sizeof(plain));
    bool decrypted = copied && CQELT().DecryptKey(reinterpret_cast<const unsigned char*>(cKeyPassWord),
                                                  static_cast<int>(cipher.size()), plain);
    delete[] cKeyPassWord;
    BP_MemDec(BP_MEM_ID_MAX);
    size_t plainLen = strnlen(reinterpret_cast<char*>(plain), sizeof(plain));
    if (decrypted && plainLen < sizeof(keyPwd)) memcpy(keyPwd, plain, plainLen);
    memset_s(plain, sizeof(plain), 0, sizeof(plain));
    if (!copied) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_SDK_INIT_ERROR, "VTSdk Init.", "strncpy_s cKeyPassWord failed.");
        return false;
    }
    if (!decrypted || plainLen >= sizeof(keyPwd)) {
        memset_s(keyPwd, sizeof(keyPwd), 0, sizeof(keyPwd));
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_SDK_INIT_ERROR, "VTSdk Init.",
                          "kep pu init failed, decrypt config VT_INIT_TLS_KEYPWD failed.");
        return false;
    }
    KEP_LOGLINE_INFO("VTSdk Init:", "DecryptKey success.");

    PU_CERT_FILE_PATH_PARA certPara;
    memset_s(&certPara, sizeof(certPara), 0, sizeof(certPara));
    const char* failed = nullptr;
    if (strncpy_s(certPara.szCACertFilePath, 511, caPath.c_str(), caPath.size()) != 0) {
        failed = "strncpy_s CertPara.szCACertFilePath failed!";
    } else if (strncpy_s(certPara.szKeyFilePath, 511, keyPath.c_str(), keyPath.size()) != 0) {
        failed = "strncpy_s CertPara.szKeyFilePath failed!";
    } else if (strncpy_s(certPara.szCertFilePath, 511, certPath.c_str(), certPath.size()) != 0) {
        failed = "strncpy_s CertPara.szCertFilePath failed!";
    } else if (strncpy_s(certPara.szKeyPasswd, sizeof(certPara.szKeyPasswd), keyPwd, strlen(keyPwd)) != 0) {
        failed = "strncpy_s CertPara.szKeyPasswd failed!";
    }
    if (failed != nullptr) {
        memset_s(keyPwd, sizeof(keyPwd), 0, sizeof(keyPwd));
        memset_s(&certPara, sizeof(certPara), 0, sizeof(certPara));
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk Init.", "%s", failed);
        return false;
    }
    BOOL ok = KEP_PU_InitEx(PU_MANUALLOGIN_MODE, serverIp.c_str(), 0, 0, &certPara);
    memset_s(keyPwd, sizeof(keyPwd), 0, sizeof(keyPwd));
    memset_s(&certPara, sizeof(certPara), 0, sizeof(certPara));
    if (ok == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_SDK_INIT_ERROR, "VTSdk InitEx.",
                          "kep pu init failed, sdk error no[%d], sdk error msg[%s].", static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        return false;
    }
    if (KEP_PU_SetValidLocalIp(serverIp.c_str()) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_SDK_INIT_ERROR, "VTSdk Init.",
                          "kep pu init failed, sdk error no[%d], sdk error msg[%s].", static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        return false;
    }
    std::string imguIp = VuzConfigMgr()->GetConfValue("VUZ_LISTEN_IMGU_IP", "127.0.0.1");
    VTListener* listener = VTListener::GetInstance();
    if (listener != nullptr) listener->StartSocket(imguIp, VUZ_LISTEN_IMGU_PORT);
    std::string logFolder;
    int runMode = VuzConfigMgr()->GetRunMode();
    if (runMode == 1 || runMode == 2) {
        logFolder = VuzConfigMgr()->GetConfValue("VT_SDK_CLOUD_LOG_PATH", "/Log/rdl/kep_vuz/run/");
    } else {
        std::string logDir;
        if (get_log_directory(logDir) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "CVantorSDK get log directory failed", "%s", "");
            return false;
        }
        logFolder = VuzConfigMgr()->GetConfValue("VTSDK_LOG_PATH", logDir + "/run/");
    }
    char folder[100] = {0};
    KEP_SNPRINTF(folder, sizeof(folder), sizeof(folder) - 1, "%s", logFolder.c_str());
    if (KEP_PU_WriteLogToFile(0, folder, 10, 12582912) == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk Init:", "write log to file failed.");
    } else {
        KEP_LOGLINE_INFO("VTSdk Init:", "write log to file success,filename=%s", folder);
    }
    if (KEP_PU_EventStatesCallBack(CVantorSDK::pfGetEventInfoCallBack) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_REGIST_EVENT_CALL_BACK_ERROR, "VTSdk Init.",
                          "Kep pu event states callback failed, sdk error no[%d], sdk error msg[%s]",
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return false;
    }
    ULONG version = 0;
    KEP_PU_GetVersion(&version);
    KEP_LOGLINE_INFO("VTSdk Init:", "VTSDK Version NO. is[V%lu]", static_cast<unsigned long>(version));
    m_bInit = true;
    return true;
}

int CVantorSDK::ModifyListenIp(const std::string& strListenIp) {
    if (strListenIp.empty()) {
        if (KEP_PU_StopAcceptRegister() == 0) {
            ULONG no = KEP_PU_GetLastError();
            KEP_LOGLINE_ERROR(KEP_VUZ_DEV_SDK_INIT_ERROR, "VTSdk Modify listen ip failed,",
                              " sdk error no[%d], sdk error msg[%s].", static_cast<int>(no), KEP_PU_GetErrorMsg(no));
            return 1;
        }
        KEP_LOGLINE_INFO("VTSdk Modify listen ip", "KEP_PU_StopAcceptRegister success.");
    } else {
        unsigned long port =
            static_cast<unsigned long>(atol(VuzConfigMgr()->GetConfValue("VT_INIT_PORT", "5060").c_str()));
        unsigned long tlsPort =
            static_cast<unsigned long>(atol(VuzConfigMgr()->GetConfValue("VT_INIT_TLS_PORT", "5062").c_str()));
        if (KEP_PU_StartAcceptRegister(strListenIp.c_str(), port, tlsPort) == 0) {
            ULONG no = KEP_PU_GetLastError();
            KEP_LOGLINE_ERROR(KEP_VUZ_DEV_SDK_INIT_ERROR, "VTSdk Modify listen ip failed,",
                              " sdk error no[%d], sdk error msg[%s].", static_cast<int>(no), KEP_PU_GetErrorMsg(no));
            return 1;
        }
        KEP_LOGLINE_INFO("VTSdk Modify listen ip",
                         "KEP_PU_StartAcceptRegister strListenIp[%s],vtsdkPort[%lu],vtsdkTlsPort[%lu].",
                         strListenIp.c_str(), port, tlsPort);
    }
    SetPuListenedIp(strListenIp);
    return 0;
}

int CVantorSDK::CreateDevice(const MainDeviceInfo& info, CAdapterDevBase*& pDev) {
    CVantorDev* dev = new (std::nothrow)
        CVantorDev(info.szIP, info.nPort, info.szUserName, info.szPassword, info.szDevID, info.szConnectID);
    pDev = dev;
    if (dev == nullptr) {
        errno = ENOMEM;
        return KEP_PARA_INVALID;
    }
    return 0;
}

void CVantorSDK::SetPuListenedIp(const std::string& ip) {
    ACE_Guard<ACE_Thread_Mutex> guard(m_ListenIpMutex);
    m_strPuListenedIp = ip;
}

std::string CVantorSDK::GetPuListenedIp() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_ListenIpMutex);
    return m_strPuListenedIp;
}
