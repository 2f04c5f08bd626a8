// The gateway's device registry: the main devices it serves, keyed by device
// code, and the device on whose behalf each outgoing request (by sequence id)
// was sent. One process-wide object.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <unordered_map>

#include <ace/Message_Block.h>
#include <ace/Recursive_Thread_Mutex.h>

#include "VuzAdapterCommonMessage.h"

namespace BP {

// One registered main device.
class CDeviceInfo {
public:
    CDeviceInfo();
    explicit CDeviceInfo(const std::string& strDevID, const std::string& strDevIP = std::string());
    virtual ~CDeviceInfo();

    const std::string& GetDevID() const { return m_strDevID; }
    void SetDevID(const std::string& strDevID) { m_strDevID = strDevID; }
    std::string GetDevIP() const { return m_strDevIP; }
    void SetDevIP(const std::string& strDevIP) { m_strDevIP = strDevIP; }

    // A device marked for deletion is no longer found by the registry's lookups.
    bool GetDeleteFlag() const { return m_bDeleteFlag.load(); }
    // Setting the flag stamps the deletion time.
    void SetDeleteFlag(bool bDelete);
    time_t GetMainDevDeletedTime() const { return m_tDeletedTime.load(); }

private:
    CDeviceInfo(const CDeviceInfo&) = delete;
    CDeviceInfo& operator=(const CDeviceInfo&) = delete;

    std::string m_strDevID;
    std::string m_strDevIP;
    std::atomic<bool> m_bDeleteFlag;
    std::atomic<time_t> m_tDeletedTime;
};

// A main device that receives adapter events.
class CMainDevice : public CDeviceInfo {
public:
    CMainDevice();
    explicit CMainDevice(const std::string& strDevID, const std::string& strDevIP = std::string());
    virtual ~CMainDevice();

    // An adapter event of this device (time of the event, the whole record).
    virtual void SdkException(time_t tExceptionTime, const ADAPTER_COMMON_MESSAGE& stMessage);

    unsigned int GetSdkExceptionCount() const { return m_uiExceptionCount.load(); }
    unsigned int GetLastExceptionType() const { return m_uiLastExceptionType.load(); }
    time_t GetLastExceptionTime() const { return m_tLastExceptionTime.load(); }

private:
    std::atomic<unsigned int> m_uiExceptionCount;
    std::atomic<unsigned int> m_uiLastExceptionType;
    std::atomic<time_t> m_tLastExceptionTime;
};

class CDeviceMgr {
public:
    static CDeviceMgr& Instance();
    ~CDeviceMgr();

    // Binds the record under its device code; the registry owns it from then on.
    // 0; KEP_NULL_POINTER for null; 1 when the code is present (the caller keeps it).
    int AddMainDevice(CDeviceInfo* pDeviceInfo);
    // The record, or null when absent or marked for deletion.
    CDeviceInfo* FindMainDevice(const std::string& strDevID);
    // Unbinds and returns the record whatever its delete flag; the caller owns it.
    CDeviceInfo* FindMainDeviceAndUnbind(const std::string& strDevID);
    // Marks the device for deletion; 0, or 1 when absent.
    int MarkMainDeviceDeleted(const std::string& strDevID);
    // Number of entries, devices marked for deletion included.
    int GetMainDevNum();
    // Removes and deletes every device.
    void Uninit();

    // Passes an adapter event record (read at the block's read pointer, not
    // freed) to the main device it names.
    void ProcessSdkException(const ACE_Message_Block* pMb);

    // Device on whose behalf the request with this sequence id was sent.
    int BindDevID2RespMap(int iSeqID, const std::string& strDevID);
    // The device bound to the sequence id, or empty; the entry stays.
    std::string GetReqDevID(int iSeqID);
    // Forgets the sequence id; 0, or 1 when it was not bound.
    int UnbindDevIDFromRespMap(int iSeqID);

private:
    CDeviceMgr();
    CDeviceMgr(const CDeviceMgr&) = delete;
    CDeviceMgr& operator=(const CDeviceMgr&) = delete;

    static CDeviceMgr m_instance;

    std::unordered_map<std::string, CDeviceInfo*> m_DevMap;
    ACE_Recursive_Thread_Mutex m_DevMapMutex;
    std::map<int, std::string> m_RespDevMap;
    ACE_Recursive_Thread_Mutex m_RespDevMapMutex;
};

}  // namespace BP
