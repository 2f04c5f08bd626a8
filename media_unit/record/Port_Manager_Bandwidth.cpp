// Bandwidth accounting: limits, inbound/disk-write/playback checks and the
// per-camera and per-session tables.
#include "DBInterface.h"
#include "GeConfig.h"
#include "KepLogLine.h"
#include "MduRtspService.h"
#include "MuInfo.h"
#include "Port_Manager.h"
#include "Stream_Transfer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t ReadMbits(const char* section, const char* key) {
    char text[33] = {0};
    if (CGE_Config::instance()->get(section, key, text, sizeof(text)) != 0) return 0;
    return static_cast<uint32_t>(std::atoi(text));
}

}  // namespace

int queryPlayScaleFromDB(const std::string& strCameraCode, int& iPlatScale, int& iPuScale) {
    CMuDBConnection holder;
    IDBConnect* conn = holder.getConnection();
    if (conn == nullptr) {
        KEP_LOGLINE_ERROR(KEP_CONNECT_DB_ERROR, "Failure to alloc database connect on reclaiming block.", "%s", "");
        return static_cast<int>(KEP_CONNECT_DB_ERROR);
    }
    const char* sql = "select PLATSCALE, PUSCALE from TBL_MBU_CAMERA_BACKUP_CFG where CAMERA_CODE =:0<char[33]>";
    try {
        CDBParam param;
        param.SetString(strCameraCode);
        IDBResultSet* rs = conn->Execute(sql, &param, 1);
        if (rs == nullptr) {
            KEP_LOGLINE_ERROR(KEP_OPERATE_DB_ERROR, "Failure to excute sql.", "cameraID=%s, sql = %s. ",
                              strCameraCode.c_str(), sql);
            return static_cast<int>(KEP_OPERATE_DB_ERROR);
        }
        if (rs->HasNext()) {
            const int plat = rs->GetInt();
            const int pu = rs->GetInt();
            if (plat != 0) iPlatScale = plat;
            if (pu != 0) iPuScale = pu;
        }
        rs->Close();
    } catch (...) {
        return static_cast<int>(KEP_OPERATE_DB_ERROR);
    }
    return 0;
}

void CPort_Manager::UpdateMaxRecordBandWidth() {
    const uint32_t value = ReadMbits("MU_RECORD", "MaxRecordBandWidth");
    m_uiStreamRateTotal = (value * 1024u) * 105u / 100u;
}

void CPort_Manager::UpdateMaxReplayBandWidth() {
    const uint32_t value = ReadMbits("MU_REPLAY", "MaxReplayBandWidth");
    uint32_t limit = value * 1024u;
    KEP_LOGLINE_INFO("Update MaxReplay BandWidth", "maxReplayBandWidth[%u*1.05]", limit);
    limit = limit * 105u / 100u;
    m_uiReplayRateTotal = limit;
    const uint32_t maxWays = ReadMbits("MU_REPLAY", "MaxReplayWays");
    const uint32_t minWays = ReadMbits("MU_REPLAY", "MinReplayWays");
    m_uiSrcBackupRateTotal = maxWays == 0 ? limit : limit * (maxWays - minWays) / maxWays;
    KEP_LOGLINE_INFO("Update Src MaxBackup BandWidth", "maxSrcBackupBandWidth[%u]", m_uiSrcBackupRateTotal.load());
}

void CPort_Manager::getPlayScale(std::string strLensId, unsigned nServiceType, double& dPlayRate) {
    int plat = m_uiPlatformBackupCodeRateSpeed;
    int pu = m_uiPUBackupCodeRateSpeed;
    KEP_LOGLINE_DEBUG("get scale from default config, strCameraCode %s iPlatScale %d, iPuScale %d", strLensId.c_str(),
                      plat, pu);
    queryPlayScaleFromDB(strLensId, plat, pu);
    KEP_LOGLINE_DEBUG("get scale from db config, strCameraCode %s iPlatScale %d, iPuScale %d", strLensId.c_str(), plat,
                      pu);
    if (nServiceType == KEP_SERVICE_TYPE_PLATRECORD_BACKUP) {
        dPlayRate = plat;
    } else if (nServiceType == KEP_SERVICE_TYPE_PURECORD_BACKUP) {
        dPlayRate = pu == 257 ? 0.5 : pu == 258 ? 0.25 : pu;
    } else {
        dPlayRate = 1.0;
    }
}

unsigned CPort_Manager::verifyTotalINBandWidthChange(unsigned bandwidth) {
    const uint32_t used = m_uiBackUpStreamRateTotal + m_uiRecordStreamRateTotal;
    if (bandwidth >= used) return 0;
    KEP_LOGLINE_WARN("Record Stream change fail",
                     "StreamRateTotal %u,current RecordStreamRate %u,new StreamRateTotal %u",
                     m_uiStreamRateTotal.load(), m_uiRecordStreamRateTotal.load(), bandwidth);
    return KEP_MU_NOTENOUGH_BANDWIDTH;
}

bool CPort_Manager::verifyINBandWidthChange(std::string strLensCode, unsigned nStreamRate, unsigned /*nServiceType*/) {
    std::lock_guard<std::mutex> lock(Lens_stream_mutex_);
    auto it = m_LensStreamMap.find(strLensCode);
    if (it == m_LensStreamMap.end() || it->second >= nStreamRate) return true;
    const uint32_t old = it->second;
    if (m_uiStreamRateTotal >= nStreamRate + m_uiBackUpStreamRateTotal + m_uiRecordStreamRateTotal - old) return true;
    KEP_LOGLINE_WARN("Record Stream change fail",
                     "StreamRateTotal %u,current RecordStreamRate %u,new Rate %u,old Rate %u",
                     m_uiStreamRateTotal.load(), m_uiRecordStreamRateTotal.load(), nStreamRate, old);
    return false;
}

bool CPort_Manager::verifyDiskWriteBandWidth(unsigned nStreamRate) {
    const uint32_t b = m_uiBackUpStreamRateTotal;
    const uint32_t r = m_uiRecordStreamRateTotal;
    if (b + r + nStreamRate <= m_uiStreamRateTotal) return true;
    KEP_LOGLINE_ERROR(ZORV_RESPCODE_NOT_ENOUGH_BANDWIDTH, "verifyDiskWriteBandWidth",
                      "m_uiBackUpStreamRateTotal(%u) + m_uiRecordStreamRateTotal(%u) + nStreamRate(%u) > "
                      "m_uiStreamRateTotal(%u)",
                      b, r, nStreamRate, m_uiStreamRateTotal.load());
    return false;
}

bool CPort_Manager::verifyINBandWidth(std::string strLensCode, unsigned nStreamRate, unsigned nServiceType) {
    uint32_t need = 0;
    double scale = 1.0;
    bool fits = true;
    if (nServiceType == KEP_SERVICE_TYPE_REALVIDEO_BACKUP || nServiceType == KEP_SERVICE_TYPE_PLATRECORD_BACKUP ||
        nServiceType == KEP_SERVICE_TYPE_PURECORD_BACKUP || nServiceType == KEP_SERVICE_TYPE_RECORD) {
        getPlayScale(strLensCode, nServiceType, scale);
        if (scale <= 1.0) {
            KEP_LOGLINE_INFO("verifyINBandWidth ", "dScale[%lf] uScale[%d]", scale, -1);
            scale = 1.0;
        }
        need = static_cast<uint32_t>(scale) * nStreamRate;
        const uint32_t b = m_uiBackUpStreamRateTotal;
        const uint32_t r = m_uiRecordStreamRateTotal;
        if (b + r + need > m_uiStreamRateTotal) {
            KEP_LOGLINE_INFO("verifyINBandWidth fail", "backupstream[%u],recordstream[%u],need[%u],total[%u]", b, r,
                             need, m_uiStreamRateTotal.load());
            fits = false;
        }
    }
    const uint32_t in = CMduRtspService::instance()->getInBandWith() / 1024u;
    if (in * 1024u + need > m_uiStreamRateTotal) {
        KEP_LOGLINE_INFO("verifyINBandWidth fail", "caluate in band width, lensId:%s, In band[%u],need[%u],all[%u]",
                         strLensCode.c_str(), in * 1024u, need, m_uiStreamRateTotal.load());
        fits = false;
    }
    KEP_LOGLINE_DEBUG("caluate in band width, lensId:%s, In band[%u]M,need[%u],all[%u]", strLensCode.c_str(), in, need,
                      m_uiStreamRateTotal.load());
    KEP_LOGLINE_DEBUG(
        "caluate in band width, lensId:%s, serviceType:%u, backUpStreamRate:%u, RecordStreamRate:%u."
        "dScale:%lf uineedBandWith:%u m_uiStreamRateTotal:%u",
        strLensCode.c_str(), nServiceType, m_uiBackUpStreamRateTotal.load(), m_uiRecordStreamRateTotal.load(), scale,
        need, m_uiStreamRateTotal.load());
    return fits;
}

void CPort_Manager::CountBandWidth(const char* strLensId, unsigned nServiceType, unsigned nStreamRate) {
    if (strLensId == nullptr) return;
    std::lock_guard<std::mutex> lock(Lens_stream_mutex_);
    if (m_LensStreamMap.count(strLensId) != 0) {
        KEP_LOGLINE_INFO("Count bandwidth",
                         "duplicate lensId:%s, serviceType:%u, total backUpStreamRate:%u, "
                         "RecordStreamRate:%u.",
                         strLensId, nServiceType, m_uiBackUpStreamRateTotal.load(), m_uiRecordStreamRateTotal.load());
        return;
    }
    uint32_t counted = nStreamRate;
    if (nServiceType == KEP_SERVICE_TYPE_RECORD) {
        m_uiRecordStreamRateTotal += nStreamRate;
    } else {
        char code[21] = {0};
        if (std::strlen(strLensId) > 20) {
            KEP_LOGLINE_ERROR(0, "cont bandwidth", "copy real carema code failed.");
        } else {
            std::strncpy(code, strLensId, sizeof(code) - 1);
        }
        double scale = 1.0;
        getPlayScale(code, nServiceType, scale);
        if (scale <= 1.0) {
            KEP_LOGLINE_INFO("verifyINBandWidth ", "dScale[%lf] uScale[%d]", scale, -1);
            scale = 1.0;
        }
        counted = static_cast<uint32_t>(scale) * nStreamRate;
        const int32_t next = static_cast<int32_t>(m_uiBackUpStreamRateTotal + counted);
        if (next >= 0) m_uiBackUpStreamRateTotal = static_cast<uint32_t>(next);
    }
    m_LensStreamMap[strLensId] = counted;
    KEP_LOGLINE_INFO("Count bandwidth", "lensId:%s, serviceType:%u, total backUpStreamRate:%u, RecordStreamRate:%u.",
                     strLensId, nServiceType, m_uiBackUpStreamRateTotal.load(), m_uiRecordStreamRateTotal.load());
}

void CPort_Manager::RelaseRecordBandWidth(const char* lensId) {
    if (lensId == nullptr) return;
    std::lock_guard<std::mutex> lock(Lens_stream_mutex_);
    auto it = m_LensStreamMap.find(lensId);
    if (it == m_LensStreamMap.end()) {
        KEP_LOGLINE_WARN("can't find the lens in m_LensStreamMap,", "id:%s", lensId);
        return;
    }
    m_uiRecordStreamRateTotal -= it->second;
    const uint32_t rate = it->second;
    m_LensStreamMap.erase(it);
    KEP_LOGLINE_INFO("Relase bandwidth", "lensId:%s, StreamRate:%u, current total record stream:%u.", lensId, rate,
                     m_uiRecordStreamRateTotal.load());
}

void CPort_Manager::RelaseBackUpBandWidth(const char* strLensId, unsigned nServiceType) {
    if (strLensId == nullptr) return;
    std::lock_guard<std::mutex> lock(Lens_stream_mutex_);
    auto it = m_LensStreamMap.find(strLensId);
    if (it == m_LensStreamMap.end()) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "can't find the lens in m_LensStreamMap,", "id:%s", strLensId);
        return;
    }
    const uint32_t rate = it->second;
    const int32_t next = static_cast<int32_t>(m_uiBackUpStreamRateTotal - rate);
    if (next >= 0) m_uiBackUpStreamRateTotal = static_cast<uint32_t>(next);
    m_LensStreamMap.erase(it);
    KEP_LOGLINE_INFO("Relase bandwidth", "lensId:%s, serviceType:%u, StreamRate:%u, current total BackUp stream:%u.",
                     strLensId, nServiceType, rate, m_uiBackUpStreamRateTotal.load());
}

void CPort_Manager::UpdateRecordBandWidth(const char* lensId, unsigned nStreamRate, unsigned nStreamType) {
    if (lensId == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CPort_Manager::UpdateRecordBandWidth ", "lensId is null");
        return;
    }
    std::string key;
    get_streamed_lensid(lensId, nStreamType, KEP_SERVICE_TYPE_RECORD, -1, key);
    CStream_Transfer* transfer = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
        auto it = stream_transfer_map_.find(key);
        if (it != stream_transfer_map_.end()) transfer = it->second;
    }
    if (transfer == nullptr) {
        KEP_LOGLINE_ERROR(0, "UpdateRecordBandWidth",
                          "get_streamed_lensid, StreamTransfer_id=%s, nStreamType=%u,pStreamTransfer=%p", key.c_str(),
                          nStreamType, static_cast<void*>(transfer));
        return;
    }
    std::lock_guard<std::mutex> lock(Lens_stream_mutex_);
    auto it = m_LensStreamMap.find(lensId);
    if (it == m_LensStreamMap.end()) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "CPort_Manager::UpdateRecordBandWidth ",
                          "can't find the lens in m_LensStreamMap id:%s", lensId);
        return;
    }
    KEP_LOGLINE_INFO("Update bandwidth", "lensId:%s, New nStreamRate:%u. Old nStreamRate:%u", lensId, nStreamRate,
                     it->second);
    m_uiRecordStreamRateTotal = m_uiRecordStreamRateTotal + nStreamRate - it->second;
    it->second = nStreamRate;
}

bool CPort_Manager::AllocReplayBandWidth(std::string strRtspId, unsigned nStreamRate, bool bSrcBackup) {
    if (strRtspId.empty()) {
        KEP_LOGLINE_ERROR(0, "AllocReplayBandWidth", "strRtspId is empty");
        return false;
    }
    const uint32_t add = 4u * nStreamRate;
    std::lock_guard<std::mutex> lock(Lens_replayrate_mutex_);
    const uint32_t p = m_uiReplayStreamRateTotal, s = m_uiSrcBackUpStreamRateTotal;
    const uint32_t r = m_uiRecordStreamRateTotal, b = m_uiBackUpStreamRateTotal;
    const uint32_t pl = m_uiReplayRateTotal, rl = m_uiStreamRateTotal, sl = m_uiSrcBackupRateTotal;
    if (p + add + r + b > pl + rl) {
        KEP_LOGLINE_ERROR(0, "AllocReplayBandWidth",
                          "verifyReplayBandWidth fail rtspID=%s, NowRate(New:%u, Replay:%u, Record:%u, Backup:%u), "
                          "bigger than limitRate(Replay:%u+Record:%u)",
                          strRtspId.c_str(), add, p, r, b, pl, rl);
        return false;
    }
    if (p + add > (pl + rl) / 2) {
        KEP_LOGLINE_ERROR(0, "AllocReplayBandWidth",
                          "verifyReplayBandWidth fail rtspID=%s, NowReplayRate(New:%u, Replay:%u), bigger than "
                          "limitRate(Replay:%u + Record:%u)/2",
                          strRtspId.c_str(), add, p, pl, rl);
        return false;
    }
    if (bSrcBackup && s + add + r + b > sl + rl) {
        KEP_LOGLINE_ERROR(0, "AllocReplayBandWidth",
                          "verifyReplayBandWidth fail rtspID=%s, NowRate(New:%u, Replay:%u, Record:%u, Backup:%u), "
                          "bigger than limitRate(SrcBackup:%u+Record:%u)",
                          strRtspId.c_str(), add, s, r, b, sl, rl);
        return false;
    }
    if (bSrcBackup && s + add > sl + (pl + rl) / 2 - pl) {
        KEP_LOGLINE_ERROR(0, "AllocReplayBandWidth",
                          "verifyReplayBandWidth fail rtspID=%s, NowReplayRate(New:%u, Replay:%u), bigger than "
                          "limitRate(Replay:%u + Record:%u)/2 - diff(%u)",
                          strRtspId.c_str(), add, s, pl, rl, pl - sl);
        return false;
    }
    if (m_LensReplayRateMap.count(strRtspId) == 0) {
        m_uiReplayStreamRateTotal += add;
        if (bSrcBackup) m_uiSrcBackUpStreamRateTotal += add;
        m_LensReplayRateMap[strRtspId] = ReplayStreamBandWidth{add, bSrcBackup};
        KEP_LOGLINE_INFO("AllocReplayBandWidth",
                         "Change: RtspId:%s, addStreamRate:%u, total replayStreamRate:%u, SrcBackUpStreamRateTotal:%u, "
                         "bSrcBackup:%d",
                         strRtspId.c_str(), add, m_uiReplayStreamRateTotal.load(), m_uiSrcBackUpStreamRateTotal.load(),
                         bSrcBackup ? 1 : 0);
    } else {
        KEP_LOGLINE_INFO("AllocReplayBandWidth",
                         "No Change: RtspId:%s, total replayStreamRate:%u, SrcBackUpStreamRateTotal:%u, bSrcBackup:%d",
                         strRtspId.c_str(), m_uiReplayStreamRateTotal.load(), m_uiSrcBackUpStreamRateTotal.load(),
                         bSrcBackup ? 1 : 0);
    }
    return true;
}

bool CPort_Manager::UpdateReplayBandWidth(std::string strRtspId, unsigned nNewStreamRate, unsigned& nOldStreamRate) {
    std::lock_guard<std::mutex> lock(Lens_replayrate_mutex_);
    auto it = m_LensReplayRateMap.find(strRtspId);
    if (it == m_LensReplayRateMap.end()) {
        KEP_LOGLINE_WARN("UpdateReplayBandWidth", "rtsp(%s) can't find in m_LensReplayRateMap", strRtspId.c_str());
        return true;
    }
    nOldStreamRate = it->second.uiStreamBandWidth;
    const uint32_t oldRate = nOldStreamRate;
    const bool src = it->second.bSrcBackup;
    if (nNewStreamRate > oldRate) {
        const uint32_t d = nNewStreamRate - oldRate;
        const uint32_t p = m_uiReplayStreamRateTotal, s = m_uiSrcBackUpStreamRateTotal;
        const uint32_t r = m_uiRecordStreamRateTotal, b = m_uiBackUpStreamRateTotal;
        const uint32_t pl = m_uiReplayRateTotal, rl = m_uiStreamRateTotal, sl = m_uiSrcBackupRateTotal;
        if (p + d + r + b > pl + rl) {
            KEP_LOGLINE_ERROR(0, "UpdateReplayBandWidth",
                              "verifyReplayBandWidth fail rtspID=%s, NowRate(Appand:(%u-%u), Replay:%u, Record:%u, "
                              "Backup:%u), limitRate(Replay:%u+Record:%u)",
                              strRtspId.c_str(), nNewStreamRate, oldRate, p, r, b, pl, rl);
            return false;
        }
        if (p + d > (pl + rl) / 2) {
            KEP_LOGLINE_ERROR(0, "UpdateReplayBandWidth",
                              "verifyReplayBandWidth fail rtspID=%s, NowReplayRate(Appand:(%u-%u), Replay:%u), bigger "
                              "than limitRate(Replay:%u + Record:%u)/2",
                              strRtspId.c_str(), nNewStreamRate, oldRate, p, pl, rl);
            return false;
        }
        if (src && s + d + r + b > sl + rl) {
            KEP_LOGLINE_ERROR(0, "UpdateReplayBandWidth",
                              "verifyReplayBandWidth fail rtspID=%s, NowRate(Appand:%u, Replay:%u, Record:%u, "
                              "Backup:%u), bigger than limitRate(SrcBackup:%u+Record:%u)",
                              strRtspId.c_str(), d, s, r, b, sl, rl);
            return false;
        }
        if (src && s + d > sl + (pl + rl) / 2 - pl) {
            KEP_LOGLINE_ERROR(0, "UpdateReplayBandWidth",
                              "verifyReplayBandWidth fail rtspID=%s, NowReplayRate(Appand:%u, Replay:%u), bigger than "
                              "limitRate(Replay:%u + Record:%u)/2 - diff(%u)",
                              strRtspId.c_str(), d, s, pl, rl, pl - sl);
            return false;
        }
    }
    it->second.uiStreamBandWidth = nNewStreamRate;
    m_uiReplayStreamRateTotal += nNewStreamRate - oldRate;
    if (src) m_uiSrcBackUpStreamRateTotal += nNewStreamRate - oldRate;
    KEP_LOGLINE_INFO("UpdateReplayBandWidth",
                     "Update: RtspId:%s, Appand:new(%u,%u)old, new replayStreamRate:%u, srcBackupStreamRate:%u, "
                     "bSrcBackup:%d",
                     strRtspId.c_str(), nNewStreamRate, oldRate, m_uiReplayStreamRateTotal.load(),
                     m_uiSrcBackUpStreamRateTotal.load(), src ? 1 : 0);
    return true;
}

void CPort_Manager::ReleaseReplayBandWidth(std::string strRtspId) {
    if (strRtspId.empty()) {
        KEP_LOGLINE_ERROR(0, "ReleaseReplayBandWidth", "strRtspId is empty");
        return;
    }
    std::lock_guard<std::mutex> lock(Lens_replayrate_mutex_);
    auto it = m_LensReplayRateMap.find(strRtspId);
    if (it == m_LensReplayRateMap.end()) {
        KEP_LOGLINE_WARN("ReleaseReplayBandWidth", "can't find rtspId[%s], maybe already has been released.",
                         strRtspId.c_str());
        return;
    }
    const uint32_t rate = it->second.uiStreamBandWidth;
    const bool src = it->second.bSrcBackup;
    m_uiReplayStreamRateTotal -= rate;
    if (src) m_uiSrcBackUpStreamRateTotal -= rate;
    m_LensReplayRateMap.erase(it);
    KEP_LOGLINE_INFO(
        "ReleaseReplayBandWidth",
        "strRtspId:%s, Del:StreamRate:%u, current total replay stream:%u. src backup stream:%u.srcBackup:%d",
        strRtspId.c_str(), rate, m_uiReplayStreamRateTotal.load(), m_uiSrcBackUpStreamRateTotal.load(), src ? 1 : 0);
}
