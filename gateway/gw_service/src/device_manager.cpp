#include "VuzDeviceMgr.h"

#include <ace/Guard_T.h>

#include <cstring>
#include <vector>

#include "BPMemStat.h"
#include "BPOSTime.h"
#include "Cmd.h"
#include "FunctionLogBeginEnd.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzMainDevice.h"
#include "VuzUtility.h"
#include "ZorvMsgType.h"

PRODUCT_TYPE g_enProductType = MPU;

namespace BP {

namespace {

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> RecGuard;

const size_t kMainDevLimitForMpu = 256;
const size_t kLensCodeLength = 20;
const size_t kMainCodePrefix = 16;
const size_t kQueueMark = 1048576;
const time_t kDeletedTimeout = 60;

}  // namespace

bool CDeviceMgr::m_bCloseQueryGB35114SerThread = false;

CDeviceMgr CDeviceMgr::m_instance;

CDeviceMgr::CDeviceMgr() : m_bMediatorInitStatus(false), m_bGB35114ServQueryFlag(false), m_iGB35114CheckInterval(60) {
    m_unGB35114AlarmReportNumMap["ca"] = 0;
    m_unGB35114AlarmReportNumMap["kms"] = 0;
    m_unGB35114AlarmReportNumMap["svs"] = 0;
    VuzSetDeviceRegistry(this);
}

CDeviceMgr::~CDeviceMgr() {
    StopGB35114CheckThread();
    if (VuzGetDeviceRegistry() == this) {
        VuzSetDeviceRegistry(nullptr);
    }
}

CDeviceMgr& CDeviceMgr::Instance() { return m_instance; }

int CDeviceMgr::Init() {
    if (msg_queue() == nullptr) {
        return 0;
    }
    if (msg_queue()->open(kQueueMark, kQueueMark) != 0) {
        KEP_LOGLINE_ERROR(1, "Device mgr init.", "%s", "open message queue failed");
        return 1;
    }
    return 0;
}

void CDeviceMgr::Uninit() {
    try {
        CFunction_Log_Begin_End log("guard dev map mutex when destroying", "");
        wait();
        std::vector<std::string> codes;
        {
            RecGuard guard(m_DevMapMutex);
            for (const DEV_ID_MAP::value_type& entry : m_DevMap) {
                codes.push_back(entry.first);
            }
        }
        for (const std::string& code : codes) {
            DelMainDevice(code);
        }
        DestroyReleased();
        RecGuard respGuard(m_RespDevMapMutex);
        m_RespDevMap.clear();
    } catch (...) {
    }
}

void CDeviceMgr::DestroyReleased() {
    std::list<CDeviceInfo*> released;
    {
        RecGuard guard(m_ReleasedDevsMutex);
        released.swap(m_ReleasedDevs);
    }
    for (CDeviceInfo* device : released) {
        device->StopLoginTimer();
        delete device;
        BP_MemDec(BP_MEM_ID_MAX);
    }
}

int CDeviceMgr::AddMainDevice(CDeviceInfo* pDeviceInfo) {
    if (pDeviceInfo == nullptr) {
        return KEP_NULL_POINTER;
    }
    CFunction_Log_Begin_End log("guard dev map mutex when add main dev", pDeviceInfo->GetDevID().c_str());
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    if (!m_DevMap.insert(std::make_pair(pDeviceInfo->GetDevID(), pDeviceInfo)).second) {
        KEP_LOGLINE_ERROR(1, "Device mgr add main device.", "Failed to bind device[%s] with errno[%d].",
                          pDeviceInfo->GetDevID().c_str(), 0);
        return 1;
    }
    if (m_DevMap.size() > kMainDevLimitForMpu) {
        // Kept for the rest of the process: the adapters read it.
        g_enProductType = MDU;
    }
    KEP_LOGLINE_INFO("Device mgr add main device.", "Success to bind device[%s].", pDeviceInfo->GetDevID().c_str());
    return 0;
}

int CDeviceMgr::DelMainDevice(const std::string& strDevID) {
    CDeviceInfo* device = nullptr;
    {
        CFunction_Log_Begin_End log("guard dev map mutex when delete main dev", strDevID.c_str());
        RecGuard guard(m_DevMapMutex);
        if (!guard.locked()) {
            return 1;
        }
        DEV_ID_MAP::iterator it = m_DevMap.find(strDevID);
        if (it == m_DevMap.end() || it->second == nullptr) {
            KEP_LOGLINE_ERROR(1, "Device mgr del main device.", "Failed to unbind device[%s] with errno[%d].",
                              strDevID.c_str(), 0);
            return 1;
        }
        device = it->second;
        m_DevMap.erase(it);
    }
    DelSubDeviceByMainDevID(strDevID);
    if (device->GetDevReactor() != nullptr) {
        CCmd* cmd = new (std::nothrow) CCmd();
        if (cmd != nullptr) {
            cmd->SetReqID(ZORV_DEL_MAIN_DEV_REQ);
            CVuzZorvCmd_ item;
            item.m_pCmd = cmd;
            item.m_tRecvTime = static_cast<time_t>(OSTime::Instance().Time());
            item.m_devID = strDevID;
            device->PushMessage(item);
            delete cmd;
        }
    }
    // The record leaves the table here; the registry keeps it until its
    // reactor work is over (service stop), so that it is not lost.
    {
        RecGuard guard(m_ReleasedDevsMutex);
        m_ReleasedDevs.push_back(device);
    }
    KEP_LOGLINE_INFO("Device mgr del main device.", "Success to unbind device[%s].", strDevID.c_str());
    return 0;
}

int CDeviceMgr::DelDevice(const std::string& strDevCode) {
    std::list<CDeviceInfo*> devices;
    {
        RecGuard guard(m_DevMapMutex);
        CDeviceInfo* device = FindMainDevice(strDevCode);
        if (device == nullptr) {
            KEP_LOGLINE_WARN("CDeviceManageSession::HandleDelMainDevResp:", "DevID[%s]: is not exist!",
                             strDevCode.c_str());
            return 0;
        }
        CMainDevice* mainDevice = dynamic_cast<CMainDevice*>(device);
        if (device->GetDevProtocolType() == DEV_PROTOCOL_TYPE_T28181 && !device->NeedUnbindSubDevIdAndReactor() &&
            mainDevice != nullptr && mainDevice->GetVideoInputChannelNum() > 1) {
            device->SetUnbindSubDevIdAndReactorFlag(true);
            mainDevice->UnbindSubDevIdAndReactor();
            return 0;
        }
        device->SetDeleteFlag(true);
        device->SetDevDeletedTime();
        devices.push_back(device);
    }
    if (devices.front()->GetDevFormType() == PU_eNVR) {
        GetIPCDevInfoByeNvrCode(strDevCode, devices);
    }
    DelDeviceByList(devices);
    return 0;
}

int CDeviceMgr::DelDeviceByList(std::list<CDeviceInfo*>& listDev) {
    if (listDev.empty()) {
        return 0;
    }
    std::vector<std::string> codes;
    for (CDeviceInfo* device : listDev) {
        if (device != nullptr) {
            codes.push_back(device->GetDevID());
        }
    }
    unsigned deleted = 0;
    for (const std::string& code : codes) {
        CDeviceInfo* device = FindMainDeviceAndUnbind(code);
        if (device == nullptr) {
            KEP_LOGLINE_WARN("Device Mgr Del Device By List:", "%s", "can not find the device.");
            continue;
        }
        device->HandleDeleteDevice();
        delete device;
        BP_MemDec(BP_MEM_ID_MAX);
        ++deleted;
    }
    KEP_LOGLINE_INFO("Device Mgr Del Device By List,", " [%u] devices deleted successfully", deleted);
    return 0;
}

void CDeviceMgr::GetExtDevCount(int& iExtDevCount) {
    CFunction_Log_Begin_End log("guard dev map mutex when find get main device count", "");
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return;
    }
    int count = 0;
    for (const DEV_ID_MAP::value_type& entry : m_DevMap) {
        if (entry.second != nullptr && entry.second->GetDevFormType() == PU_EXT_SYS) {
            count += entry.second->GetExtSysDevCount();
        }
    }
    iExtDevCount = count;
    KEP_LOGLINE_DEBUG("DevCount ExtDevCount[%d]", iExtDevCount);
}

int CDeviceMgr::GetMainDevNum() {
    CFunction_Log_Begin_End log("guard dev map mutex when get main dev num", "");
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return 0;
    }
    return static_cast<int>(m_DevMap.size());
}

CDeviceInfo* CDeviceMgr::FindMainDevice(const std::string& strDevID) {
    CFunction_Log_Begin_End log("guard dev map mutex when find main dev", strDevID.c_str());
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return nullptr;
    }
    DEV_ID_MAP::const_iterator it = m_DevMap.find(strDevID);
    if (it == m_DevMap.end() || it->second == nullptr || it->second->GetDeleteFlag()) {
        return nullptr;
    }
    return it->second;
}

CDeviceInfo* CDeviceMgr::FindMainDeviceByIP(const std::string& strDevIP) {
    CFunction_Log_Begin_End log("guard dev map mutex when find main dev by ip", strDevIP.c_str());
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return nullptr;
    }
    for (const DEV_ID_MAP::value_type& entry : m_DevMap) {
        if (entry.second != nullptr && !entry.second->GetDeleteFlag() && entry.second->GetDevIP() == strDevIP) {
            return entry.second;
        }
    }
    return nullptr;
}

CDeviceInfo* CDeviceMgr::FindMainDeviceAndUnbind(const std::string& strDevID) {
    CFunction_Log_Begin_End log("guard dev map mutex when find main dev and unbind", strDevID.c_str());
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return nullptr;
    }
    DEV_ID_MAP::iterator it = m_DevMap.find(strDevID);
    if (it == m_DevMap.end()) {
        KEP_LOGLINE_ERROR(1, "Find main device and unbind.", "Failure to unbind device[%s], errno: %d.",
                          strDevID.c_str(), 0);
        return nullptr;
    }
    CDeviceInfo* device = it->second;
    m_DevMap.erase(it);
    return device;
}

CDeviceInfo* CDeviceMgr::FindMainDeviceAndMod(CDeviceInfo* pNewDevInfo) {
    if (pNewDevInfo == nullptr) {
        return nullptr;
    }
    CFunction_Log_Begin_End log("guard dev map mutex when find main device and mode", pNewDevInfo->GetDevID().c_str());
    return FindMainDeviceAndUnbind(pNewDevInfo->GetDevID());
}

std::list<CDeviceInfo*> CDeviceMgr::GetIPCDevInfoByeNvrCode(const std::string& strNvrCode,
                                                            std::list<CDeviceInfo*>& listDevInfo) {
    KEP_LOGLINE_INFO("Get ipc device by eNVR code.", "eNVR code is %s.", strNvrCode.c_str());
    RecGuard guard(m_DevMapMutex);
    if (guard.locked()) {
        for (const DEV_ID_MAP::value_type& entry : m_DevMap) {
            if (entry.second != nullptr &&
                entry.second->GetParentCode().compare(0, strNvrCode.size(), strNvrCode) == 0 &&
                !entry.second->GetParentCode().empty()) {
                listDevInfo.push_back(entry.second);
            }
        }
    }
    return listDevInfo;
}

std::list<std::string> CDeviceMgr::GetDevListByNVRCode(const std::string& strNvrCode,
                                                       std::list<std::string>& listDevCode) {
    if (strNvrCode.empty()) {
        KEP_LOGLINE_ERROR(1, "Get dev list by NVR code.", "%s", "Parameter is invaild. strNvrCode len is 0");
        return listDevCode;
    }
    CFunction_Log_Begin_End log("guard dev map mutex when find main device list by nvr code", strNvrCode.c_str());
    RecGuard guard(m_DevMapMutex);
    if (guard.locked()) {
        for (const DEV_ID_MAP::value_type& entry : m_DevMap) {
            if (entry.second != nullptr && entry.second->GetDevNVRID() == strNvrCode &&
                entry.second->GetDevFormType() != PU_EXT_SYS) {
                listDevCode.push_back(entry.first);
            }
        }
    }
    return listDevCode;
}

void CDeviceMgr::GetMainDevIPList(std::list<std::string>& listDevIP) {
    CFunction_Log_Begin_End log("guard dev map mutex when find main device ip list", "");
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return;
    }
    for (const DEV_ID_MAP::value_type& entry : m_DevMap) {
        if (entry.second != nullptr) {
            listDevIP.push_back(entry.second->GetDevIP());
        }
    }
}

bool CDeviceMgr::IsExistDevice(const std::string& strDevIp) {
    CFunction_Log_Begin_End log("guard dev map mutex when find main dev by device ip", strDevIp.c_str());
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return false;
    }
    for (const DEV_ID_MAP::value_type& entry : m_DevMap) {
        if (entry.second != nullptr && entry.second->GetDevIP() == strDevIp) {
            return true;
        }
    }
    return false;
}

bool CDeviceMgr::IsMainDevTimeOut(CDeviceInfo* pDeviceInfo) {
    if (pDeviceInfo == nullptr) {
        return false;
    }
    const time_t deleted = pDeviceInfo->GetMainDevDeletedTime();
    return CVuzUtility::Instance().GetCurTimeNoFormat() - deleted >= kDeletedTimeout;
}

int CDeviceMgr::IsExistMainDevThreadBlock() {
    RecGuard guard(m_DevMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    for (const DEV_ID_MAP::value_type& entry : m_DevMap) {
        CMainDevice* device = dynamic_cast<CMainDevice*>(entry.second);
        if (device != nullptr && device->IsMainDeviceThreadTimeout()) {
            return 1;
        }
    }
    return 0;
}

int CDeviceMgr::transSubIdToMainId(const std::string& strSubID, std::string& strMainDevID) {
    if (strSubID.empty()) {
        KEP_LOGLINE_ERROR(1, "Trans Sub Device Id To Main Device Id Failed.", "strSubID: %s.", strSubID.c_str());
        return 1;
    }
    CLensDevice* lens = FindSubDevice(strSubID);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, "Handle ptz control req: ", "Lens[%s]: Find sub device failed!",
                          strSubID.c_str());
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    strMainDevID = lens->GetMainDevID();
    return 0;
}

int CDeviceMgr::AddSubDevice(CLensDevice* pLens) {
    if (pLens == nullptr) {
        KEP_LOGLINE_ERROR(1, "Add sub eevice failed.", "%s", "pLens is NULL.");
        return 1;
    }
    CFunction_Log_Begin_End log("guard sub dev map mutex when add sub device", pLens->GetLensID().c_str());
    RecGuard guard(m_SubDevMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    if (!m_SubDevMap.insert(std::make_pair(pLens->GetLensID(), pLens)).second) {
        KEP_LOGLINE_ERROR(1, "Add device failed.", "Failure to bind device[%s], errno: %d.", pLens->GetLensID().c_str(),
                          0);
        return 1;
    }
    KEP_LOGLINE_INFO("Add device success.", "Success to bind device[%s].", pLens->GetLensID().c_str());
    return 0;
}

int CDeviceMgr::DelSubDevice(const std::string& strDevID) {
    CFunction_Log_Begin_End log("guard sub dev map mutex when delete sub device", strDevID.c_str());
    RecGuard guard(m_SubDevMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    SUB_DEV_ID_MAP::iterator it = m_SubDevMap.find(strDevID);
    if (it == m_SubDevMap.end()) {
        KEP_LOGLINE_ERROR(1, "Del device failed.", "Failure to unbind device[%s], errno: %d.", strDevID.c_str(), 0);
        return 1;
    }
    CLensDevice* lens = it->second;
    m_SubDevMap.erase(it);
    delete lens;
    BP_MemDec(BP_MEM_ID_MAX);
    KEP_LOGLINE_INFO("Del device success.", "Success to unbind device[%s].", strDevID.c_str());
    return 0;
}

int CDeviceMgr::DelSubDeviceByMainDevID(const std::string& strMainDevID) {
    CFunction_Log_Begin_End log("guard sub dev map mutex when delete sub device by main deviceId",
                                strMainDevID.c_str());
    RecGuard guard(m_SubDevMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    SUB_DEV_ID_MAP::iterator it = m_SubDevMap.begin();
    while (it != m_SubDevMap.end()) {
        SUB_DEV_ID_MAP::iterator current = it++;
        if (current->second == nullptr || current->second->GetMainDevID() != strMainDevID) {
            continue;
        }
        const std::string code = current->first;
        if (DelSubDevice(code) != 0) {
            KEP_LOGLINE_ERROR(1, "Del sub device by main DevID failed!", "SubDevID[%s]", code.c_str());
            return 1;
        }
    }
    return 0;
}

int CDeviceMgr::GetSubDeviceListByMainDevID(const std::string& strMainDevID, std::list<CLensDevice*>& listLensDev) {
    CFunction_Log_Begin_End log("guard sub dev map mutex when get sub device list by main deviceId",
                                strMainDevID.c_str());
    RecGuard guard(m_SubDevMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    for (const SUB_DEV_ID_MAP::value_type& entry : m_SubDevMap) {
        if (entry.second != nullptr && entry.second->GetMainDevID() == strMainDevID) {
            listLensDev.push_back(entry.second);
        }
    }
    return 0;
}

int CDeviceMgr::StopHomePositionGuardTimer(const std::string& strMainDevID) {
    CFunction_Log_Begin_End log("guard sub dev map mutex when get stop home postion guard timer", strMainDevID.c_str());
    RecGuard guard(m_SubDevMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    for (const SUB_DEV_ID_MAP::value_type& entry : m_SubDevMap) {
        if (entry.second != nullptr && entry.second->GetMainDevID() == strMainDevID) {
            entry.second->UninitAdapter();
        }
    }
    return 0;
}

CLensDevice* CDeviceMgr::FindSubDevice(const std::string& strDevID) {
    if (strDevID.size() != kLensCodeLength) {
        KEP_LOGLINE_ERROR(2, "Input param id error.", "InputParam[%s].", strDevID.c_str());
        return nullptr;
    }
    std::string first = strDevID;
    first[17] = '1';
    std::string second = strDevID;
    second[12] = '1';
    CMainDevice* mainDevice = dynamic_cast<CMainDevice*>(FindMainDevice(strDevID.substr(0, kMainCodePrefix) + "0000"));
    if (mainDevice != nullptr && mainDevice->GetModelType().compare(0, 9, "DHSDK_M60") == 0 && strDevID[16] == '9') {
        first = strDevID;
        second = strDevID;
    }
    {
        CFunction_Log_Begin_End log("guard sub dev map mutex when find sub device", strDevID.c_str());
        RecGuard guard(m_SubDevMapMutex);
        if (guard.locked()) {
            const std::string* codes[] = {&strDevID, &first, &second};
            for (const std::string* code : codes) {
                SUB_DEV_ID_MAP::const_iterator it = m_SubDevMap.find(*code);
                if (it != m_SubDevMap.end() && it->second != nullptr) {
                    return it->second;
                }
            }
        }
    }
    KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, "FindDevice", "Failure to find device[%s]", strDevID.c_str());
    return nullptr;
}

bool CDeviceMgr::IsSubDevExist(const std::string& strSubDevID) {
    RecGuard guard(m_SubDevMapMutex);
    if (!guard.locked()) {
        return false;
    }
    return m_SubDevMap.find(strSubDevID) != m_SubDevMap.end();
}

void CDeviceMgr::FindSubDevByMainDevID(const std::string& strDevID, SUB_DEV_ID_MAP& tmpSubDevMap) {
    CFunction_Log_Begin_End log("guard sub dev map mutex when find sub device by main device and unbind",
                                strDevID.c_str());
    RecGuard guard(m_SubDevMapMutex);
    if (!guard.locked()) {
        return;
    }
    SUB_DEV_ID_MAP::iterator it = m_SubDevMap.begin();
    while (it != m_SubDevMap.end()) {
        SUB_DEV_ID_MAP::iterator current = it++;
        if (current->second == nullptr || current->second->GetMainDevID() != strDevID) {
            continue;
        }
        tmpSubDevMap[current->first] = current->second;
        m_SubDevMap.erase(current);
    }
}

void CDeviceMgr::FindSubDevByMainDevIDAndUnbind(const std::string& strDevID) {
    SUB_DEV_ID_MAP channels;
    FindSubDevByMainDevID(strDevID, channels);
    for (SUB_DEV_ID_MAP::value_type& entry : channels) {
        delete entry.second;
        BP_MemDec(BP_MEM_ID_MAX);
    }
}

int CDeviceMgr::PushMsgCmd(const std::string& mainCode, const CVuzZorvCmd_& vuzZorvCmd) {
    if (mainCode.empty()) {
        KEP_LOGLINE_ERROR(1, "CDeviceMgr::PushMsgCmd: ", "%s", "mainCode is empty!");
        return 1;
    }
    KEP_LOGLINE_INFO("CDeviceMgr::PushMsgCmd.", "push nothitmessage to mainCode[%s].", mainCode.c_str());
    CDeviceInfo* device = FindMainDevice(mainCode);
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(189108005, "CDeviceMgr::PushMsgCmd2DevThread.", "%s", "DevInfo not found.");
        return 189108005;
    }
    if (device->PushMessage(vuzZorvCmd) != 0) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "CDeviceMgr::PushMsgCmd.", "%s", "push message to device fail.");
        return 1;
    }
    KEP_LOGLINE_INFO("CDeviceMgr::PushMsgCmd.", "Success to push nothitmessage to mainCode[%s].", mainCode.c_str());
    return 0;
}

void CDeviceMgr::ProcessSdkException(const ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(1, "Process Sdk Exception", "%s", "param pMb is NULL");
        return;
    }
    if (pMb->rd_ptr() == nullptr || pMb->length() < sizeof(ADAPTER_COMMON_MESSAGE)) {
        KEP_LOGLINE_ERROR(1, "Process Sdk Exception", "message length[%lu] is shorter than the record[%lu]",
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
        KEP_LOGLINE_ERROR(1, "ProcessSdkException", "Failed to find the device $DevID=%s", devId.c_str());
        return;
    }
    KEP_LOGLINE_WARN("ProcessSdkException", "ExceptionType=%d, pDev=%p, chDevId=%s",
                     static_cast<int>(message.ExceptionType), static_cast<void*>(device), devId.c_str());
    device->SdkException(static_cast<time_t>(message.ExceptionTime), message);
}

void CDeviceMgr::DelAllExtSys(const std::string& strNetEleId) {
    KEP_LOGLINE_INFO("Delete all ext system is called.", "SCULinkID[%s].", strNetEleId.c_str());
    std::list<CDeviceInfo*> systems;
    {
        CFunction_Log_Begin_End log("guard serverId-sculinkid map mutex when delete all extsys by sculinkId",
                                    strNetEleId.c_str());
        RecGuard guard(m_DevMapMutex);
        if (!guard.locked()) {
            return;
        }
        for (const DEV_ID_MAP::value_type& entry : m_DevMap) {
            if (entry.second != nullptr && entry.second->GetDevFormType() == PU_EXT_SYS &&
                entry.second->GetSCULinkID() == strNetEleId) {
                KEP_LOGLINE_DEBUG("SCU Link Close Delete Ext Sys DevCode[%s]", entry.first.c_str());
                systems.push_back(entry.second);
            }
        }
    }
    DelDeviceByList(systems);
}

void CDeviceMgr::StopAllDevStream() {
    {
        RecGuard guard(m_DevMapMutex);
        for (DEV_ID_MAP::value_type& entry : m_DevMap) {
            if (entry.second != nullptr) {
                entry.second->StopLoginTimer();
            }
        }
    }
    RecGuard guard(m_SubDevMapMutex);
    for (SUB_DEV_ID_MAP::value_type& entry : m_SubDevMap) {
        if (entry.second != nullptr) {
            entry.second->UnitStream(nullptr);
        }
    }
}

int CDeviceMgr::BindDevID2RespMap(int iSeqID, const std::string& strDevID) {
    RecGuard guard(m_RespDevMapMutex);
    if (!guard.locked()) {
        KEP_LOGLINE_ERROR(1, "Device manager bind device id to respond map.", "Failed to rebind, SeqID[%d],Entry[%s].",
                          iSeqID, strDevID.c_str());
        return 1;
    }
    std::string& entry = m_RespDevMap[iSeqID];
    KEP_LOGLINE_INFO("Device manager bind device id to respond map.", "SeqID=%d, OldEntry=%s, NewEntry=%s.", iSeqID,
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

int CDeviceMgr::UnBindDevID2RespMap(int iSeqID) {
    RecGuard guard(m_RespDevMapMutex);
    if (!guard.locked()) {
        return 1;
    }
    return m_RespDevMap.erase(iSeqID) == 1 ? 0 : 1;
}

std::string CDeviceMgr::GetMainDevIP(const std::string& strDevID) {
    CDeviceInfo* device = FindMainDevice(strDevID);
    return device != nullptr ? device->GetDevIP() : std::string();
}

bool CDeviceMgr::GetMediatorInitStatus() {
    RecGuard guard(m_bMediatorInitStatusMutex);
    return m_bMediatorInitStatus;
}

void CDeviceMgr::SetMediatorInitStatus(bool bStatus) {
    RecGuard guard(m_bMediatorInitStatusMutex);
    m_bMediatorInitStatus = bStatus;
}

bool CDeviceMgr::GetGB35114ServQueryFlag() {
    RecGuard guard(m_bGB35114ServQueryFlagMutex);
    return m_bGB35114ServQueryFlag;
}

void CDeviceMgr::SetGB35114ServQueryFlag(bool bFlag) {
    RecGuard guard(m_bGB35114ServQueryFlagMutex);
    m_bGB35114ServQueryFlag = bFlag;
}

uint32_t CDeviceMgr::GetGB35114AlarmReportNum(const std::string& strServer) {
    RecGuard guard(m_GB35114AlarmReportMutex);
    GB35114_SER_ALARM_MAP::const_iterator it = m_unGB35114AlarmReportNumMap.find(strServer);
    return it == m_unGB35114AlarmReportNumMap.end() ? 0 : it->second;
}

void CDeviceMgr::SetGB35114AlarmReportNum(const std::string& strServer, uint32_t uiCount) {
    RecGuard guard(m_GB35114AlarmReportMutex);
    GB35114_SER_ALARM_MAP::iterator it = m_unGB35114AlarmReportNumMap.find(strServer);
    if (it != m_unGB35114AlarmReportNumMap.end()) {
        it->second = uiCount;
    }
}

}  // namespace BP
