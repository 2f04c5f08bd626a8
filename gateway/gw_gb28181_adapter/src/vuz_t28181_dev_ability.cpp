// CT28181Dev: device information, abilities and the GB 35114 message header.
#include <cstring>
#include <memory>
#include <new>

#include <ace/Guard_T.h>

#include "BPMemStat.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_dev_tables.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_sdk.h"

namespace {

std::string KeyLabel() { return CVuzConfigMgr::Instance()->GetConfValue("GB35114_KEYLABEL", "sm2001"); }

std::string DevInfoQuery(const std::string& sn, const std::string& code) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Query><CmdType>DeviceInfo</CmdType><SN>" + sn +
           "</SN><DeviceID>" + code + "</DeviceID></Query>";
}

}  // namespace

bool CT28181Dev::SendMessageByKind(const std::string& body, int kind) {
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    if (connector == nullptr) return false;
    if (kind == DEV_SIP_PROTOCOL_TYPE_T28181) {
        return connector->sendMessageReq(body, GetIP(), GetPort(), m_strT28181DevID);
    }
    if (kind == DEV_SIP_PROTOCOL_TYPE_GB35114) {
        return connector->send35114MessageReq(body, GetIP(), GetPort(), getGB35114MsgHeader(), m_strT28181DevID);
    }
    return true;
}

int CT28181Dev::SendSipDevAbilityReq() {
    sendQueryDevInfo(CT28181SDK::GetT28181CmdSn());
    ++m_nSendDevAbilityReqCount;
    return 0;
}

void CT28181Dev::sendQueryDevInfo(const std::string& sn) {
    KEP_LOGLINE_DEBUG("Send query device info, [%s]Message SN:%s, Number of times sent: %d.", idToString().c_str(),
                      sn.c_str(), m_nSendDevAbilityReqCount.load());
    SendMessageByKind(DevInfoQuery(sn, m_strT28181DevID), GetDevSipProtocolType());
}

void CT28181Dev::sendQueryDevInfoFor35114(const std::string& sn) {
    GB35114_MSG_HEADER header;
    header.strKeyLabel = KeyLabel();
    header.strAlgorithm = "SM3";
    // A fresh nonce for every query: a fixed one would let a signed query be replayed.
    unsigned char random[16] = {0};
    char hex[33] = {0};
    if (GenerateRandom(random, sizeof(random)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T35114 device send query device info.", "%s", "no random nonce, not sent.");
        return;
    }
    KEP_BinaryToHexes(random, sizeof(random), hex);
    header.strNonce = hex;
    header.strVKEK = getPlatVKEK();
    if (header.strVKEK.empty()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T35114 device send query device info.", "%s", "PlatSignVKEK is empty.");
    } else {
        KEP_LOGLINE_INFO("T35114 device send query device info.", "[%s]platform VKEK fetched.", idToString().c_str());
    }
    {
        std::lock_guard<std::mutex> lock(m_valueMutex);
        m_lastDevInfoQueryHeader = header;
    }
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    if (connector != nullptr) {
        connector->send35114MessageReq(DevInfoQuery(sn, m_strT28181DevID), GetIP(), GetPort(), header,
                                       m_strT28181DevID);
    }
}

GB35114_MSG_HEADER CT28181Dev::getLastDevInfoQueryHeader() {
    std::lock_guard<std::mutex> lock(m_valueMutex);
    return m_lastDevInfoQueryHeader;
}

int CT28181Dev::HandleSendDevAbilityReqTimeOut() {
    std::unique_ptr<VUZ_DEVICE_ABILITY_INFO> ability(new (std::nothrow) VUZ_DEVICE_ABILITY_INFO());
    if (!ability) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point pstDevAbility is null.", "%s", "Make sure there is something wrong");
        return KEP_FAIL;
    }
    const std::string ip = GetIP();
    if (ip.size() >= sizeof(ability->DevIp)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 handle device ability request timeout.", "%s",
                          "snprintf_s ppstDevAbility->DevIp failed");
        return KEP_FAIL;
    }
    std::memcpy(ability->DevIp, ip.c_str(), ip.size() + 1);
    ability->IsSupportCache = -1;
    ability->VideoInputChannelNum = 1;
    ability->AudioInputChannelNum = 1;
    ability->AlarmDONum = 1;
    ability->AlarmDINum = 1;
    m_bDeviceInfoStatus = false;
    if (GetLoginStatus()) {
        KEP_LOGLINE_INFO("T28181 handle device ability request timeout.", "failed, device[%s].",
                         m_strMainDevID.c_str());
        return KEP_FAIL;
    }
    updateKeepaliveTime();
    SetMainDeviceAbilities(*ability);
    KEP_LOGLINE_INFO("T28181 handle device ability request timeout.", "Update device[%s] status to TRUE.",
                     m_strMainDevID.c_str());
    m_nCatalogSum = 0;
    SetLoginStatus(true);
    if (GetCatalogFromPu() == 0) {
        sendCatalogSubscribe();
        KEP_LOGLINE_INFO("T28181 handle device ability request timeout.", "succcess, device[%s].",
                         m_strMainDevID.c_str());
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 handle device ability request timeout.",
                      "Send catalog request msg failed, t28181 device[%s].", m_strMainDevID.c_str());
    return KEP_FAIL;
}

void CT28181Dev::SetMainDeviceAbilities(const VUZ_DEVICE_ABILITY_INFO& ability) {
    std::lock_guard<std::mutex> lock(m_abilityMutex);
    // The copy keeps our own channel array when the new record has none, but
    // takes its channel count: drop the array so that its size never
    // disagrees with the count (it is made again on demand).
    if (ability.VideoChannelInfo == nullptr) ClearMainDevAbilityVedioChannelInfo();
    if (m_MainDeviceAbilities.Replace(ability) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "SetMainDeviceAbilities", "%s", "copy abilities failed");
    }
}

int CT28181Dev::GetDeviceAbility(VUZ_DEVICE_ABILITY_INFO& ability) {
    // One lock over the rebuild and the copy, so a DeviceInfo answer that
    // arrives meanwhile never shows half a record.
    std::lock_guard<std::mutex> lock(m_abilityMutex);
    if (GetChannelInfo() == 1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "CT28181Dev::GetDeviceAbility.", "%s", "GetChannelInfo failed.");
        return 1;
    }
    if (GetVideoChannelInfo(m_MainDeviceAbilities) == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "GetVideoChannelInfo:", "videoInputChannelNum[%d], return NULL",
                          static_cast<int>(m_MainDeviceAbilities.VideoInputChannelNum));
        return KEP_FAIL;
    }
    if (ability.Replace(m_MainDeviceAbilities) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "CT28181Dev::GetDeviceAbility.", "%s", "dev ability copy failed");
        return KEP_FAIL;
    }
    return 0;
}

unsigned int CT28181Dev::GetVideoChannelNum() {
    unsigned int count = 0;
    for (const CatalogInfo& entry : m_vecStrT28181DevID) {
        const std::string& code = entry.getConnectCode();
        if (code.size() <= 19) {
            KEP_LOGLINE_INFO("CT28181Dev::GetVideoChannelNum",
                             "connect code length is valid, len=%lu, code=%s, device=%s",
                             static_cast<unsigned long>(code.size()), code.c_str(), m_strMainDevID.c_str());
            continue;
        }
        if (code == m_strT28181DevID) continue;
        const std::string type = code.substr(10, 3);
        if (type == "131" || type == "132") ++count;
    }
    if (count < 1) count = 1;
    if (count > 256) count = 256;
    KEP_LOGLINE_DEBUG("GetVideoChannelNum[%d]", static_cast<int>(count));
    return count;
}

void CT28181Dev::ClearMainDevAbilityVedioChannelInfo() {
    if (m_MainDeviceAbilities.VideoChannelInfo == nullptr) return;
    delete[] m_MainDeviceAbilities.VideoChannelInfo;
    m_MainDeviceAbilities.VideoChannelInfo = nullptr;
    BP_MemDec(BP_MEM_ID_MAX);
}

// The gateway's device record is not reachable from the adapter: the kind is
// kept in the adapter's process-wide table under the device's own code.
int CT28181Dev::GetDevSipProtocolType() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(g_Dev_SipProTypeMutex);
    auto it = g_Dev_SipProTypeMap.find(m_strT28181DevID);
    return it == g_Dev_SipProTypeMap.end() ? DEV_SIP_PROTOCOL_TYPE_T28181 : it->second;
}

int CT28181Dev::SetDevSipProtocolType(int type) {
    BindDevSipPRoTypeMap(m_strT28181DevID, type);
    return 0;
}

void CT28181Dev::setPlatVKEK(const std::string& vkek) {
    std::lock_guard<std::mutex> lock(m_valueMutex);
    m_strPlatVKEK = vkek;
}

std::string CT28181Dev::getPlatVKEK() {
    std::lock_guard<std::mutex> lock(m_valueMutex);
    return m_strPlatVKEK;
}

int CT28181Dev::set35114MsgHeaderStruct() {
    std::lock_guard<std::mutex> lock(m_valueMutex);
    m_stGB35114MsgHeader.strKeyLabel = KeyLabel();
    m_stGB35114MsgHeader.strAlgorithm = "SM3";
    m_stGB35114MsgHeader.strVKEK = m_strPlatVKEK;
    if (m_strPlatVKEK.empty()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T35114 set 35114 msg header struct.", "%s", "PlatSignVKEK is empty.");
        return KEP_FAIL;
    }
    return 0;
}

GB35114_MSG_HEADER CT28181Dev::getGB35114MsgHeader() {
    std::lock_guard<std::mutex> lock(m_valueMutex);
    return m_stGB35114MsgHeader;
}
