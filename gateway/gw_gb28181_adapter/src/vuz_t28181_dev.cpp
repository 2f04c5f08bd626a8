#include "vuz_t28181_dev.h"

#include <cstdlib>
#include <cstring>

#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "VuzConfigMgr.h"
#include "VuzSecurityMgr.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_sdk.h"

namespace {

const int NS = KEP_VUZ_DEV_UN_SUPPORT;

unsigned int ConfNumber(const char* name, const char* def) {
    return static_cast<unsigned int>(std::atoi(CVuzConfigMgr::Instance()->GetConfValue(name, def).c_str()));
}

// Read once, as the lock settings stay for the life of the process.
unsigned int LockThreshold() {
    static const unsigned int value = ConfNumber("T28181_REG_MAXINUM_TO_LOCK", "3");
    return value;
}

unsigned int LockSeconds() {
    static const unsigned int value = ConfNumber("T28181_REG_LOCK_SEC", "300");
    return value;
}

unsigned int MaxDevInfoQueries() {
    static const unsigned int value = ConfNumber("T28181_REG_MAXINUM_TO_SEND_DEVICEABILITY", "2");
    return value;
}

bool IsSha256(const std::string& algorithm) {
    return algorithm == "SHA-256" || algorithm == "sha-256" || algorithm == "SHA256" || algorithm == "sha256";
}

}  // namespace

CT28181Dev::CT28181Dev(const std::string& ip, uint16_t& port, const std::string& user, const std::string& password,
                       const std::string& regPassword, const std::string& connectId, const std::string& devId)
    : CAdapterDevBase(ip, port, user, password, devId), m_strRegPasswd(regPassword), m_strConnectID(connectId) {}

CT28181Dev::~CT28181Dev() = default;

std::string CT28181Dev::idToString() const { return "T28181|" + m_strConnectID + "|" + m_strMainDevID; }

int CT28181Dev::Init() {
    if (GetNeedSendDeviceInfo() && !GetLoginStatus()) {
        if (m_iSipProType == DEV_SIP_PROTOCOL_TYPE_T28181 && m_uiDevInfoQueries >= MaxDevInfoQueries()) {
            KEP_LOGLINE_WARN("T28181 device info.",
                             "[%s]Send DeviceInfo query message %u times without response, use default values.",
                             idToString().c_str(), m_uiDevInfoQueries);
            HandleSendDevAbilityReqTimeOut();
        } else {
            const std::string body = "<?xml version=\"1.0\"?>\r\n<Query>\r\n<CmdType>DeviceInfo</CmdType>\r\n<SN>" +
                                     CT28181SDK::GetT28181CmdSn() + "</SN>\r\n<DeviceID>" + m_strConnectID +
                                     "</DeviceID>\r\n</Query>\r\n";
            ++m_uiDevInfoQueries;
            if (!CT28181PuConnector::GetInstance()->sendMessageReq(body, m_strIP, m_nPort, m_strConnectID)) {
                KEP_LOGLINE_ERROR(1, "T28181 device info.", "[%s]send DeviceInfo query failed.", idToString().c_str());
            }
        }
    }
    return GetLoginStatus() ? 0 : KEP_VUZ_DEV_UNREGISTER_ERROR;
}

void CT28181Dev::HandleSendDevAbilityReqTimeOut() {
    VUZ_DEVICE_ABILITY_INFO ability;
    ability.VideoInputChannelNum = 1;
    ability.AudioInputChannelNum = 1;
    ability.AlarmDINum = 1;
    ability.AlarmDONum = 1;
    ability.IsSupportCache = -1;
    std::strncpy(ability.DevIp, m_strIP.c_str(), sizeof(ability.DevIp) - 1);
    updateKeepaliveTime();
    SetMainDeviceAbilities(ability);
    m_nCatalogSum = 0;
    const bool sent = GetCatalogFromPu() == 0;
    SetLoginStatus(true);
    if (sent) {
        sendCatalogSubscribe();
        SetNeedSendDeviceInfo(false);
    }
}

int CT28181Dev::GetDeviceAbility(VUZ_DEVICE_ABILITY_INFO& ability) {
    if (!m_bHasAbilities) return 1;
    return ability.Replace(m_MainDeviceAbilities);
}

void CT28181Dev::SetMainDeviceAbilities(const VUZ_DEVICE_ABILITY_INFO& ability) {
    if (m_MainDeviceAbilities.Replace(ability) == 0) m_bHasAbilities = true;
}

int CT28181Dev::ResetLogin() {
    SetLoginStatus(false);
    return 0;
}

int CT28181Dev::CreateLens(const char*, const short&, CAdapterDevBase*&, CAdapterLensBase*& lens) {
    lens = nullptr;
    return 1;
}

int CT28181Dev::ClearAdapterInfo() {
    KepVesk::SipStack::SipStackAgentClient* client = KepVesk::SipStack::GetAgentClient();
    if (client != nullptr) client->DeleteAgentMsgHandlerWithDeviceID(m_strConnectID);
    if (CT28181SDK::Instance() != nullptr) CT28181SDK::Instance()->RemoveT28181Dev(m_strConnectID);
    return 0;
}

int CT28181Dev::ReBoot(int) { return NS; }
int CT28181Dev::SetTimePara(const PU_TIME_CONF_STRU&) { return NS; }
int CT28181Dev::GetTimePara(PU_TIME_CONF_STRU&) { return NS; }
int CT28181Dev::SetNetPara(const PU_NET_CONF_STRU&) { return NS; }
int CT28181Dev::GetNetPara(PU_NET_CONF_STRU&) { return NS; }
int CT28181Dev::Upgrade(UPGRADE_PARAM&) { return NS; }
int CT28181Dev::GetSerialInfo(PU_SERIAL_CONF_STRU&) { return NS; }
int CT28181Dev::SetSerialInfo(const PU_SERIAL_CONF_STRU&) { return NS; }
int CT28181Dev::SetAlarmOutParam(const PU_ALARM_SWITCH_INFO&) { return NS; }
int CT28181Dev::GetAlarmOutParam(PU_ALARM_SWITCH_INFO&) { return NS; }
int CT28181Dev::SetAlarmInParam(const PU_ALARM_SWITCH_INFO&) { return NS; }
int CT28181Dev::GetAlarmInParam(PU_ALARM_SWITCH_INFO&) { return NS; }
int CT28181Dev::SetAlarmOutState(const PU_ALARM_SWITCH_INFO&) { return NS; }
int CT28181Dev::GetPuLogInfo(PU_VUZ_LOG_INFO&, std::list<std::string>&) { return NS; }
int CT28181Dev::VcuGetUploadImgRsp(PU_UPLOAD_IMAGE_RSP&) { return NS; }
int CT28181Dev::SetAlarmLinkagePara(const char*, const std::list<PU_ALARM_LINKAGE_INFO_STRU>&) { return NS; }

int CT28181Dev::SetAlarmGuard(bool on) {
    m_bGuard = on;
    return 0;
}

int CT28181Dev::SendHeartbeat() {
    const int64_t now = BP::OSTime::Time();
    const int64_t limit = 2 * static_cast<int64_t>(CT28181SDK::GetHeartBeatTime());
    if (now - static_cast<int64_t>(m_tStatusUpdateTime.load()) > limit) {
        KEP_LOGLINE_ERROR(1, "T28181 device heartbeat.", "T28181 device[%s] keep alive timeout.", idToString().c_str());
        {
            std::lock_guard<std::mutex> lock(m_searchMutex);
            m_mapCatalogSearch.clear();
        }
        m_nCatalogSum = 0;
        m_bCatalogHasGot = false;
        SetLoginStatus(false);
        return 1;
    }
    if (now - static_cast<int64_t>(m_tLastSubscribe) >= 3600) sendCatalogSubscribe();
    return 0;
}

void CT28181Dev::SetLoginStatus(bool login) {
    CAdapterDevBase::SetLoginStatus(login);
    if (!login) {
        std::lock_guard<std::mutex> lock(m_searchMutex);
        m_mapCatalogSearch.clear();
        m_nCatalogSum = 0;
    }
}

uint32_t CT28181Dev::GetMapCatalogNotifySize() {
    std::lock_guard<std::mutex> lock(m_notifyMutex);
    return static_cast<uint32_t>(m_mapCatalogNotify.size());
}

int CT28181Dev::SetMapCatalogNotify(const std::string& connectId, _CATALOG_DEV_STATUS status) {
    std::lock_guard<std::mutex> lock(m_notifyMutex);
    m_mapCatalogNotify[connectId] = status;
    return static_cast<int>(m_mapCatalogNotify.size());
}

void CT28181Dev::ClearCatalogNotify() {
    std::lock_guard<std::mutex> lock(m_notifyMutex);
    m_mapCatalogNotify.clear();
    m_CatalogParseInvalidNum = 0;
}

void CT28181Dev::UpdateCatalogFromNotifyToSearch() {
    std::map<std::string, _CATALOG_DEV_STATUS> copy;
    {
        std::lock_guard<std::mutex> lock(m_notifyMutex);
        copy = m_mapCatalogNotify;
    }
    std::lock_guard<std::mutex> lock(m_searchMutex);
    m_mapCatalogSearch.swap(copy);
}

std::map<std::string, _CATALOG_DEV_STATUS> CT28181Dev::GetCatalogSearch() {
    std::lock_guard<std::mutex> lock(m_searchMutex);
    return m_mapCatalogSearch;
}

void CT28181Dev::SetVecStrDevID(const CatalogInfo& info, uint32_t count) {
    std::lock_guard<std::mutex> lock(m_channelMutex);
    bool found = false;
    for (CatalogInfo& known : m_t28181ConnectIDFromCatalog) {
        if (known.m_connectCode == info.m_connectCode) {
            known.m_cameraStatus = info.m_cameraStatus;
            found = true;
        }
    }
    if (!found) m_t28181ConnectIDFromCatalog.push_back(info);
    if (m_t28181ConnectIDFromCatalog.size() == count) {
        m_channels.swap(m_t28181ConnectIDFromCatalog);
        m_t28181ConnectIDFromCatalog.clear();
    }
}

std::vector<CatalogInfo> CT28181Dev::GetChannelList() {
    std::lock_guard<std::mutex> lock(m_channelMutex);
    return m_channels;
}

int CT28181Dev::GetCatalogFromPu() {
    const std::string body = "<?xml version=\"1.0\"?>\r\n<Query>\r\n<CmdType>Catalog</CmdType>\r\n<SN>" +
                             CT28181SDK::GetT28181CmdSn() + "</SN>\r\n<DeviceID>" + m_strConnectID +
                             "</DeviceID>\r\n</Query>\r\n";
    if (m_iSipProType == DEV_SIP_PROTOCOL_TYPE_T28181) {
        if (!CT28181PuConnector::GetInstance()->sendMessageReq(body, m_strIP, m_nPort, m_strConnectID)) {
            KEP_LOGLINE_ERROR(1, "T28181 catalog.", "%s", "T28181 device send front end catalog request msg failed.");
            return 1;
        }
    } else if (m_iSipProType == DEV_SIP_PROTOCOL_TYPE_GB35114) {
        KEP_LOGLINE_ERROR(1, "T28181 catalog.", "%s", "T35114 device send front end catalog request msg failed.");
        return 1;
    }
    return 0;
}

void CT28181Dev::sendCatalogSubscribe() {
    const std::string body = "<?xml version=\"1.0\"?>\r\n<Query>\r\n<CmdType>Catalog</CmdType>\r\n<SN>" +
                             CT28181SDK::GetT28181CmdSn() + "</SN>\r\n<DeviceID>" + m_strConnectID +
                             "</DeviceID>\r\n</Query>\r\n";
    m_tLastSubscribe = static_cast<time_t>(BP::OSTime::Time());
    CT28181PuConnector::GetInstance()->sendSubscribeEventDirReq(body, m_strConnectID, m_strIP, m_nPort);
}

int CT28181Dev::SetDevSipProtocolType(int type) {
    m_iSipProType = type;
    return 0;
}

void CT28181Dev::updateKeepaliveTime() { m_tStatusUpdateTime.store(static_cast<time_t>(BP::OSTime::Time())); }

void CT28181Dev::AddAuthFailedCount() {
    ++m_nRegFailCount;
    if (m_nRegFailCount == static_cast<int>(LockThreshold())) m_devLockTime = static_cast<time_t>(BP::OSTime::Time());
}

int CT28181Dev::CheckLockState() {
    if (m_nRegFailCount < static_cast<int>(LockThreshold())) return 0;
    if (BP::OSTime::Time() - static_cast<int64_t>(m_devLockTime) <= static_cast<int64_t>(LockSeconds())) return 1;
    m_nRegFailCount = 0;
    m_devLockTime = 0;
    return 0;
}

int CT28181Dev::authDev(const AuthorizationInfoDigest& digest, const std::string& response, const std::string& ip,
                        unsigned short port, const std::string& algorithm) {
    char password[256] = {0};
    if (CSecurityMgr::Instance().DecryptString(m_strRegPasswd.c_str(), password, sizeof(password)) != 0) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk handle regist from pu failed.", "[%s]decrypt password failed.",
                          idToString().c_str());
        return 1;
    }
    const bool ok = IsSha256(algorithm) ? VuzAuthUtils::DigestAccessAuthenSHA256(digest, password, response)
                                        : VuzAuthUtils::DigestAccessAuthenMD5(digest, password, response);
    volatile char* wipe = password;
    for (size_t i = 0; i < sizeof(password); ++i) wipe[i] = 0;
    if (!ok) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk handle regist from pu failed.", "failed to pass authorization, dev id %s.",
                          m_strMainDevID.c_str());
        return 1;
    }
    KEP_LOGLINE_INFO("T28181 sdk handle regist.", "succeed to pass access authorization, dev id %s",
                     m_strMainDevID.c_str());
    SetIP(ip);
    SetPort(port);
    std::string user = digest.m_userName;
    if (user.find('@') == std::string::npos) user += "@" + digest.m_realm;
    SetUserName(user);
    m_nRegFailCount = 0;
    m_devLockTime = 0;
    return 0;
}

int CT28181Dev::getPlatformAlarmCode(const std::string& alarmDeviceId, std::string& out) {
    out = alarmDeviceId;
    return alarmDeviceId.size() >= 20 ? 0 : 1;
}

int CT28181Dev::ParseVideoParamFromSipMsg(std::string) { return 0; }
