// Stream queries and the packet-loss list.
#include "KepLogLine.h"
#include "Port_Manager.h"
#include "Stream_Transfer.h"

#include <cstring>

void CPort_Manager::addLosePackage(const _LosePackageInfo_ST& losePackageInfo) {
    std::lock_guard<std::mutex> lock(cond_mutex_);
    for (_LosePackageInfo_ST& entry : lose_Package_Info_List_) {
        if (std::strncmp(entry.DevCode, losePackageInfo.DevCode, 32) == 0) {
            entry.LoseNum += losePackageInfo.LoseNum;
            entry.TotalNum += losePackageInfo.TotalNum;
            return;
        }
    }
    lose_Package_Info_List_.push_back(losePackageInfo);
}

void CPort_Manager::getLostPackageList(std::list<_LosePackageInfo_ST>& lostPackageList) {
    std::lock_guard<std::mutex> lock(cond_mutex_);
    for (const _LosePackageInfo_ST& entry : lose_Package_Info_List_) {
        KEP_LOGLINE_DEBUG("getLostPackageList, losePackageInfo.DevCode = %s", entry.DevCode);
        lostPackageList.push_back(entry);
    }
    lose_Package_Info_List_.clear();
}

int CPort_Manager::GetAlarmSendInfor(const char* strLensId, char* Alarm, int ilEN) {
    if (strLensId == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return 1;
    }
    for (unsigned type = 1; type <= 3; ++type) {
        std::string key;
        get_streamed_lensid(strLensId, type, key);
        CStream_Transfer* transfer = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
            auto it = stream_transfer_map_.find(key);
            if (it != stream_transfer_map_.end()) transfer = it->second;
        }
        if (transfer == nullptr) continue;
        KEP_LOGLINE_DEBUG("find strLensId[%s] nNewLenId[%s]", strLensId, key.c_str());
        return transfer->GetParaMeter(Alarm, ilEN);
    }
    KEP_LOGLINE_ERROR(0, "GetAlarmSendInfor.", " not find ");
    return 1;
}
