// CT28181Dev: catalog and channel inventory.
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_sdk.h"

namespace {

// The device type field of a channel code (characters 11 to 13), or empty.
std::string TypeOf(const std::string& code) { return code.size() >= 20 ? code.substr(10, 3) : std::string(); }

bool IsVideo(const std::string& type) { return type == "131" || type == "132"; }

bool CopyText(char* field, size_t size, const std::string& value) {
    if (value.size() >= size) return false;
    std::memcpy(field, value.c_str(), value.size() + 1);
    return true;
}

}  // namespace

std::string CT28181Dev::buildRequestCatalogXml() {
    return CMsgTrans::BuildBody(
        nullptr, "Query",
        {{"CmdType", "Catalog"}, {"SN", CT28181SDK::GetT28181CmdSn()}, {"DeviceID", m_strT28181DevID}});
}

int CT28181Dev::GetCatalogFromPu() {
    const int kind = GetDevSipProtocolType();
    if (kind != DEV_SIP_PROTOCOL_TYPE_T28181 && kind != DEV_SIP_PROTOCOL_TYPE_GB35114) return 0;
    if (SendMessageByKind(buildRequestCatalogXml(), kind)) return 0;
    const std::string ip = GetIP();
    if (kind == DEV_SIP_PROTOCOL_TYPE_T28181) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 device send front end catalog request msg failed.",
                          "T28181 device[%s][IP: %s:%u ].", m_strT28181DevID.c_str(), ip.c_str(),
                          static_cast<unsigned>(GetPort()));
    } else {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T35114 device send front end catalog request msg failed.",
                          "T35114 device[%s][IP: %s:%u ].", m_strT28181DevID.c_str(), ip.c_str(),
                          static_cast<unsigned>(GetPort()));
    }
    return KEP_FAIL;
}

void CT28181Dev::sendCatalogSubscribe() {
    const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Query><CmdType>Catalog</CmdType><SN>" +
                             CT28181SDK::GetT28181CmdSn() + "</SN><DeviceID>" + m_strT28181DevID +
                             "</DeviceID><StartTime>" + GetTimeString(0, 0, 0, 0, 0, 0) + "</StartTime><EndTime>" +
                             GetTimeString(0, 0, 0, 0, 0, 86400) + "</EndTime></Query>";
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    if (connector == nullptr) return;
    const int kind = GetDevSipProtocolType();
    if (kind == DEV_SIP_PROTOCOL_TYPE_T28181) {
        if (!connector->sendSubscribeEventDirReq(body, m_strT28181DevID, GetIP(), GetPort())) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 device send Catalog subscribe failed.",
                              "Send sip msg failed, t28181 device[%s] xml:[%s].", m_strMainDevID.c_str(), body.c_str());
        }
    } else if (kind == DEV_SIP_PROTOCOL_TYPE_GB35114) {
        if (!connector->send35114SubscribeEventDirReq(body, m_strT28181DevID, GetIP(), GetPort(),
                                                      getGB35114MsgHeader())) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "T35114 device send Catalog subscribe failed.",
                              "Send sip msg failed, t35114 device[%s] xml:[%s].", m_strMainDevID.c_str(), body.c_str());
        }
    }
}

void CT28181Dev::SetVecStrDevID(const CatalogInfo& info, uint32_t sumNum) {
    std::lock_guard<std::mutex> lock(m_mutexTmpStrT28181DevID);
    auto known = m_tmpIndex.find(info.getConnectCode());
    if (known != m_tmpIndex.end()) {
        KEP_LOGLINE_INFO("CT28181Dev::SetVecStrDevID", "ConnectCode :%s  is existed.", info.getConnectCode().c_str());
        m_t28181ConnectIDFromCatalog[known->second].setCameraStatus(info.getCameraStatus());
    } else {
        m_tmpIndex.emplace(info.getConnectCode(), m_t28181ConnectIDFromCatalog.size());
        m_t28181ConnectIDFromCatalog.push_back(info);
    }
    if (m_t28181ConnectIDFromCatalog.size() == sumNum) {
        UpdateDevIdFromTmp();
        m_t28181ConnectIDFromCatalog.clear();
        m_tmpIndex.clear();
    }
}

void CT28181Dev::UpdateDevIdFromTmp() {
    std::lock_guard<std::mutex> lock(m_mutexVecStrT28181DevID);
    std::unordered_map<std::string, size_t> accepted;
    accepted.reserve(m_vecStrT28181DevID.size());
    for (size_t i = 0; i < m_vecStrT28181DevID.size(); ++i) {
        CatalogInfo& entry = m_vecStrT28181DevID[i];
        accepted.emplace(entry.getConnectCode(), i);
        // Vanished from this catalog: disabled, its place reusable.
        if (m_tmpIndex.find(entry.getConnectCode()) == m_tmpIndex.end()) {
            entry.setCameraStatus(catalog_dev_Status_Lostvideo);
        }
    }
    for (const CatalogInfo& item : m_t28181ConnectIDFromCatalog) {
        const std::string& code = item.getConnectCode();
        if (code.size() <= 19) {
            KEP_LOGLINE_INFO("UpdateDevIdFromTmp", "ConnectCode length is valid, len=%lu, code=%s, device=%s",
                             static_cast<unsigned long>(code.size()), code.c_str(), m_strMainDevID.c_str());
            continue;
        }
        auto it = accepted.find(code);
        if (it != accepted.end()) {
            m_vecStrT28181DevID[it->second].setCameraStatus(item.getCameraStatus());
            m_vecStrT28181DevID[it->second].setCamerName(item.getCamerName());
            continue;
        }
        const bool video = IsVideo(TypeOf(code));
        if (!video || m_videoChannelNum.load() < m_videoChannelMaxAbilityNum.load()) {
            accepted.emplace(code, m_vecStrT28181DevID.size());
            m_vecStrT28181DevID.push_back(item);
            if (video) ++m_videoChannelNum;
            continue;
        }
        KEP_LOGLINE_WARN("UpdateDevIdFromTmp",
                         "UpdateDevIdFromTmp failed ,                    T28181 device[%s] can not  push into "
                         "m_vecStrT28181DevID.Exceed Dev Max Ability [%u]",
                         code.c_str(), m_videoChannelMaxAbilityNum.load());
        ReuseDisableChannel(code, item.getCamerName(), item.getCameraStatus());
        // The reused place now carries this code.
        for (size_t i = 0; i < m_vecStrT28181DevID.size(); ++i) {
            if (m_vecStrT28181DevID[i].getConnectCode() == code) {
                accepted[code] = i;
                break;
            }
        }
    }
}

void CT28181Dev::ReuseDisableChannel(const std::string& code, const std::string& name, uint32_t status) {
    for (CatalogInfo& entry : m_vecStrT28181DevID) {
        if (entry.getCameraStatus() == catalog_dev_Status_Lostvideo) {
            const std::string old = entry.getConnectCode();
            entry.setConnectCode(code);
            entry.setCamerName(name);
            entry.setCameraStatus(status);
            KEP_LOGLINE_DEBUG(
                "ReuseDisableChannel: accepted[%zu] tmp[%zu] code[%s] takes the place of [%s], status[%u]",
                m_vecStrT28181DevID.size(), m_t28181ConnectIDFromCatalog.size(), code.c_str(), old.c_str(), status);
            return;
        }
    }
    KEP_LOGLINE_DEBUG("ReuseDisableChannel: accepted[%zu] tmp[%zu] code[%s] dropped, status[%u]",
                      m_vecStrT28181DevID.size(), m_t28181ConnectIDFromCatalog.size(), code.c_str(), status);
}

void CT28181Dev::ClearVecStrDevID() {
    std::lock_guard<std::mutex> lock(m_mutexVecStrT28181DevID);
    m_vecStrT28181DevID.clear();
    m_videoChannelNum = 0;
}

void CT28181Dev::SetVideoChannelRelation(std::vector<_VIDEO_CHANNEL_CODE_RELATION>& relations) {
    if (relations.size() == 1) {
        const _VIDEO_CHANNEL_CODE_RELATION& only = relations[0];
        const std::string connect(only.videoConnectCode, strnlen(only.videoConnectCode, sizeof(only.videoConnectCode)));
        if (connect.compare(0, m_strT28181DevID.size(), m_strT28181DevID) == 0 ||
            connect == m_strMainDevID.substr(0, 33)) {
            KEP_LOGLINE_DEBUG("SetVideoChannelRelation: device[%s] is its own channel [%s]", m_strMainDevID.c_str(),
                              connect.c_str());
            return;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutexVecStrT28181DevID);
    for (const _VIDEO_CHANNEL_CODE_RELATION& relation : relations) {
        const std::string connect(relation.videoConnectCode,
                                  strnlen(relation.videoConnectCode, sizeof(relation.videoConnectCode)));
        const uint32_t status = relation.cameraStatus;  // the record is packed: no reference into it
        m_vecStrT28181DevID.emplace_back(connect, "", status);
        ++m_videoChannelNum;
    }
}

int CT28181Dev::GetChannelInfo() {
    const char title[] = "CT28181Dev::GetChannelInfo";
    const std::string prefix = m_strMainDevID.size() > 4 ? m_strMainDevID.substr(0, m_strMainDevID.size() - 4) : "";
    std::lock_guard<std::mutex> lock(m_mutexVecStrT28181DevID);
    VUZ_DEVICE_ABILITY_INFO& ab = m_MainDeviceAbilities;
    ab.VideoInputChannelNum = static_cast<uint16_t>(GetVideoChannelNum());
    ClearMainDevAbilityVedioChannelInfo();
    VIDEO_CHANNEL_INFO* video = GetVideoChannelInfo(ab);
    if (video == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "GetVideoChannelInfo:", "videoInputChannelNum[%d], return NULL",
                          static_cast<int>(ab.VideoInputChannelNum));
        return 1;
    }
    const unsigned int videoSize = ab.VideoInputChannelNum;
    unsigned int nVideo = 0, nAlarmIn = 0, nAlarmOut = 0, nAudioIn = 0, nAudioOut = 0;
    char code[40];
    for (const CatalogInfo& entry : m_vecStrT28181DevID) {
        const std::string& connect = entry.getConnectCode();
        if (connect.size() <= 19) {
            KEP_LOGLINE_INFO(title, "connect code length is valid, len=%lu, code=%s, device=%s",
                             static_cast<unsigned long>(connect.size()), connect.c_str(), m_strMainDevID.c_str());
            continue;
        }
        if (connect == m_strT28181DevID) continue;
        const std::string type = TypeOf(connect);
        bool ok = true;
        if (IsVideo(type)) {
            if (nVideo < videoSize) {
                VIDEO_CHANNEL_INFO& v = video[nVideo];
                std::snprintf(code, sizeof(code), "%s01%02u", prefix.c_str(), nVideo + 1);
                ok = CopyText(v.aucCameraCode, sizeof(v.aucCameraCode), code) &&
                     CopyText(v.aucConnectCode, sizeof(v.aucConnectCode), connect) &&
                     CopyText(v.VideoChannelName, sizeof(v.VideoChannelName), entry.getCamerName().substr(0, 128));
                v.VideoChannelState = static_cast<char>(entry.getCameraStatus());
            }
            ++nVideo;
        } else if (type == "134" || type == "135") {
            const bool in = type == "134";
            unsigned int& n = in ? nAlarmIn : nAlarmOut;
            if (n < 16) {
                ALARM_CHANNEL_INFO& a = in ? ab.stAlarmInChannelInfo[n] : ab.stAlarmOutChannelInfo[n];
                std::snprintf(code, sizeof(code), "%s%s%02u", prefix.c_str(), in ? "02" : "03", n + 1);
                ok =
                    CopyText(a.aucAlarmCode, sizeof(a.aucAlarmCode), code) &&
                    CopyText(a.aucConnectCode, sizeof(a.aucConnectCode), connect) &&
                    CopyText(a.aucAlarmChannelName, sizeof(a.aucAlarmChannelName), entry.getCamerName().substr(0, 128));
            }
            ++n;
        } else if (type == "136" || type == "137") {
            const bool in = type == "136";
            unsigned int& n = in ? nAudioIn : nAudioOut;
            if (n < 4) {
                AUDIO_CHANNEL_INFO& a = in ? ab.stAudioInChannelInfo[n] : ab.stAudioOutChannelInfo[n];
                ok = CopyText(a.aucConnectCode, sizeof(a.aucConnectCode), connect) &&
                     CopyText(a.AudioChannelName, sizeof(a.AudioChannelName), entry.getCamerName().substr(0, 128));
            }
            ++n;
        }
        if (!ok) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s failed");
            return 1;
        }
    }
    if (nVideo == 0) {
        // The device is its own single channel.
        std::snprintf(code, sizeof(code), "%s0101", prefix.c_str());
        if (!CopyText(video[0].aucCameraCode, sizeof(video[0].aucCameraCode), code) ||
            !CopyText(video[0].aucConnectCode, sizeof(video[0].aucConnectCode), m_strT28181DevID)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "CT28181Dev::GetCameraCode", "%s", "strncpy_s failed");
            return 1;
        }
        video[0].VideoChannelState = 1;
        nVideo = 1;
    }
    ab.VideoInputChannelNum = static_cast<uint16_t>(nVideo < videoSize ? nVideo : videoSize);
    ab.AlarmDINum = static_cast<uint16_t>(nAlarmIn < 16 ? nAlarmIn : 16);
    ab.AlarmDONum = static_cast<uint16_t>(nAlarmOut < 16 ? nAlarmOut : 16);
    return 0;
}

uint32_t CT28181Dev::SetMapCatalogNotify(const std::string& code, _CATALOG_DEV_STATUS status) {
    std::lock_guard<std::mutex> lock(m_mutexMapCatalogNotify);
    m_mapCatalogNotify[code] = status;
    return static_cast<uint32_t>(m_mapCatalogNotify.size());
}

uint32_t CT28181Dev::GetMapCatalogNotifySize() {
    std::lock_guard<std::mutex> lock(m_mutexMapCatalogNotify);
    return static_cast<uint32_t>(m_mapCatalogNotify.size());
}

void CT28181Dev::UpdateCatalogFromNotifyToSearch() {
    std::lock_guard<std::mutex> search(m_mutexMapCatalogSearch);
    std::lock_guard<std::mutex> notify(m_mutexMapCatalogNotify);
    m_mapCatalogSearch = m_mapCatalogNotify;
}

void CT28181Dev::ClearCatalogNotify() {
    std::lock_guard<std::mutex> lock(m_mutexMapCatalogNotify);
    m_mapCatalogNotify.clear();
    m_CatalogParseInvalidNum = 0;
}

void CT28181Dev::UpdateMapCatalogSearch(const std::string& code, _CATALOG_DEV_STATUS status) {
    std::lock_guard<std::mutex> lock(m_mutexMapCatalogSearch);
    m_mapCatalogSearch[code] = status;
}

int CT28181Dev::FindT28181LensIDFromCatalog(const std::string& lensId) {
    std::lock_guard<std::mutex> lock(m_mutexMapCatalogSearch);
    auto it = m_mapCatalogSearch.find(lensId);
    if (it == m_mapCatalogSearch.end()) {
        KEP_LOGLINE_DEBUG("FindT28181LensIDFromCatalog end subdevid [%s]'s status lostvideo", lensId.c_str());
        return catalog_dev_Status_Lostvideo;
    }
    return it->second;
}

void CT28181Dev::addChannelStatusChangedNum(uint32_t& counter) {
    std::map<std::string, _CATALOG_DEV_STATUS> search;
    {
        std::lock_guard<std::mutex> lock(m_mutexMapCatalogSearch);
        search = m_mapCatalogSearch;
    }
    std::lock_guard<std::mutex> lock(m_mutexMapCatalogNotify);
    for (const auto& old : search) {
        auto now = m_mapCatalogNotify.find(old.first);
        if (now == m_mapCatalogNotify.end()) {
            KEP_LOGLINE_DEBUG("CT28181Dev::addChannelStatusChangedNum:Lens[%s] delete!", old.first.c_str());
            ++counter;
        } else if (now->second != old.second) {
            KEP_LOGLINE_DEBUG("CT28181Dev::addChannelStatusChangedNum:Lens[%s] status [%d] to [%d]!", old.first.c_str(),
                              static_cast<int>(old.second), static_cast<int>(now->second));
            ++counter;
        }
    }
    for (const auto& now : m_mapCatalogNotify) {
        if (search.find(now.first) == search.end()) {
            KEP_LOGLINE_DEBUG("CT28181Dev::addChannelStatusChangedNum:Lens[%s] add!", now.first.c_str());
            ++counter;
        }
    }
    KEP_LOGLINE_DEBUG("CT28181Dev::addChannelStatusChangedNum: %u changed", counter);
}

std::vector<CatalogInfo> CT28181Dev::GetChannelList() {
    std::lock_guard<std::mutex> lock(m_mutexVecStrT28181DevID);
    return m_vecStrT28181DevID;
}

std::map<std::string, _CATALOG_DEV_STATUS> CT28181Dev::GetCatalogSearch() {
    std::lock_guard<std::mutex> lock(m_mutexMapCatalogSearch);
    return m_mapCatalogSearch;
}
