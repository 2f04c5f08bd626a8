#include "VuzPluginInfo.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "AdapterDevBase.h"
#include "BPDirectory.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzDeviceInfo.h"
#include "VuzExtAlarmSys.h"

namespace {

const char* const kTitle = "Plugin info";
const char* const kAdapterFolder = "lib/adapters";
const int kDllNameSize = 256;
// Least share of the system memory that must stay available to load an adapter.
const unsigned long long kMinAvailablePercent = 5;

// Copies text into a fixed field; false when it does not fit with its terminator.
bool CopyField(char* field, size_t size, const std::string& text) {
    if (text.size() >= size) {
        return false;
    }
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

// "MemTotal" and "MemAvailable" of /proc/meminfo in kB; false when not read.
bool ReadMemInfo(unsigned long long& totalKb, unsigned long long& availableKb) {
    std::ifstream in("/proc/meminfo");
    if (!in) {
        return false;
    }
    bool haveTotal = false;
    bool haveAvailable = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        unsigned long long value = 0;
        if (!(fields >> key >> value)) {
            continue;
        }
        if (key == "MemTotal:") {
            totalKb = value;
            haveTotal = true;
        } else if (key == "MemAvailable:") {
            availableKb = value;
            haveAvailable = true;
        }
    }
    return haveTotal && haveAvailable && totalKb > 0;
}

// The real path of a file or folder; empty when it cannot be resolved.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX] = {0};
    if (::realpath(path.c_str(), resolved) == nullptr) {
        return std::string();
    }
    return resolved;
}

}  // namespace

CPluginInfo::CPluginInfo() : m_pAdapterSdk(nullptr), m_SdkDll(nullptr) {}

CPluginInfo::~CPluginInfo() {
    m_pAdapterSdk = nullptr;
    if (m_SdkDll != nullptr) {
        (void)::dlclose(m_SdkDll);
        m_SdkDll = nullptr;
    }
}

int CPluginInfo::GetPluginDirectory(std::string& dir) {
    std::string home;
    if (get_home_directory(home) != 0) {
        return 1;
    }
    dir = home + "/" + kAdapterFolder;
    return 0;
}

bool CPluginInfo::IsPluginNameValid(const char* pchDllName) {
    if (pchDllName == nullptr || pchDllName[0] == '\0') {
        return false;
    }
    const std::string name(pchDllName);
    if (name.find("..") != std::string::npos) {
        return false;
    }
    for (char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-' || c == '.';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

int CPluginInfo::GetDllName(const char* pchDllName, char* pchBuf, int iBufSize) {
    if (pchDllName == nullptr || pchBuf == nullptr || iBufSize <= 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "snprintf_s failed");
        return 1;
    }
    const int written = std::snprintf(pchBuf, static_cast<size_t>(iBufSize), "lib%s.so", pchDllName);
    if (written < 0 || written >= iBufSize) {
        pchBuf[0] = '\0';
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "snprintf_s failed");
        return 1;
    }
    return 0;
}

int CPluginInfo::VerifyMemRatio(const char* pchDllName) {
    std::string dir;
    char fileName[kDllNameSize] = {0};
    if (GetPluginDirectory(dir) != 0 || GetDllName(pchDllName, fileName, sizeof(fileName)) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "Verify mem ratio: no library path for [%s].", pchDllName);
        return 1;
    }
    const std::string path = dir + "/" + fileName;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_DLL_ERROR, kTitle, "Verify mem ratio: library[%s] not found, errno[%d].",
                          path.c_str(), errno);
        return KEP_VUZ_OPEN_DLL_ERROR;
    }
    unsigned long long totalKb = 0;
    unsigned long long availableKb = 0;
    if (!ReadMemInfo(totalKb, availableKb)) {
        KEP_LOGLINE_ERROR(1, kTitle, "Verify mem ratio: memory of the system could not be measured, library[%s].",
                          path.c_str());
        return 1;
    }
    const unsigned long long libraryKb = (static_cast<unsigned long long>(info.st_size) + 1023) / 1024;
    const unsigned long long percent = availableKb * 100 / totalKb;
    KEP_LOGLINE_INFO(kTitle, "Verify mem ratio: available %llu kB of %llu kB (%llu%%), library[%s] %llu kB.",
                     availableKb, totalKb, percent, path.c_str(), libraryKb);
    if (percent < kMinAvailablePercent || libraryKb > availableKb) {
        KEP_LOGLINE_ERROR(1, kTitle,
                          "Verify mem ratio: refused, available %llu%% is below %llu%% or library larger than the "
                          "available memory.",
                          percent, kMinAvailablePercent);
        return 1;
    }
    return 0;
}

int CPluginInfo::LoadLibrary(const char* pchDllName) {
    if (pchDllName == nullptr || pchDllName[0] == '\0') {
        KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_DLL_ERROR, kTitle, "%s", "Failure to open library as lib name is empty.");
        return KEP_VUZ_OPEN_DLL_ERROR;
    }
    if (!IsPluginNameValid(pchDllName)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_DLL_ERROR, kTitle,
                          "Refused to open library[%s]: a plug-in is named without path, only from the adapter folder.",
                          pchDllName);
        return KEP_VUZ_OPEN_DLL_ERROR;
    }
    const int verified = VerifyMemRatio(pchDllName);
    if (verified != 0) {
        KEP_LOGLINE_ERROR(verified, kTitle, "%s", "Verify Mem Ratio Failed.");
        return verified;
    }
    char fileName[kDllNameSize] = {0};
    const int named = GetDllName(pchDllName, fileName, sizeof(fileName));
    if (named != 0) {
        KEP_LOGLINE_ERROR(named, kTitle, "%s", "Get Dll Name Failed.");
        return named;
    }
    std::string dir;
    if (GetPluginDirectory(dir) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_DLL_ERROR, kTitle, "%s", "Failure to open library as the home is unknown.");
        return KEP_VUZ_OPEN_DLL_ERROR;
    }
    const std::string realDir = RealPath(dir);
    const std::string realFile = RealPath(dir + "/" + fileName);
    if (realDir.empty() || realFile.empty() || realFile.compare(0, realDir.size() + 1, realDir + "/") != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_DLL_ERROR, kTitle,
                          "Refused to open library[%s]: it does not resolve inside the adapter folder[%s].", fileName,
                          dir.c_str());
        return KEP_VUZ_OPEN_DLL_ERROR;
    }
    errno = 0;
    // Kept mapped after it is closed: adapter devices and the adapter object
    // made by the library may outlive the unload (the service stop unloads
    // the adapters before the registry deletes the devices).
    m_SdkDll = ::dlopen(realFile.c_str(), RTLD_LAZY | RTLD_GLOBAL | RTLD_NODELETE);
    if (m_SdkDll == nullptr) {
        const char* error = ::dlerror();
        KEP_LOGLINE_ERROR(KEP_VUZ_OPEN_DLL_ERROR, kTitle, "Failure to open library[%s] as err=%s", realFile.c_str(),
                          error != nullptr ? error : "");
        return KEP_VUZ_OPEN_DLL_ERROR;
    }
    (void)::dlerror();
    void* symbol = ::dlsym(m_SdkDll, "CreateSDK");
    if (symbol == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SYMBOL_DLL_ERROR, kTitle,
                          "Failure to find the symbol of 'CreateSDK', library[%s], errno[%d].", fileName, errno);
        (void)::dlclose(m_SdkDll);
        m_SdkDll = nullptr;
        return KEP_VUZ_SYMBOL_DLL_ERROR;
    }
    CreateSDKFunc createSdk = reinterpret_cast<CreateSDKFunc>(symbol);
    CAdapterSdkBase* sdk = nullptr;
    if (createSdk(&sdk) != 0 || sdk == nullptr) {
        const char* error = ::dlerror();
        KEP_LOGLINE_ERROR(KEP_VUZ_CREATE_SDK_DLL_ERROR, kTitle, "Failure to creat sdk, lib name[%s], errno[%s].",
                          fileName, error != nullptr ? error : "");
        (void)::dlclose(m_SdkDll);
        m_SdkDll = nullptr;
        return KEP_VUZ_CREATE_SDK_DLL_ERROR;
    }
    m_pAdapterSdk = sdk;
    if (!m_pAdapterSdk->Init(m_strIP.c_str())) {
        const char* error = ::dlerror();
        KEP_LOGLINE_ERROR(KEP_VUZ_SDK_INIT_ERROR, kTitle, "Failure to init sdk, library[%s], errno[%s].", fileName,
                          error != nullptr ? error : "");
        return KEP_VUZ_SDK_INIT_ERROR;
    }
    const std::string mediaIp = CVuzConfigMgr::Instance()->GetConfValue("VUZ_MEDIA_IP", "127.0.0.1");
    m_pAdapterSdk->SetServerIP(mediaIp);
    KEP_LOGLINE_INFO(kTitle, "Success to load library[%s],ip[%s].", fileName, mediaIp.c_str());
    return 0;
}

int CPluginInfo::SetListenedIP(const std::string& strIP, bool bModifySipStack) {
    KEP_LOGLINE_INFO(kTitle, "ip[%s].", strIP.c_str());
    if (bModifySipStack && m_pAdapterSdk != nullptr) {
        const int result = m_pAdapterSdk->ModifyListenIp(strIP);
        if (result != 0) {
            KEP_LOGLINE_ERROR(result, kTitle, "Adapter refused listen ip[%s].", strIP.c_str());
            return result;
        }
    }
    const std::string messageIp = CVuzConfigMgr::Instance()->GetConfValue("VUZ_MESSAGE_IP", "127.0.0.1");
    m_strIP = strIP == messageIp ? std::string() : strIP;
    return 0;
}

int CPluginInfo::CreateAdapterDev(BP::CDeviceInfo* pDevInfo, CAdapterDevBase*& pAdapterDev) {
    if (pDevInfo == nullptr || m_pAdapterSdk == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kTitle, "%s", "Failure to create dev as param is null.");
        return KEP_NULL_POINTER;
    }
    // External alarm systems carry their own receive port; the gateway's
    // other devices receive on no port of their own.
    uint16_t rcvPort = 0;
    if (pDevInfo->GetDevFormType() == PU_EXT_SYS) {
        BP::CExtAlarmSys* system = dynamic_cast<BP::CExtAlarmSys*>(pDevInfo);
        if (system != nullptr) {
            rcvPort = system->GetRcvPort();
        }
    }
    MainDeviceInfo info;
    std::memset(&info, 0, sizeof(info));
    struct Field {
        char* field;
        size_t size;
        std::string value;
        const char* error;
    };
    const Field fields[] = {
        {info.szIP, sizeof(info.szIP), pDevInfo->GetDevIP(), "strncpy_s DeviceInfo.szIP failed!"},
        {info.szUserName, sizeof(info.szUserName), pDevInfo->GetDevUser(), "strncpy_s DeviceInfo.szUserName failed!"},
        {info.szPassword, sizeof(info.szPassword), pDevInfo->GetDevPasswd(), "strncpy_s DeviceInfo.szPassword failed!"},
        {info.szRegPassword, sizeof(info.szRegPassword), pDevInfo->GetDevRegPasswd(),
         "strncpy_s DeviceInfo.szRegPassword failed!"},
        {info.szExtSysUniqueCode, sizeof(info.szExtSysUniqueCode), pDevInfo->GetExtUniqueCode(),
         "strncpy_s DeviceInfo.szExtSysUniqueCode failed!"},
        {info.szDevID, sizeof(info.szDevID), pDevInfo->GetDevID(), "strncpy_s DeviceInfo.szDevID failed!"},
        {info.szModelType, sizeof(info.szModelType), pDevInfo->GetModelType(),
         "strncpy_s DeviceInfo.szModelType failed!"},
    };
    for (const Field& f : fields) {
        if (!CopyField(f.field, f.size, f.value)) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", f.error);
            std::memset(&info, 0, sizeof(info));
            return 1;
        }
    }
    info.nRcvPort = rcvPort;
    info.nPort = pDevInfo->GetDevPort();
    if (!CopyField(info.szConnectID, sizeof(info.szConnectID), pDevInfo->getConnectID())) {
        KEP_LOGLINE_ERROR(1, kTitle, "strncpy_s to szConnectID failed! return: %d", 1);
        std::memset(&info, 0, sizeof(info));
        return 1;
    }
    const int created = m_pAdapterSdk->CreateDevice(info, pAdapterDev);
    // The record held the stored (encrypted) passwords; it is cleared all the same.
    std::memset(&info, 0, sizeof(info));
    if (created != 0 || pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "Failure to create main device[%s].", pDevInfo->GetDevID().c_str());
        return 1;
    }
    const int formType = pDevInfo->GetDevFormType();
    if (formType < static_cast<int>(PU_DEV_FORM_TYPE_MAX)) {
        pAdapterDev->SetDevFormType(static_cast<enPuDevFormType>(formType));
        pAdapterDev->SetParentCode(pDevInfo->GetParentCode());
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, kTitle, "[%s]Failure to get form type[%u].",
                      pDevInfo->GetDevID().c_str(), static_cast<unsigned>(formType));
    return KEP_VUZ_FIND_MAIN_DEV_ERROR;
}

int CPluginInfo::CheckParam(BP::CDeviceInfo& devInfo) {
    if (m_pAdapterSdk == nullptr) {
        return 1;
    }
    VALIDATE_DEVICE_INFO info;
    std::memset(&info, 0, sizeof(info));
    if (!CopyField(info.DevIp, sizeof(info.DevIp), devInfo.GetDevIP())) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "strncpy_s stValDevInfo.DevIp failed!");
        return 1;
    }
    if (m_pAdapterSdk->ValidateDevice(info) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "Failure to check param with dev id[%s], dev ip[%s].", devInfo.GetDevID().c_str(),
                          devInfo.GetDevIP().c_str());
        return 1;
    }
    return 0;
}

void CPluginInfo::SetCommonMessageCallback(ADAPTER_COMMON_MESSAGE_CALLBACK* func) {
    m_pAdapterSdk->SetCommonMessageCallback(func);
}

void CPluginInfo::SetAlarmMessageCallback(ADAPTER_ALARM_CALLBACK* func) {
    m_pAdapterSdk->SetAlarmMessageCallback(func);
}

void CPluginInfo::SetSipMessageCallback(ADAPTER_SIP_MESSAGE_CALLBACK* func) {
    m_pAdapterSdk->SetSipMessageCallback(func);
}

void CPluginInfo::SetMediaStutusMessageCallback(ADAPTER_MEDISSTATUS_MESSAGE_CALLBACK* func) {
    m_pAdapterSdk->SetMedisStatusMessageCallback(func);
}

void CPluginInfo::SetExtSysMessageCallback(ADAPTER_REGISTER_MESSAGE_CALLBACK* func) {
    m_pAdapterSdk->SetExtSysMessageCallback(func);
}

void CPluginInfo::SetDiscoveryDeviceCallback(ADAPTER_DISCOVERY_DEVICE_CALLBACK* func) {
    m_pAdapterSdk->SetDiscoveryDeviceCallback(func);
}

int CPluginInfo::EnableSDKSecurityCfg(bool bEnable) { return m_pAdapterSdk->EnableSDKSecurityCfg(bEnable); }

void CPluginInfo::LoadSDKIPWhitelist(std::list<std::pair<uint32_t, uint32_t>>& ranges) {
    m_pAdapterSdk->LoadIpWhitelist(ranges);
}

int CPluginInfo::setSipStackLogSwitch(uint32_t uiSwitch) { return m_pAdapterSdk->setSipStackLogSwitch(uiSwitch); }

int CPluginInfo::SetSDKLogSwitch(uint32_t uiSwitch) { return m_pAdapterSdk->SetSDKLogSwitch(uiSwitch); }
