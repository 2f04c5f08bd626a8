#include "MuInfo.h"

#include "DBDriverManager.h"

#include <unistd.h>

CMUInfo& CMUInfo::instance() {
    static CMUInfo info;
    return info;
}

CMUInfo::CMUInfo()
    : m_bRunning(true),
      m_iMBUMode(0),
      m_iBlockFileSize(0),
      m_iUsedRecordWays(0),
      m_iUsedReplayWays(0),
      m_iMaxStoragePerDay(4200),
      m_uiGlobalFullPolicy(0),
      m_uiTimerFullPolicy(0),
      m_iStorageType(0),
      m_iMetadataPeriod(1095),
      m_iFlushDiskDelayTime(10),
      m_iRunMode(0),
      m_iStoreType(0),
      m_bMduFlag(false),
      m_iBackStreamType(0),
      m_iMaxLens(0),
      m_iImguTransferQueueSize(0),
      m_iIndexCopy(0),
      m_iPicIndexCopyNum(3),
      m_isNAS(false),
      m_iMaxRecordInterrupt(1),
      m_blocknum(0),
      m_isSMRDisk(false),
      m_CMRHandle(-1),
      m_Threshold(0),
      m_isNimbo(false),
      m_isBigPicMixStorage(true),
      m_bsmIoStatThrh(2),
      m_bStorageEngineBound(false) {
    pthread_mutex_init(&m_BlockSizeMapMutex, nullptr);
}

CMUInfo::~CMUInfo() {
    m_bRunning = false;
    pthread_mutex_destroy(&m_BlockSizeMapMutex);
}

void CMUInfo::trySleep(unsigned int seconds, unsigned int count) const {
    for (unsigned int i = 0; i < count && m_bRunning; ++i) ::sleep(seconds);
}

void CMUInfo::setBlockFileSize(int groupId, off_t size) {
    if (groupId >= 0 && m_isSMRDisk) {
        pthread_mutex_lock(&m_BlockSizeMapMutex);
        m_mapBlockSize[groupId] = static_cast<long>(size);
        pthread_mutex_unlock(&m_BlockSizeMapMutex);
        return;
    }
    m_iBlockFileSize = size;
}

off_t CMUInfo::getBlockFileSize(int groupId) {
    if (groupId >= 0 && m_isSMRDisk) {
        pthread_mutex_lock(&m_BlockSizeMapMutex);
        auto it = m_mapBlockSize.find(groupId);
        const off_t size = it != m_mapBlockSize.end() ? static_cast<off_t>(it->second) : 0;
        pthread_mutex_unlock(&m_BlockSizeMapMutex);
        return size;
    }
    return m_iBlockFileSize;
}

CMuDBConnection::~CMuDBConnection() { putConnection(); }

IDBConnect* CMuDBConnection::getConnection() {
    putConnection();
    m_dbConnection = CDBDriverManager::Instance(0).GetConnection();
    return m_dbConnection;
}

void CMuDBConnection::putConnection() {
    if (m_dbConnection == nullptr) return;
    try {
        CDBDriverManager::Instance(0).PutConnToPool(m_dbConnection);
    } catch (...) {
    }
    m_dbConnection = nullptr;
}
