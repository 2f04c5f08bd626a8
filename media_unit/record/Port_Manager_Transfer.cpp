// Stream transfers: the streamed camera id, taking and sharing transfers,
// the receive-camera limit, detaching clients and the idle sweep.
#include "KepLogLine.h"
#include "MduRtspService.h"
#include "Port_Manager.h"
#include "Stream_Transfer.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool ThreePartService(unsigned serviceType, int domainFlag) {
    return serviceType == KEP_SERVICE_TYPE_PU_UPLOAD || serviceType == KEP_SERVICE_TYPE_PU_PRECORD ||
           serviceType == KEP_SERVICE_TYPE_PLATRECORD_BACKUP || serviceType == KEP_SERVICE_TYPE_PURECORD_BACKUP ||
           serviceType == KEP_SERVICE_TYPE_AUDIO_BROADCAST || serviceType == KEP_SERVICE_TYPE_NEW_PU_PRECORD ||
           (serviceType == KEP_SERVICE_TYPE_AUDIO_CALL && domainFlag != 0);
}

bool Unlimited(unsigned serviceType) {
    return serviceType == KEP_SERVICE_TYPE_AUDIO_CALL || serviceType == KEP_SERVICE_TYPE_AUDIO_BROADCAST ||
           serviceType == KEP_SERVICE_TYPE_PU_UPLOAD || serviceType == KEP_SERVICE_TYPE_PU_PRECORD ||
           serviceType == KEP_SERVICE_TYPE_NEW_PU_PRECORD;
}

void FormatKey(std::vector<char>& buffer, std::string& key, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void FormatKey(std::vector<char>& buffer, std::string& key, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= buffer.size())
        KEP_LOGLINE_ERROR(1, "get_streamed_lensid", "snprintf_s failed!");
    key = buffer.data();
}

}  // namespace

int get_streamed_lensid(const char* lensId, unsigned streamType, std::string& key) {
    if (lensId == nullptr) return -1;
    std::vector<char> buffer(34, '\0');
    FormatKey(buffer, key, "%s%d", lensId, static_cast<int>(streamType));
    return 0;
}

int get_streamed_lensid(const char* lensId, unsigned streamType, unsigned serviceType, int domainFlag,
                        std::string& key) {
    if (lensId == nullptr) return -1;
    if (!ThreePartService(serviceType, domainFlag)) return get_streamed_lensid(lensId, streamType, key);
    std::vector<char> buffer(35, '\0');
    FormatKey(buffer, key, "%s%d%d", lensId, static_cast<int>(streamType), static_cast<int>(serviceType));
    KEP_LOGLINE_DEBUG("the alarm id strDiffLenid=%s nNewLenID %s", lensId, key.c_str());
    return 0;
}

int get_streamed_lensid(const char* lensId, unsigned streamType, unsigned serviceType, const TIMESPAN_INFO& span,
                        const char* rtspId, std::string& key) {
    if (lensId == nullptr) return -1;
    const char* id = rtspId != nullptr ? rtspId : "";
    std::vector<char> buffer(std::strlen(id) + 77, '\0');
    FormatKey(buffer, key, "%s%d%d%.20s%.20s%s", lensId, static_cast<int>(streamType), static_cast<int>(serviceType),
              span.StartTime, span.EndTime, id);
    return 0;
}

int CPort_Manager::take_transfer_locked(const std::string& key, CStream_Transfer*& transfer) {
    transfer = stream_trans_free_list_.front();
    stream_trans_free_list_.pop_front();
    if (!stream_transfer_map_.emplace(key, transfer).second) {
        KEP_LOGLINE_ERROR(0, "Failure to bind lens and input port", "lens = %s, errno: %d.", key.c_str(), errno);
        stream_trans_free_list_.push_back(transfer);
        transfer = nullptr;
        return ZORV_RESPCODE_OTHER_ERROR;
    }
    return 0;
}

int CPort_Manager::apply_stream_transfer(const char* strLensId, unsigned nStreamType, unsigned nServiceType,
                                         CStream_Transfer*& pStreamTransfer, STREAM_REUSED_STATUS& enStreamReused,
                                         unsigned nStreamRate, int domainFlag) {
    if (strLensId == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    std::string key;
    get_streamed_lensid(strLensId, nStreamType, nServiceType, domainFlag, key);
    std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
    auto it = stream_transfer_map_.find(key);
    if (it != stream_transfer_map_.end() && it->second != nullptr) {
        CStream_Transfer* running = it->second;
        if (!running->get_singal_complete() && !verifyINBandWidth(strLensId, nStreamRate, nServiceType)) {
            KEP_LOGLINE_ERROR(ZORV_RESPCODE_NOT_ENOUGH_BANDWIDTH, "StreamTransfer exist but record full",
                              "lens = %s ,Current total BackUpStreamRate:%d, RecordStreamRate:%d, "
                              "m_uiStreamRateTotal:%d.",
                              strLensId, static_cast<int>(m_uiBackUpStreamRateTotal.load()),
                              static_cast<int>(m_uiRecordStreamRateTotal.load()),
                              static_cast<int>(m_uiStreamRateTotal.load()));
            return ZORV_RESPCODE_NOT_ENOUGH_BANDWIDTH;
        }
        enStreamReused = running->getSdpInfo().empty() ? STREAM_REUSED_WITHOUT_SDP : STREAM_REUSED_WITH_SDP;
        KEP_LOGLINE_DEBUG("StreamTransfer exist.stream[%s] reuse.clients num[%d] ,nNewLenId = %s, enStreamReused=%d",
                          running->get_stream_newId().c_str(), running->get_client_num(), key.c_str(),
                          static_cast<int>(enStreamReused));
        pStreamTransfer = running;
        return 0;
    }
    if (stream_trans_free_list_.empty() || LimitMURecvLens(nServiceType)) {
        KEP_LOGLINE_ERROR(0, "Media stream overload!", "lens = %s.", key.c_str());
        KEP_LOGLINE_WARN("ALARM_MU_TRANS_OVERLOAD_ON", "lens = %s", key.c_str());
        return ZORV_RESPCODE_OVERLOAD;
    }
    KEP_LOGLINE_DEBUG("begin to verify InBandwidth:strLensId:%s , NewLensId:%s, StreamRate:%u", strLensId, key.c_str(),
                      nStreamRate);
    if (nStreamRate != 0 && !verifyINBandWidth(strLensId, nStreamRate, nServiceType)) {
        KEP_LOGLINE_ERROR(ZORV_RESPCODE_NOT_ENOUGH_BANDWIDTH, "apply stream transfer failed",
                          "lens = %s ,Current total BackUpStreamRate:%d, RecordStreamRate:%d, m_uiStreamRateTotal:%d.",
                          strLensId, static_cast<int>(m_uiBackUpStreamRateTotal.load()),
                          static_cast<int>(m_uiRecordStreamRateTotal.load()),
                          static_cast<int>(m_uiStreamRateTotal.load()));
        return ZORV_RESPCODE_NOT_ENOUGH_BANDWIDTH;
    }
    CStream_Transfer* transfer = nullptr;
    const int taken = take_transfer_locked(key, transfer);
    if (taken != 0) return taken;
    transfer->setIniting(true);
    transfer->SetReset(false);
    transfer->set_transfer_state(TRANSFER_IN_USE);
    transfer->set_service_type(nServiceType);
    KEP_LOGLINE_INFO("apply_stream_transfer1 success,",
                     "nNewLenId = %s, transfer = %p, ServiceType= %u, stream rate=%u,stream_transfer_map size=%lu",
                     key.c_str(), static_cast<void*>(transfer), nServiceType, nStreamRate,
                     static_cast<unsigned long>(stream_transfer_map_.size()));
    pStreamTransfer = transfer;
    return 0;
}

int CPort_Manager::apply_stream_transfer(const char* strLensId, unsigned nStreamType, unsigned nServiceType,
                                         TIMESPAN_INFO& timeSpan, const char* strRtspId,
                                         CStream_Transfer*& pStreamTransfer) {
    if (strLensId == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    std::string key;
    get_streamed_lensid(strLensId, nStreamType, nServiceType, timeSpan, strRtspId, key);
    CStream_Transfer* transfer = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
        if (stream_trans_free_list_.empty() || LimitMURecvLens(nServiceType)) {
            KEP_LOGLINE_ERROR(0, "Media stream overload!", "lens = %s.", key.c_str());
            KEP_LOGLINE_WARN("ALARM_MU_TRANS_OVERLOAD_ON", "lens = %s", key.c_str());
            return ZORV_RESPCODE_OVERLOAD;
        }
        const int taken = take_transfer_locked(key, transfer);
        if (taken != 0) return taken;
        transfer->setIniting(true);
        transfer->SetReset(false);
        transfer->set_service_type(nServiceType);
        KEP_LOGLINE_DEBUG("apply stream transfer2: nNewLenId = %s, pStreamTransfer = %p", key.c_str(),
                          static_cast<void*>(transfer));
        KEP_LOGLINE_WARN("Apply streamTransfer2 success, ",
                         "nNewLenId = %s, transfer = %p,stream_transfer_map size=%lu", key.c_str(),
                         static_cast<void*>(transfer), static_cast<unsigned long>(stream_transfer_map_.size()));
    }
    transfer->set_transfer_state(TRANSFER_IN_USE);
    pStreamTransfer = transfer;
    return 0;
}

bool CPort_Manager::LimitMURecvLens(unsigned nServiceType) {
    if (Unlimited(nServiceType)) return false;
    const unsigned n = GetMURecvLens() + CMduRtspService::instance()->GetImguRecvLens();
    if (n <= static_cast<unsigned>(max_lens_)) return false;
    KEP_LOGLINE_INFO("LimitMURecvLens", "current total RecvLens[%u]", n);
    return true;
}

unsigned CPort_Manager::GetMURecvLens() {
    std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
    unsigned count = 0;
    for (const auto& entry : stream_transfer_map_) {
        CStream_Transfer* t = entry.second;
        if (t == nullptr || t->get_transfer_state() == TRANSFER_IS_FREE || Unlimited(t->get_service_type())) continue;
        ++count;
    }
    KEP_LOGLINE_INFO("GetMURecvLens", "mu current RecvLens[%u]", count);
    return count;
}

int CPort_Manager::find_stream_transfer(const char* lensID, unsigned streamType, unsigned serviceType,
                                        CStream_Transfer*& pStreamTrans) {
    if (lensID == nullptr) {
        KEP_LOGLINE_ERROR(0, "invalid para.", "%s", "");
        return -1;
    }
    std::string key;
    get_streamed_lensid(lensID, streamType, serviceType, -1, key);
    std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
    auto it = stream_transfer_map_.find(key);
    if (it == stream_transfer_map_.end()) {
        KEP_LOGLINE_ERROR(0, "can't find stream transfer.", "new len id=%s", key.c_str());
        return -1;
    }
    pStreamTrans = it->second;
    return 0;
}

int CPort_Manager::find_stream_transfer(const char* lensID, unsigned streamType, unsigned serviceType,
                                        TIMESPAN_INFO& timeSpan, const char* strRtspId,
                                        CStream_Transfer*& pStreamTrans) {
    if (lensID == nullptr) {
        KEP_LOGLINE_ERROR(0, "invalid para.", "%s", "");
        return -1;
    }
    std::string key;
    get_streamed_lensid(lensID, streamType, serviceType, timeSpan, strRtspId, key);
    std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
    auto it = stream_transfer_map_.find(key);
    if (it == stream_transfer_map_.end()) {
        KEP_LOGLINE_ERROR(0, "can't find stream transfer.", "new len id=%s", key.c_str());
        return -1;
    }
    pStreamTrans = it->second;
    return 0;
}

int CPort_Manager::find_exist_stream_transfer(const char* lensID, unsigned& streamType) {
    if (lensID == nullptr) {
        KEP_LOGLINE_ERROR(0, "invalid para.", "%s", "");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
    for (const auto& entry : stream_transfer_map_) {
        if (entry.second == nullptr) continue;
        const Stream_Trans_Info info = entry.second->get_stream_trans_info();
        if (std::strncmp(lensID, info.str_lens_id, 32) == 0) {
            streamType = static_cast<unsigned>(info.stream_type);
            return 0;
        }
    }
    return -1;
}

void CPort_Manager::return_transfer(CStream_Transfer* transfer) {
    std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
    stream_trans_free_list_.push_back(transfer);
    KEP_LOGLINE_DEBUG(
        "client Stop stream, Reclaim streamtransfer! LensID[%s],transfer[%p],stream_trans_free_list "
        "size[%lu]",
        transfer->get_stream_newId().c_str(), static_cast<void*>(transfer),
        static_cast<unsigned long>(stream_trans_free_list_.size()));
}

int CPort_Manager::client_stop_media(CMedia_Client_Base* pClient, bool bIsRealRecordLens) {
    if (pClient == nullptr || pClient->get_session_id() == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    const unsigned service = pClient->get_service_type();
    const unsigned exDomain = pClient->get_unExDomain();
    std::string key;
    if (service == KEP_SERVICE_TYPE_PU_DOWNLOAD || service == KEP_SERVICE_TYPE_PU_PLAYBACK ||
        ((service == KEP_SERVICE_TYPE_DOWNLOAD || service == KEP_SERVICE_TYPE_PLAYBACK) && exDomain == 1)) {
        get_streamed_lensid(pClient->get_lens_id().c_str(), pClient->get_stream_type(), service,
                            pClient->get_time_span(), pClient->get_session_id(), key);
    } else {
        get_streamed_lensid(pClient->get_lens_id().c_str(), pClient->get_stream_type(), service,
                            static_cast<int>(exDomain), key);
    }
    CStream_Transfer* emptied = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
        auto it = stream_transfer_map_.find(key);
        if (it == stream_transfer_map_.end() || it->second == nullptr) return -1;
        CStream_Transfer* transfer = it->second;
        transfer->waitIniting();
        if (transfer->del_client_only(pClient) == 1) {
            stream_transfer_map_.erase(it);
            emptied = transfer;
        }
    }
    if (emptied != nullptr) {
        emptied->del_client_stream();
        emptied->reset();
        return_transfer(emptied);
    }
    (void)bIsRealRecordLens;  // the recording consumer is the recording subsystem's
    return 0;
}

int CPort_Manager::release_stream_transfer(const char* pLensId) {
    if (pLensId == nullptr) {
        KEP_LOGLINE_ERROR(0, "release stream transfer", "Input paramter is NULL");
        return -1;
    }
    for (unsigned type = 1; type <= 3; ++type) {
        std::string key;
        get_streamed_lensid(pLensId, type, key);
        std::list<CMedia_Client_Base*> clients;
        {
            std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
            auto it = stream_transfer_map_.find(key);
            if (it != stream_transfer_map_.end() && it->second != nullptr) it->second->all_client(clients);
        }
        for (CMedia_Client_Base* client : clients) client_stop_media(client, true);
    }
    return 0;
}

int CPort_Manager::lens_all_stream(const char* strLensId, std::list<const char*>& streamList) {
    if (strLensId == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    for (unsigned type = 1; type <= 3; ++type) {
        std::string key;
        get_streamed_lensid(strLensId, type, key);
        std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
        auto it = stream_transfer_map_.find(key);
        if (it == stream_transfer_map_.end() || it->second == nullptr) continue;
        std::list<CMedia_Client_Base*> clients;
        it->second->all_client(clients);
        for (CMedia_Client_Base* c : clients) {
            if (c->get_session_id() != nullptr) streamList.push_back(c->get_session_id());
        }
    }
    return streamList.empty() ? -1 : 0;
}

int CPort_Manager::sweep_idle_transfers() {
    int reclaimed = 0;
    std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
    for (auto it = stream_transfer_map_.begin(); it != stream_transfer_map_.end();) {
        CStream_Transfer* t = it->second;
        if (t == nullptr || t->getIniting() || !t->DecideTimeOut()) {
            ++it;
            continue;
        }
        const std::string key = it->first;
        it = stream_transfer_map_.erase(it);
        t->del_client_stream();
        t->reset();
        t->set_transfer_state(TRANSFER_IS_FREE);
        stream_trans_free_list_.push_back(t);
        KEP_LOGLINE_WARN("timeout Stop stream, Reclaim streamtransfer!", "LensID[%s], transfer[%p]", key.c_str(),
                         static_cast<void*>(t));
        ++reclaimed;
    }
    return reclaimed;
}

int CPort_Manager::GetStreamConflictInfo(std::list<_STREAM_CONFLITC_INFO>& streamConflistList) {
    std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
    for (const auto& entry : stream_transfer_map_) {
        if (entry.second == nullptr) continue;
        _STREAM_CONFLITC_INFO info{};
        if (entry.second->GetStreamConflict(info)) streamConflistList.push_back(info);
    }
    return 0;
}

int CPort_Manager::get_transmit_lens_info(std::map<std::string, _FORWARD_STATUS_INFO>& lensMap) {
    std::lock_guard<std::recursive_mutex> lock(stream_trans_mutex_);
    for (const auto& entry : stream_transfer_map_) {
        CStream_Transfer* t = entry.second;
        if (t == nullptr || (t->getIsProgressionTransmit() != 1 && t->get_unExDomain() != 1)) continue;
        const Stream_Trans_Info info = t->get_stream_trans_info();
        _FORWARD_STATUS_INFO record{};
        std::snprintf(record.dev_code, sizeof(record.dev_code), "%.32s", info.str_lens_id);
        if (t->getIsProgressionTransmit() == 1) {
            std::snprintf(record.dev_domain, sizeof(record.dev_domain), "%.32s", t->get_agent_domain().c_str());
        }
        const int count = t->get_mdu_client_num();
        KEP_LOGLINE_INFO("get_transmit_lens_info", "strLensID [%s]", info.str_lens_id);
        KEP_LOGLINE_INFO("get_transmit_lens_info", "dev_cede [%s]", record.dev_code);
        KEP_LOGLINE_INFO("get_transmit_lens_info", "streamCnt [%d]", count);
        KEP_LOGLINE_INFO("get_transmit_lens_info", "streamID [%d]", info.stream_type);
        auto it = lensMap.find(record.dev_code);
        _FORWARD_STATUS_INFO& target = it != lensMap.end() ? it->second : record;
        if (info.stream_type == 1) target.streamMainCnt += count;
        if (info.stream_type == 2) target.streamSub1Cnt += count;
        if (info.stream_type == 3) target.streamSub2Cnt += count;
        if (it == lensMap.end()) lensMap.emplace(record.dev_code, record);
    }
    return 0;
}
