#include "VuzDeviceMgr.h"

#include <cstring>
#include <vector>

#include <ace/Guard_T.h>

#include "BPMemStat.h"
#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "../reactor/VuzGwLog.h"

namespace BP {

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> RecGuard;

CDeviceInfo::CDeviceInfo() : m_bDeleteFlag(false), m_tDeletedTime(0) {}

CDeviceInfo::CDeviceInfo(const std::string& strDevID, const std::string& strDevIP)
    : m_strDevID(strDevID), m_strDevIP(strDevIP), m_bDeleteFlag(false), m_tDeletedTime(0) {}

CDeviceInfo::~CDeviceInfo() {}

void CDeviceInfo::SetDeleteFlag(bool bDelete) {
    if (bDelete) {
        m_tDeletedTime.store(static_cast<time_t>(OSTime::Time()));
    }
    m_bDeleteFlag.store(bDelete);
}

CMainDevice::CMainDevice() : m_uiExceptionCount(0), m_uiLastExceptionType(0), m_tLastExceptionTime(0) {}

CMainDevice::CMainDevice(const std::string& strDevID, const std::string& strDevIP)
    : CDeviceInfo(strDevID, strDevIP), m_uiExceptionCount(0), m_uiLastExceptionType(0), m_tLastExceptionTime(0) {}

CMainDevice::~CMainDevice() {}

void CMainDevice::SdkException(time_t tExceptionTime, const ADAPTER_COMMON_MESSAGE& stMessage) {
    m_uiLastExceptionType.store(stMessage.ExceptionType);
    m_tLastExceptionTime.store(tExceptionTime);
    m_uiExceptionCount.fetch_add(1);
    VUZ_LOG_INFO("CMainDevice::SdkException", "dev[%s] exception type[%u] time[%ld]", GetDevID().c_str(),
                 static_cast<unsigned int>(stMessage.ExceptionType), static_cast<long>(tExceptionTime));
}

CDeviceMgr::CDeviceMgr() {}

CDeviceMgr::~CDeviceMgr() { Uninit(); }

CDeviceMgr& CDeviceMgr::Instance() { return m_instance; }

int CDeviceMgr::AddMainDevice(CDeviceInfo* pDeviceInfo) {
    if (pDeviceInfo == nullptr) {
        VUZ_LOG_NULL("Point pDeviceInfo is null.");
        return KEP_NULL_POINTER;
    }
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    if (!m_DevMap.insert(std::make_pair(pDeviceInfo->GetDevID(), pDeviceInfo)).second) {
        VUZ_LOG_ERR(1, "Add main device", "dev[%s] is already registered", pDeviceInfo->GetDevID().c_str());
        return 1;
    }
    return 0;
}

CDeviceInfo* CDeviceMgr::FindMainDevice(const std::string& strDevID) {
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return nullptr;
    }
    std::unordered_map<std::string, CDeviceInfo*>::const_iterator it = m_DevMap.find(strDevID);
    if (it == m_DevMap.end() || it->second == nullptr || it->second->GetDeleteFlag()) {
        return nullptr;
    }
    return it->second;
}

CDeviceInfo* CDeviceMgr::FindMainDeviceAndUnbind(const std::string& strDevID) {
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return nullptr;
    }
    std::unordered_map<std::string, CDeviceInfo*>::iterator it = m_DevMap.find(strDevID);
    if (it == m_DevMap.end()) {
        return nullptr;
    }
    CDeviceInfo* device = it->second;
    m_DevMap.erase(it);
    return device;
}

int CDeviceMgr::MarkMainDeviceDeleted(const std::string& strDevID) {
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    std::unordered_map<std::string, CDeviceInfo*>::iterator it = m_DevMap.find(strDevID);
    if (it == m_DevMap.end() || it->second == nullptr) {
        return 1;
    }
    it->second->SetDeleteFlag(true);
    return 0;
}

int CDeviceMgr::GetMainDevNum() {
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return 0;
    }
    return static_cast<int>(m_DevMap.size());
}

void CDeviceMgr::Uninit() {
    std::vector<CDeviceInfo*> devices;
    {
        RecGuard guard(m_DevMapMutex);
        for (std::unordered_map<std::string, CDeviceInfo*>::value_type& entry : m_DevMap) {
            devices.push_back(entry.second);
        }
        m_DevMap.clear();
    }
    for (CDeviceInfo* device : devices) {
        delete device;
    }
    RecGuard respGuard(m_RespDevMapMutex);
    m_RespDevMap.clear();
}

void CDeviceMgr::ProcessSdkException(const ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        VUZ_LOG_ERR(1, "Process Sdk Exception", "%s", "param pMb is NULL");
        return;
    }
    if (pMb->rd_ptr() == nullptr || pMb->length() < sizeof(ADAPTER_COMMON_MESSAGE)) {
        VUZ_LOG_ERR(1, "Process Sdk Exception", "message length[%lu] is shorter than the record[%lu]",
                    static_cast<unsigned long>(pMb->length()),
                    static_cast<unsigned long>(sizeof(ADAPTER_COMMON_MESSAGE)));
        return;
    }
    ADAPTER_COMMON_MESSAGE message;
    std::memcpy(&message, pMb->rd_ptr(), sizeof(message));
    message.chDevId[sizeof(message.chDevId) - 1] = '\0';
    const std::string devId(message.chDevId);

    CMainDevice* device = dynamic_cast<CMainDevice*>(FindMainDevice(devId));
    if (device == nullptr) {
        VUZ_LOG_ERR(1, "ProcessSdkException", "Failed to find the device $DevID=%s", devId.c_str());
        return;
    }
    VUZ_LOG_WARN("ProcessSdkException", "ExceptionType=%d, pDev=%p, chDevId=%s",
                 static_cast<int>(message.ExceptionType), static_cast<void*>(device), devId.c_str());
    device->SdkException(static_cast<time_t>(message.ExceptionTime), message);
}

int CDeviceMgr::BindDevID2RespMap(int iSeqID, const std::string& strDevID) {
    RecGuard guard(m_RespDevMapMutex);
    if (!guard.locked()) {
        VUZ_LOG_ERR(1, "Device manager bind device id to respond map.", "Failed to rebind, SeqID[%d],Entry[%s].",
                    iSeqID, strDevID.c_str());
        return 1;
    }
    std::string& entry = m_RespDevMap[iSeqID];
    VUZ_LOG_INFO("Device manager bind device id to respond map.", "SeqID=%d, OldEntry=%s, NewEntry=%s.", iSeqID,
                 entry.c_str(), strDevID.c_str());
    entry = strDevID;
    return 0;
}

std::string CDeviceMgr::GetReqDevID(int iSeqID) {
    RecGuard guard(m_RespDevMapMutex);
    if (!guard.locked()) {
        return std::string();
    }
    std::map<int, std::string>::const_iterator it = m_RespDevMap.find(iSeqID);
    return it == m_RespDevMap.end() ? std::string() : it->second;
}

int CDeviceMgr::UnbindDevIDFromRespMap(int iSeqID) {
    RecGuard guard(m_RespDevMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    return m_RespDevMap.erase(iSeqID) == 1 ? 0 : 1;
}

}  // namespace BP
