// The registries of CVantorSDK and the operations that act through them.
#include <cerrno>
#include <cstring>

#include <ace/Guard_T.h>

#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "boundsafe.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_sdk.h"

namespace {

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> RGuard;

// Adds a pair unless the key is present: 0 added, 1 present.
template <class MAP, class K, class V>
int AddOnce(MAP& map, const K& key, const V& value, const char* what) {
    int rc = map.emplace(key, value).second ? 0 : 1;
    if (rc != 0) KEP_LOGLINE_ERROR(KEP_FAIL, what, "Bind result [%d].", rc);
    return rc;
}

template <class MAP, class K>
int RemoveKey(MAP& map, const K& key, const char* what) {
    if (map.erase(key) == 1) return 0;
    KEP_LOGLINE_ERROR(KEP_FAIL, what, "Unbind result [%d].", -1);
    return 1;
}

}  // namespace

#define VT_REGISTRY_LOCK(mutex)                                                          \
    RGuard guard(mutex);                                                                 \
    if (!guard.locked()) {                                                               \
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk registry", "lock failed, errno[%d].", errno); \
        return 1;                                                                        \
    }

int CVantorSDK::BindDevWithID(const std::string& connectId, CVantorDev* dev) {
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VTSdk BindDevWithID", "Device point is null.");
        return KEP_PARA_INVALID;
    }
    if (connectId.empty()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VTSdk BindDevWithID", "Device connect id is null.");
        return KEP_PARA_INVALID;
    }
    VT_REGISTRY_LOCK(m_Mutex);
    return AddOnce(m_DevIDMap, connectId, dev, "VTSdk BindDevWithID");
}

int CVantorSDK::UnBindDevWithID(const std::string& connectId) {
    VT_REGISTRY_LOCK(m_Mutex);
    if (m_DevIDMap.erase(connectId) == 1) return 0;
    KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk UnBindDevWithID", "Unbind result [%d] ID[%s]", -1, connectId.c_str());
    return 1;
}

int CVantorSDK::GetDevByID(const std::string& connectId, CVantorDev*& dev) {
    VT_REGISTRY_LOCK(m_Mutex);
    auto it = m_DevIDMap.find(connectId);
    if (it == m_DevIDMap.end()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk GetDevByID", "Find result [%d] ID[%s]", -1, connectId.c_str());
        return 1;
    }
    dev = it->second;
    return 0;
}

int CVantorSDK::AddDevHandle(uint64_t handle, CVantorDev* dev) {
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VTSdk AddDevHandle", "Device point is null.");
        return KEP_PARA_INVALID;
    }
    VT_REGISTRY_LOCK(m_Mutex);
    return AddOnce(m_DevMap, handle, dev, "VTSdk AddDevHandle");
}

int CVantorSDK::RemoveDevHandle(uint64_t handle) {
    VT_REGISTRY_LOCK(m_Mutex);
    return RemoveKey(m_DevMap, handle, "VTSdk RemoveDevHandle");
}

int CVantorSDK::GetDevInfo(uint64_t handle, CVantorDev*& dev) {
    VT_REGISTRY_LOCK(m_Mutex);
    auto it = m_DevMap.find(handle);
    if (it == m_DevMap.end()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk GetDevInfo", "Find result [%d].", -1);
        return 1;
    }
    dev = it->second;
    return 0;
}

int CVantorSDK::GetDevInfo(uint64_t handle, char* devId, char* ip, uint16_t& port) {
    CVantorDev* dev = nullptr;
    if (devId == nullptr || ip == nullptr || GetDevInfo(handle, dev) != 0) return 1;
    KEP_SNPRINTF(ip, 17, 16, "%s", dev->GetIP().c_str());
    KEP_SNPRINTF(devId, 33, 32, "%s", dev->GetMainDevID().c_str());
    port = dev->GetPort();
    return 0;
}

int CVantorSDK::GetLensInfo(uint64_t handle, char* devId, size_t devIdSize, unsigned long channel, char* lensId,
                            size_t lensIdSize) {
    if (devId == nullptr || lensId == nullptr || devIdSize == 0 || lensIdSize == 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VTSdk GetLensInfo", "Input param is error. ChannelNo[%d].",
                          static_cast<int>(channel));
        return KEP_PARA_INVALID;
    }
    CVantorDev* dev = nullptr;
    if (GetDevInfo(handle, dev) != 0) return 1;
    std::string lens = dev->GetLensIDThroughChannoId(static_cast<unsigned int>(channel));
    KEP_SNPRINTF(devId, devIdSize, devIdSize - 1, "%s", dev->GetMainDevID().c_str());
    KEP_SNPRINTF(lensId, lensIdSize, lensIdSize - 1, "%s", lens.c_str());
    KEP_LOGLINE_DEBUG("Vantor sdk get lens info ChannelID[%lu],strSubId[%s], DevId[%s]", channel, lensId, devId);
    return 0;
}

int CVantorSDK::AddRealHandle(uint64_t handle, const CVantorLens* lens) {
    VT_REGISTRY_LOCK(m_Mutex);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VTSdk AddRealHandle", "Device point is null.");
        return KEP_PARA_INVALID;
    }
    return AddOnce(m_LensMap, handle, lens, "VTSdk AddRealHandle");
}

int CVantorSDK::RemoveRealHandle(uint64_t handle) {
    VT_REGISTRY_LOCK(m_Mutex);
    return RemoveKey(m_LensMap, handle, "VTSdk RemoveRealHandle");
}

int CVantorSDK::AddIpcDevHandle(uint64_t handle, const std::string& codes) {
    VT_REGISTRY_LOCK(m_IpcMutex);
    return AddOnce(m_IpcDevMap, handle, codes, "VTSdk AddIpcDevHandle");
}

int CVantorSDK::RemoveIpcDevHandle(uint64_t handle) {
    VT_REGISTRY_LOCK(m_IpcMutex);
    return RemoveKey(m_IpcDevMap, handle, "VTSdk RemoveIpcDevHandle");
}

int CVantorSDK::GetIpcDevInfo(uint64_t handle, std::string& entryCode, std::string& cameraCode) {
    VT_REGISTRY_LOCK(m_IpcMutex);
    auto it = m_IpcDevMap.find(handle);
    if (it == m_IpcDevMap.end()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk GetIpcDevInfo", "Find result [%d].", -1);
        return 1;
    }
    size_t hash = it->second.find('#');
    if (hash == std::string::npos) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VTSdk GetIpcDevInfo", "Find # failed.");
        return 1;
    }
    cameraCode = it->second.substr(0, hash);
    entryCode = it->second.substr(hash + 1);
    return 0;
}

int CVantorSDK::BindContentIDToSessionID(const char* contentId, const char* sessionId) {
    if (contentId == nullptr || sessionId == nullptr) return KEP_PARA_INVALID;
    VT_REGISTRY_LOCK(m_ImageSessionMapMutex);
    if (m_ImageSessionMap.emplace(contentId, sessionId).second) return 0;
    KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk BindContentIDToSessionID", "Map bind result error");
    return 1;
}

int CVantorSDK::BindSDKSessionIDToContentID(const char* contentId, uint64_t sdkSessionId) {
    if (contentId == nullptr) return KEP_PARA_INVALID;
    VT_REGISTRY_LOCK(m_SdkSessionMapMutex);
    if (m_SdkSessionMap.emplace(contentId, sdkSessionId).second) return 0;
    KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk BindSDKSessionIDToContentID", "Map bind result error.");
    return 1;
}

int CVantorSDK::SearchSessionIDFromContentID(const char* contentId, std::string& sessionId) {
    if (contentId == nullptr) return 1;
    VT_REGISTRY_LOCK(m_ImageSessionMapMutex);
    auto it = m_ImageSessionMap.find(contentId);
    if (it == m_ImageSessionMap.end()) {
        KEP_LOGLINE_INFO("VTSdk SearchSessionIDFromContentID", "Failure to find session id by content id[%s].",
                         contentId);
        return 1;
    }
    sessionId = it->second;
    m_ImageSessionMap.erase(it);
    return 0;
}

int CVantorSDK::SearchSdkSessionIDFromContentID(const char* contentId, uint64_t& sdkSessionId) {
    if (contentId == nullptr) return 1;
    VT_REGISTRY_LOCK(m_SdkSessionMapMutex);
    auto it = m_SdkSessionMap.find(contentId);
    if (it == m_SdkSessionMap.end()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk SearchSdkSessionIDFromContentID",
                          "Failure to find session id by content id[%s].", contentId);
        return 1;
    }
    sdkSessionId = it->second;
    m_SdkSessionMap.erase(it);
    return 0;
}

int CVantorSDK::AddDevAlarmCalData(uint64_t devKey, const DEV_ALARMCALLBACK_NEED_DATA& data) {
    VT_REGISTRY_LOCK(m_AlarmCalNeedDataMapMutex);
    bool isNew = m_AlarmCalNeedDataMap.find(devKey) == m_AlarmCalNeedDataMap.end();
    m_AlarmCalNeedDataMap[devKey] = data;
    if (isNew) {
        KEP_LOGLINE_INFO("VTSdk AddDevAlarmCalData", "Success to bind DevID[%s], DevAddr[%llu].",
                         data.strMainDevID.c_str(), static_cast<unsigned long long>(devKey));
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk AddDevAlarmCalData", "Failure to bind DevID[%s], errno: %d, desc: %s.",
                      data.strMainDevID.c_str(), EEXIST, strerror(EEXIST));
    return 1;
}

int CVantorSDK::DelDevAlarmCalData(uint64_t devKey) {
    VT_REGISTRY_LOCK(m_AlarmCalNeedDataMapMutex);
    if (m_AlarmCalNeedDataMap.erase(devKey) == 1) {
        KEP_LOGLINE_INFO("VTSdk DelDevAlarmCalData", "UnBind DevAddr[%llu].", static_cast<unsigned long long>(devKey));
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk DelDevAlarmCalData", "Failure to unbind DevAddr[%llu].",
                      static_cast<unsigned long long>(devKey));
    return 1;
}

int CVantorSDK::GetDevAlarmCalData(uint64_t devKey, DEV_ALARMCALLBACK_NEED_DATA& data) {
    VT_REGISTRY_LOCK(m_AlarmCalNeedDataMapMutex);
    auto it = m_AlarmCalNeedDataMap.find(devKey);
    if (it == m_AlarmCalNeedDataMap.end()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTSdk GetDevAlarmCalData", "Failure to find DevAddr[%llu], errno: %d, desc: %s.",
                          static_cast<unsigned long long>(devKey), ENOENT, strerror(ENOENT));
        return 1;
    }
    data = it->second;
    return 0;
}

int CVantorSDK::NotifyDevBatch(const char* pStrIp, unsigned long nHandle) {
    if (pStrIp == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_LOGIN_ERROR, "VT Sdk: do batch notify fail:", "DevID Handle[%d]: IP is empty",
                          static_cast<int>(nHandle));
        return 1;
    }
    PU_DEVICE_REGISTER_RSP rsp;
    memset_s(&rsp, sizeof(rsp), 0, sizeof(rsp));
    rsp.enErrorCode = PU_ERROR_CODE_REGISTER_REDIRECT;
    KEP_SNPRINTF(rsp.szRedirectIp, sizeof(rsp.szRedirectIp), sizeof(rsp.szRedirectIp) - 1, "%s", pStrIp);
    rsp.ulRedirectPort = 5060;
    if (KEP_PU_ResponseDeviceRegister(nHandle, &rsp) != 0) {
        KEP_LOGLINE_INFO("VT Sdk do batch notify", "VT Sdk do batch notify success");
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_VUZ_DEV_LOGIN_ERROR, "VT Sdk: do batch notify fail:",
                      "DevID Handle[%d]: IP[%s]: KEP_PU_ResponseDeviceRegister failed! SDK_ErrorNo[%d]",
                      static_cast<int>(nHandle), pStrIp, static_cast<int>(KEP_PU_GetLastError()));
    return 1;
}

void CVantorSDK::NotifyDeviceOffline(uint64_t ulHandle) {
    std::string entryCode;
    std::string cameraCode;
    if (GetIpcDevInfo(ulHandle, entryCode, cameraCode) != 0) return;
    CVantorDev* entry = FindLocalDev(entryCode);
    if (entry == nullptr) return;
    entry->DelOfflineDevHandle(cameraCode, entryCode);
}

int CVantorSDK::FindMainDevIdOfLens(const std::string& lensCode, std::string& mainDevId) {
    VT_REGISTRY_LOCK(m_Mutex);
    for (auto& kv : m_DevMap) {
        if (kv.second->HasLens(lensCode)) {
            mainDevId = kv.second->GetMainDevID();
            return 0;
        }
    }
    return 1;
}

CVantorDev* CVantorSDK::FindLocalDev(const std::string& mainDevId) {
    RGuard guard(m_Mutex);
    if (!guard.locked()) return nullptr;
    for (auto& kv : m_DevMap) {
        if (kv.second->GetMainDevID() == mainDevId) return kv.second;
    }
    return nullptr;
}
