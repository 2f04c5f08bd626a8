#include "NvrStorageInfo.h"

#include "DBInterface.h"
#include "GeConfig.h"
#include "KepLogLine.h"
#include "MuInfo.h"
#include "SSUtilities.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

int g_iRtpPacketMaxBytes = 2048;

namespace {

const int KEP_CONNECT_DB_ERROR = 109100009;
const int KEP_OPERATE_DB_ERROR = 109100010;
const char* const kTitle = "Main process load NVR storage info from DB";

void ConfigAlarm(const char* location, const char* value, int def) {
    // The alarm service is another subsystem of the unit; until it is built the
    // configuration alarm goes to the run log.
    KEP_LOGLINE_WARN("ALARM_MU_CONFIG_READ_FAIL", "%s CurrentValue=%s,DefaultValue=%d", location, value, def);
}

std::string NodeCode(const char* id) { return std::strlen(id) > 3 ? std::string(id + 3) : std::string(); }

}  // namespace

int LoadNVRStorageInfoFromDB(int nvrType) {
    char value[63] = {0};
    if (CGE_Config::instance()->get("MU_MEDIA", "RtpPacketLimitBytes", value, sizeof(value)) == 0 && value[0] != '\0' &&
        digit_check(value) == 0 && std::atoi(value) >= 3) {
        g_iRtpPacketMaxBytes = std::atoi(value) * 1024;
    }
    NVR_STORAGE_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.nvr_type = nvrType;
    CGE_Config::instance()->get("KEP_MU", "ID", info.nvrCode, 127);
    if (CMUInfo::instance().getMBUMode() == 2) {
        CGE_Config::instance()->get("MBU_CFG", "MaxBackupLens", info.maxRecordWays, 127);
    } else {
        CGE_Config::instance()->get("KEP_MU", "MaxLens", info.maxRecordWays, 127);
    }
    if (digit_check(info.maxRecordWays) != 0) {
        ConfigAlarm("Location=./kep_mu/config/MU.conf,ParaName=MaxLens", info.maxRecordWays, 512);
        std::strcpy(info.maxRecordWays, "512");
    }
    CGE_Config::instance()->get("MU_REPLAY", "MaxReplayWays", info.maxReplayWays, 127);
    const int replay = std::atoi(info.maxReplayWays);
    if (digit_check(info.maxReplayWays) != 0 || (info.maxReplayWays[0] != '\0' && (replay > 512 || replay < 1))) {
        ConfigAlarm("Location=./kep_mu/config/MU.conf,ParaName=maxReplayWays", info.maxReplayWays, 512);
        std::strcpy(info.maxReplayWays, "512");
    }
    return refreshNVRStorageInfo(info);
}

int refreshNVRStorageInfo(const NVR_STORAGE_INFO& info) {
    CMuDBConnection holder;
    IDBConnect* conn = holder.getConnection();
    if (conn == nullptr) {
        KEP_LogRunLine(KEP_LOG_CRIT, KEP_CONNECT_DB_ERROR, kTitle, __FILE__, __LINE__, __FUNCTION__, "%s",
                       "fail to acquire database connection when starting main process");
        return 1;
    }
    const int storeType = info.nvr_type == 0 ? 1 : info.nvr_type;
    const std::string code = NodeCode(info.nvrCode);
    // Only this node's row: several media units may share the catalogue.
    const char* select = "SELECT ID FROM TBL_NVR_STORAGE_INFO WHERE NVR_CODE=:code<char[33]>";
    try {
        CDBParam key;
        key.SetString(code);
        IDBResultSet* rs = conn->Execute(select, &key, 1);
        if (rs == nullptr) {
            KEP_LogRunLine(KEP_LOG_CRIT, KEP_OPERATE_DB_ERROR, kTitle, __FILE__, __LINE__, __FUNCTION__,
                           "fail to execute or none result exist sql[%s]", select);
            return 1;
        }
        const bool exists = rs->HasNext();
        rs->Close();
        const char* sql = nullptr;
        IDBResultSet* done = nullptr;
        if (exists) {
            sql =
                "UPDATE TBL_NVR_STORAGE_INFO SET STORE_TYPE=:storeType<int>, MAX_RECORD_WAYS=:recordWays<char[33]>, "
                "MAX_REPLAY_WAYS=:replayWays<char[33]> WHERE NVR_CODE=:code<char[33]>";
            CDBParam p[4];
            p[0].SetInt(storeType);
            p[1].SetString(info.maxRecordWays);
            p[2].SetString(info.maxReplayWays);
            p[3].SetString(code);
            done = conn->Execute(sql, p, 4);
        } else {
            // The first node's row gets ID 1; another node's the next free ID.
            int id = 1;
            IDBResultSet* ids = conn->Execute("SELECT COALESCE(MAX(ID), 0) + 1 FROM TBL_NVR_STORAGE_INFO", nullptr, 0);
            if (ids != nullptr) {
                if (ids->HasNext()) id = ids->GetInt();
                ids->Close();
            }
            sql =
                "INSERT INTO TBL_NVR_STORAGE_INFO (ID, NVR_CODE, TOTAL_SPACE, STORE_TYPE, RECORD_SPACE, "
                "RECORD_USED_SPACE, IMAGE_USED_SPACE, RECORD_FULL_POLICY, RECORD_TIMER_POLICY, IMAGE_STORE_DAYS, "
                "BACKUP_SPACE, BACKUP_USED_SPACE, BACKUP_FULL_POLICY, MAX_RECORD_WAYS, MAX_REPLAY_WAYS, "
                "USED_RECORD_WAYS, USED_REPLAY_WAYS, RECORD_LOCK_SPACE) VALUES (:id<int>, :code<char[33]>, "
                ":totalSpace<int>, "
                ":storeType<int>, :recordSpace<int>, :recordUsed<int>, :imageUsed<int>, :recordFull<int>, "
                ":recordTimer<int>, :imageDays<int>, :backupSpace<int>, :backupUsed<int>, :backupFull<int>, "
                ":recordWays<char[33]>, :replayWays<char[33]>, :usedRecord<int>, :usedReplay<int>, :lockSpace<int>)";
            CDBParam p[18];
            const int ints[] = {id, 0, 0, storeType, 0, 0, 0, 1, 1, 365, 0, 0, 1, 0, 0, 0, 0, 0};
            for (int i = 0; i < 18; ++i) p[i].SetInt(ints[i]);
            p[1].SetString(code);
            p[13].SetString(info.maxRecordWays);
            p[14].SetString(info.maxReplayWays);
            done = conn->Execute(sql, p, 18);
        }
        if (done == nullptr) {
            KEP_LogRunLine(KEP_LOG_CRIT, KEP_OPERATE_DB_ERROR, kTitle, __FILE__, __LINE__, __FUNCTION__,
                           "fail to execute or none result exist sql[%s]", sql);
            return 1;
        }
        done->Close();
        conn->Commit();
    } catch (...) {
        KEP_LogRunLine(KEP_LOG_CRIT, KEP_OPERATE_DB_ERROR, kTitle, __FILE__, __LINE__, __FUNCTION__,
                       "occur exception when executing the sql[%s]", select);
        return 1;
    }
    return 0;
}

BsmBindResult nru_init_bsm(int nvrType, const std::string& engineLibrary) {
    CMUInfo& info = CMUInfo::instance();
    info.setBlockFileSize(0, 1073741824);
    char indexPath[255] = {0};
    char copyNum[255] = {0};
    char interrupt[10] = {0};
    char threshold[10] = {0};
    char id[99] = {0};
    char perDay[99] = {0};
    CGE_Config::instance()->get("MU_RECORD", "RecordIndexPath", indexPath, sizeof(indexPath));
    CGE_Config::instance()->get("MU_RECORD", "RecordIndexCopyNum", copyNum, sizeof(copyNum));
    CGE_Config::instance()->get("MU_RECORD", "MaxInterruptSec", interrupt, sizeof(interrupt));
    CGE_Config::instance()->get("MU_RECORD", "SpaceThreshold", threshold, sizeof(threshold));
    CGE_Config::instance()->get("KEP_MU", "ID", id, sizeof(id));
    CGE_Config::instance()->get("KEP_MU", "MaxStoragePerDay", perDay, sizeof(perDay));
    KEP_LOGLINE_DEBUG("MU_RECORD RecordIndexPath = %s ", indexPath);
    const int interruptSec = std::atoi(interrupt);
    KEP_LOGLINE_INFO("get config from file", "[%d]", interruptSec);
    KEP_LOGLINE_INFO("get:Threshold", "value[%d]", std::atoi(threshold));
    const std::string bsmPath = std::string(indexPath) + "/bsm";
    struct stat st;
    if (nvrType != 4 && ::stat(bsmPath.c_str(), &st) != 0) {
        if (::stat(indexPath, &st) != 0) {
            KEP_LOGLINE_ERROR(0, "index path does not exist", "index path = %s", indexPath);
            return BSM_BROKEN;
        }
        if (!S_ISDIR(st.st_mode)) {
            KEP_LOGLINE_ERROR(0, "index path is not directory", "index path = %s", indexPath);
            return BSM_BROKEN;
        }
        if (::mkdir(bsmPath.c_str(), 0755) != 0) {
            KEP_LOGLINE_ERROR(0, "mkdir path fail", "index bsm path = %s", bsmPath.c_str());
            return BSM_BROKEN;
        }
    }
    const int runMode = info.getRunMode();
    KEP_LOGLINE_INFO("MU init", "run mode: [ %d ] ", runMode);
    info.setIndexPath(indexPath);
    info.setMpuID(std::string(id).size() > 3 ? std::string(id).substr(3, 100) : std::string());
    info.setMaxStoragePerDay(std::atoi(perDay));
    info.setMduFlag(nvrType == 4);
    info.setIndexCopy(std::atoi(copyNum));
    info.setThreshold(std::atoi(threshold));
    if (interruptSec >= 1 && interruptSec <= 119) {
        info.setMaxRecordInterrupt(interruptSec);
        KEP_LOGLINE_INFO("setMaxRecordInterrupt", "[%d]", interruptSec);
    } else {
        info.setMaxRecordInterrupt(1);
        KEP_LOGLINE_INFO("setMaxRecordInterrupt", " default[%d]", 1);
    }
    static BsmEngineApi api;
    std::string why;
    const BsmBindResult bound = BindBsmEngine(engineLibrary, api, why);
    if (bound == BSM_ABSENT) {
        info.setStorageEngineBound(false);
        KEP_LOGLINE_WARN("MU init", "storage engine ABSENT (%s): no recording, no playback from storage", why.c_str());
        return BSM_ABSENT;
    }
    if (bound == BSM_BROKEN) {
        KEP_LOGLINE_ERROR(0, "Failed to initialize BSM .", "%s", why.c_str());
        return BSM_BROKEN;
    }
    api.SetUpdateFaultCallback(&bsm_fault_update_callback);
    api.bsm_set_runmode(runMode == 2 ? 0 : runMode);
    api.bsm_set_alarm_callback(&bsm_alarm_callback);
    const int rc = api.bsm_init(nvrType == 4 ? 1 : nvrType, 0);
    if (rc != 0) {
        KEP_LOGLINE_ERROR(0, "Failed to initialize BSM .", "result %d", rc);
        if (rc == -62 || rc == -50) KEP_LOGLINE_ERROR(0, "need to be reboot", "%s", "");
        return BSM_BROKEN;
    }
    info.setGlobalFullPolicy(api.bsm_get_rec_full_policy());
    info.setTimerFullPolicy(api.bsm_get_rec_timer_policy());
    info.setStorageEngineBound(true);
    SetBsmEngine(&api);
    return BSM_BOUND;
}

void bsm_alarm_callback(const char* alarmType, const char* resumeType, unsigned int kind, const char* param,
                        unsigned int alarmId) {
    // The alarm service is another subsystem of the unit; until it is built the
    // engine's alarms go to the run log.
    KEP_LOGLINE_WARN(alarmType != nullptr ? alarmType : "", "resume=%s kind=%u param=%s alarmInType=%s",
                     resumeType != nullptr ? resumeType : "", kind, param != nullptr ? param : "",
                     alarmId == 11 ? "11" : "10");
}

void bsm_fault_update_callback(const char* cameraId, long now, long begin, long end, int flag) {
    // The recording strategy manager takes these faults once it is built.
    KEP_LOGLINE_WARN("bsm fault", "camera=%s now=%ld begin=%ld end=%ld flag=%d", cameraId != nullptr ? cameraId : "",
                     now, begin, end, flag);
}
