// The unit's shared settings, read by the program and the storage engine
// library (which is built from this same declaration: the member list and the
// inline accessors are the interface between the two), and the scoped pooled
// database connection.
// Thread notes: plain accessors take no lock (members are written during
// start-up, or are single ints/bools whose readers tolerate a stale value);
// the per-group block sizes are guarded by m_BlockSizeMapMutex.
#pragma once

#include "SQLExporter.h"

#include <pthread.h>
#include <sys/types.h>

#include <map>
#include <string>

class IDBConnect;

struct ImguStorageConf {
    unsigned char pictureUploadType = 0;
    unsigned char reclaimType = 0;
    unsigned int dcSessionMemSize = 158;
    unsigned int smallPicMemSize = 64;
    double reclaimCondition = 2.0;
    double writenMemPercent = 1.0;
};

// Run modes (RDL_PRODUCT_TYPE).
enum { PRODUCT_RDL = 0, PRODUCT_EDGE_CLOUDRDL = 2, PRODUCT_LOCALCLOUD = 3 };

class __attribute__((visibility("default"))) CMUInfo {
public:
    static CMUInfo& instance();
    ~CMUInfo();
    CMUInfo(const CMUInfo&) = delete;
    CMUInfo& operator=(const CMUInfo&) = delete;

    bool getIsRunning() const { return m_bRunning; }
    void setIsRunning(bool v) { m_bRunning = v; }
    // Sleeps `seconds` up to `count` times while the unit runs.
    void trySleep(unsigned int seconds, unsigned int count) const;

    const VESK::CSQLExporter& getSQLExporter() const { return m_SQLExporter; }
    bool initSQLExporter(const std::string& path) { return m_SQLExporter.Init(path); }
    void cleanSQLExporter() { m_SQLExporter.Clean(); }

    void setBlockFileSize(int groupId, off_t size);
    off_t getBlockFileSize(int groupId);

    int getMBUMode() const { return m_iMBUMode; }
    void setMBUMode(int v) { m_iMBUMode = v; }
    const std::string& getIndexPath() const { return m_strIndexPath; }
    void setIndexPath(const std::string& v) { m_strIndexPath = v; }
    const std::string& getMpuID() const { return m_strMpuID; }
    void setMpuID(const std::string& v) { m_strMpuID = v; }
    int getUsedRecordWays() const { return m_iUsedRecordWays; }
    void setUsedRecordWays(int v) { m_iUsedRecordWays = v; }
    int getUsedReplayWays() const { return m_iUsedReplayWays; }
    void setUsedReplayWays(int v) { m_iUsedReplayWays = v; }
    int getGlobalFullPolicy() const { return m_uiGlobalFullPolicy; }
    void setGlobalFullPolicy(int v) { m_uiGlobalFullPolicy = v; }
    int getTimerFullPolicy() const { return m_uiTimerFullPolicy; }
    void setTimerFullPolicy(int v) { m_uiTimerFullPolicy = v; }
    int getStorageType() const { return m_iStorageType; }
    void setStorageType(int v) { m_iStorageType = v; }
    int getMetadataPeriod() const { return m_iMetadataPeriod; }
    void setMetadataPeriod(int v) { m_iMetadataPeriod = v; }
    int getFlushDiskDelayTime() const { return m_iFlushDiskDelayTime; }
    void setFlushDiskDelayTime(int v) { m_iFlushDiskDelayTime = v; }
    int getRunMode() const { return m_iRunMode; }
    void setRunMode(int v) { m_iRunMode = v; }
    int getStoreType() const { return m_iStoreType; }
    void setStoreType(int v) { m_iStoreType = v; }
    int getMaxStoragePerDay() const { return m_iMaxStoragePerDay; }
    void setMaxStoragePerDay(int v) { m_iMaxStoragePerDay = v; }
    bool getMduFlag() const { return m_bMduFlag; }
    void setMduFlag(bool v) { m_bMduFlag = v; }
    int getBlockNum() const { return m_blocknum; }
    void setBlockNum(int v) { m_blocknum = v; }
    std::string getBlockInfo() const { return m_blockInfo; }
    void setBlockInfo(const std::string& v) { m_blockInfo = v; }
    int getIndexCopy() const { return m_iIndexCopy; }
    void setIndexCopy(int v) { m_iIndexCopy = v; }
    int getPicIndexCopyNum() const { return m_iPicIndexCopyNum; }
    bool getIsNAS() const { return m_isNAS; }
    void setIsNAS(bool v) { m_isNAS = v; }
    int getMaxRecordInterrupt() const { return m_iMaxRecordInterrupt; }
    void setMaxRecordInterrupt(int v) { m_iMaxRecordInterrupt = v; }
    bool getIsSMRDisk() const { return m_isSMRDisk; }
    void setIsSMRDisk(bool v) { m_isSMRDisk = v; }
    int getCMRHandle() const { return m_CMRHandle; }
    void setCMRHandle(int v) { m_CMRHandle = v; }
    int getThreshold() const { return m_Threshold; }
    void setThreshold(int v) { m_Threshold = v; }
    bool getIsNimbo() const { return m_isNimbo; }
    void setIsNimbo(bool v) { m_isNimbo = v; }
    const ImguStorageConf& getImguStorageConf() const { return m_imguStorageConf; }
    bool getIsBigPicMixStorage() const { return m_isBigPicMixStorage; }
    const std::string& getModuleName() const { return m_moduleName; }
    void setModuleName(const std::string& v) { m_moduleName = v; }
    int getBsmIoStatThrh() const { return m_bsmIoStatThrh; }
    void setBsmIoStatThrh(int v) { m_bsmIoStatThrh = v; }
    bool IsSmallPicUploadType() const { return m_imguStorageConf.pictureUploadType == 1; }

    // Whether a storage engine is bound to this process (false: recording is
    // not available and the unit says so at start).
    bool getStorageEngineBound() const { return m_bStorageEngineBound; }
    void setStorageEngineBound(bool v) { m_bStorageEngineBound = v; }

private:
    CMUInfo();

    bool m_bRunning;
    int m_iMBUMode;
    off_t m_iBlockFileSize;
    int m_iUsedRecordWays;
    int m_iUsedReplayWays;
    int m_iMaxStoragePerDay;
    std::string m_strIndexPath;
    std::string m_strMpuID;
    int m_uiGlobalFullPolicy;
    int m_uiTimerFullPolicy;
    int m_iStorageType;
    int m_iMetadataPeriod;
    int m_iFlushDiskDelayTime;
    int m_iRunMode;
    int m_iStoreType;
    VESK::CSQLExporter m_SQLExporter;
    bool m_bMduFlag;
    int m_iBackStreamType;
    int m_iMaxLens;
    int m_iImguTransferQueueSize;
    int m_iIndexCopy;
    int m_iPicIndexCopyNum;
    bool m_isNAS;
    int m_iMaxRecordInterrupt;
    int m_blocknum;
    std::string m_blockInfo;
    bool m_isSMRDisk;
    int m_CMRHandle;
    int m_Threshold;
    pthread_mutex_t m_BlockSizeMapMutex;
    std::map<int, long> m_mapBlockSize;
    bool m_isNimbo;
    ImguStorageConf m_imguStorageConf;
    bool m_isBigPicMixStorage;
    std::string m_moduleName;
    int m_bsmIoStatThrh;
    bool m_bStorageEngineBound;
};

// Borrows one pooled connection and gives it back when it goes out of scope.
// One holder belongs to one thread.
class __attribute__((visibility("default"))) CMuDBConnection {
public:
    CMuDBConnection() : m_dbConnection(nullptr) {}
    ~CMuDBConnection();
    CMuDBConnection(const CMuDBConnection&) = delete;
    CMuDBConnection& operator=(const CMuDBConnection&) = delete;

    // Gives a held connection back first; the new one may be null.
    IDBConnect* getConnection();
    void putConnection();

private:
    IDBConnect* m_dbConnection;
};
