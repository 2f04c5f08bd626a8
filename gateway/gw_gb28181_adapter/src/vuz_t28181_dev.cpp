// CT28181Dev: life cycle, registration authentication and keep-alive.
#include "vuz_t28181_dev.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>
#include <cstring>

#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "VuzConfigMgr.h"
#include "VuzDeviceRegistry.h"
#include "VuzSecurityMgr.h"
#include "vuz_t28181_lens.h"
#include "vuz_t28181_sdk.h"
#include "vuz_t28181_snapshot_mgr.h"

unsigned int ulT28181RegLockSec = 300;
unsigned int ulT28181RegMaxinumToLock = 3;
unsigned int ulT28181RegMaxinumToSendDeviceAbility = 2;

namespace {

bool IsSha256(const std::string& algorithm) {
    return algorithm == "SHA-256" || algorithm == "sha-256" || algorithm == "SHA256" || algorithm == "sha256";
}

}  // namespace

CT28181Dev::CT28181Dev(const std::string& strIP, uint16_t& nPort, const std::string& strUserName,
                       const std::string& strPasswd, const std::string& strRegPasswd, const std::string& strConnectID,
                       const std::string& strDevID)
    : CAdapterDevBase(strIP, nPort, strUserName, strPasswd, strDevID),
      m_strT28181DevID(strConnectID),
      m_strRegPasswd(strRegPasswd) {}

CT28181Dev::~CT28181Dev() {
    ClearVecStrDevID();
    {
        std::lock_guard<std::mutex> lock(m_mutexMapCatalogSearch);
        m_mapCatalogSearch.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutexMapCatalogNotify);
        m_mapCatalogNotify.clear();
    }
    m_bCatalogHasGot = false;
    m_nCatalogSum = 0;
    m_CatalogParseInvalidNum = 0;
}

std::string CT28181Dev::idToString() const { return "T28181|" + m_strT28181DevID + "|" + m_strMainDevID; }

int CT28181Dev::Init() {
    if (m_bDeviceInfoStatus.load()) {
        if (GetDevSipProtocolType() == DEV_SIP_PROTOCOL_TYPE_T28181 &&
            static_cast<unsigned int>(m_nSendDevAbilityReqCount.load()) >= ulT28181RegMaxinumToSendDeviceAbility) {
            KEP_LOGLINE_INFO("T28181 device init.",
                             "[%s]Send DeviceInfo query message %u times without response, use default values.",
                             idToString().c_str(), ulT28181RegMaxinumToSendDeviceAbility);
            m_nSendDevAbilityReqCount = 0;
            if (HandleSendDevAbilityReqTimeOut() != 0) {
                KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 device init.",
                                  "handle send device ablity request timeout failed, device[%s].",
                                  m_strMainDevID.c_str());
                return KEP_FAIL;
            }
        }
        SendSipDevAbilityReq();
    }
    if (!GetLoginStatus()) return KEP_VUZ_DEV_UNREGISTER_ERROR;
    if (m_bCatalogHasGot.load()) {
        KEP_LOGLINE_INFO("T28181 device init.", "[%s]Login state is true.", idToString().c_str());
        return 0;
    }
    KEP_LOGLINE_INFO("T28181 device init.", "[%s]Login state set true ,but no Catalog messages recieved.",
                     idToString().c_str());
    m_bCatalogHasGot = true;
    return KEP_FAIL;
}

int CT28181Dev::SendHeartbeat() {
    const char title[] = "T28181 device send heart beat failed.";
    if (!GetLoginStatus()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "T28181 device[%s] login state is false.", m_strMainDevID.c_str());
        return KEP_FAIL;
    }
    const int64_t now = BP::OSTime::Time();
    if (now - static_cast<int64_t>(m_tStatusUpdateTime.load()) > 2 * CT28181SDK::GetHeartBeatTime()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "T28181 device[%s] keep alive timeout.", m_strMainDevID.c_str());
        {
            std::lock_guard<std::mutex> lock(m_mutexMapCatalogSearch);
            m_mapCatalogSearch.clear();
        }
        m_nCatalogSum = 0;
        m_bCatalogHasGot = false;
        return KEP_FAIL;
    }
    const time_t last = m_tCatalogScriTime.load();
    if (last == 0 || now - static_cast<int64_t>(last) > 3600) {
        m_tCatalogScriTime = static_cast<time_t>(now);
        sendCatalogSubscribe();
    }
    return 0;
}

int CT28181Dev::ResetLogin() {
    KEP_LOGLINE_INFO("T28181 device reset login state to false.", "T28181 device id is [%s].", m_strMainDevID.c_str());
    SetLoginStatus(false);
    m_tStatusUpdateTime = 0;
    m_tCatalogScriTime = 0;
    {
        std::lock_guard<std::mutex> lock(m_authMutex);
        m_nRegFailCount = 0;
        m_devLockTime = 0;
        m_failBySource.clear();
    }
    m_nSendDevAbilityReqCount = 0;
    m_nCatalogSum = 0;
    m_bDeviceInfoStatus = false;
    return 0;
}

void CT28181Dev::SetLoginStatus(bool login) {
    CAdapterDevBase::SetLoginStatus(login);
    if (!GetLoginStatus()) {
        std::lock_guard<std::mutex> lock(m_mutexMapCatalogSearch);
        m_mapCatalogSearch.clear();
        m_nCatalogSum = 0;
    }
}

int CT28181Dev::CreateLens(const char* lensId, const short& channelNo, CAdapterDevBase*& pDev,
                           CAdapterLensBase*& pLens) {
    pLens = nullptr;
    CAdapterDevBase* parent = pDev != nullptr ? pDev : this;
    CT28181Lens* lens = new (std::nothrow) CT28181Lens(lensId == nullptr ? "" : lensId, channelNo, *parent);
    if (lens == nullptr) {
        errno = ENOMEM;
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 device create lens failed.", "ACE new lens failed, t28181 device[%s].",
                          m_strMainDevID.c_str());
        return KEP_FAIL;
    }
    pLens = lens;
    return 0;
}

int CT28181Dev::ClearAdapterInfo() {
    KepVesk::SipStack::SipStackAgentClient* client = KepVesk::SipStack::GetAgentClient();
    if (client != nullptr) client->DeleteAgentMsgHandlerWithDeviceID(m_strT28181DevID);
    if (CT28181SDK::Instance() != nullptr) CT28181SDK::Instance()->RemoveT28181Dev(m_strT28181DevID);
    return 0;
}

bool CT28181Dev::IsAllowSendAlarm() {
    const int64_t now = BP::OSTime::Time();
    return static_cast<int64_t>(m_uiLastAlarmTime) < now && now - static_cast<int64_t>(m_uiLastAlarmTime) > 1;
}

// The lock is kept per source address: failures under the device's code from
// one host lock that host only, so a stranger who knows the code cannot lock
// the real device out. The per-code count stays for reporting.
bool CT28181Dev::CheckLockState(const std::string& sourceIp) {
    std::lock_guard<std::mutex> lock(m_authMutex);
    auto it = m_failBySource.find(sourceIp);
    if (it == m_failBySource.end() || it->second.count < ulT28181RegMaxinumToLock) return false;
    if (BP::OSTime::Time() - static_cast<int64_t>(it->second.lockTime) <= static_cast<int64_t>(ulT28181RegLockSec)) {
        return true;
    }
    m_failBySource.erase(it);
    m_nRegFailCount = 0;
    m_devLockTime = 0;
    return false;
}

void CT28181Dev::AddAuthFailedCount(const std::string& sourceIp) {
    std::lock_guard<std::mutex> lock(m_authMutex);
    const time_t now = static_cast<time_t>(BP::OSTime::Time());
    ++m_nRegFailCount;
    if (static_cast<uint32_t>(m_nRegFailCount) >= ulT28181RegMaxinumToLock) m_devLockTime = now;
    // Bounded: a flood from many addresses forgets the oldest unlocked ones.
    if (m_failBySource.size() >= 1024 && m_failBySource.find(sourceIp) == m_failBySource.end()) {
        for (auto it = m_failBySource.begin(); it != m_failBySource.end(); ++it) {
            if (it->second.count < ulT28181RegMaxinumToLock) {
                m_failBySource.erase(it);
                break;
            }
        }
    }
    SourceFailures& source = m_failBySource[sourceIp];
    ++source.count;
    if (source.count >= ulT28181RegMaxinumToLock) source.lockTime = now;
}

int CT28181Dev::GetRegFailCount() const {
    std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(m_authMutex));
    return m_nRegFailCount;
}

int CT28181Dev::authDev(const AuthorizationInfoDigest& authInfo, const std::string& response, const std::string& devIP,
                        unsigned short devPort, const std::string& algorithm) {
    char password[256] = {0};
    std::string stored;
    {
        std::lock_guard<std::mutex> lock(m_authMutex);
        stored = m_strRegPasswd;
    }
    if (CSecurityMgr::Instance().DecryptString(stored.c_str(), password, sizeof(password)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Device authorizate.", "[%s]decrypt password failed.", idToString().c_str());
        return KEP_FAIL;
    }
    KEP_LOGLINE_DEBUG("CT28181Dev::authDev, hash Algorithm %s.", algorithm.c_str());
    const bool ok = IsSha256(algorithm) ? VuzAuthUtils::DigestAccessAuthenSHA256(authInfo, password, response)
                                        : VuzAuthUtils::DigestAccessAuthenMD5(authInfo, password, response);
    volatile char* wipe = password;
    for (size_t i = 0; i < sizeof(password); ++i) wipe[i] = 0;
    if (!ok) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "CT28181Dev::authDev", "failed to pass authorization, dev id %s.",
                          idToString().c_str());
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO("CT28181Dev::authDev", "succeed to pass access authorization, dev id %s", idToString().c_str());
    SetIP(devIP);
    SetPort(devPort);
    std::string user = authInfo.m_userName;
    if (user.find('@') == std::string::npos) user += "@" + authInfo.m_realm;
    SetUserName(user);
    std::lock_guard<std::mutex> lock(m_authMutex);
    m_nRegFailCount = 0;
    m_devLockTime = 0;
    m_failBySource.erase(devIP);
    return 0;
}

int CT28181Dev::authGB35114Dev(const std::string& devIP, unsigned short devPort) {
    SetIP(devIP);
    SetPort(devPort);
    {
        std::lock_guard<std::mutex> lock(m_authMutex);
        m_nRegFailCount = 0;
        m_devLockTime = 0;
        m_failBySource.erase(devIP);
    }
    KEP_LOGLINE_INFO("T28181 device authorizate succeed.", "T28181 device id is [%s].", m_strMainDevID.c_str());
    return 0;
}

void CT28181Dev::updateKeepaliveTime() { m_tStatusUpdateTime = static_cast<time_t>(BP::OSTime::Time()); }
void CT28181Dev::updateGenRandom1Time() { m_tGenRandom1Time = static_cast<time_t>(BP::OSTime::Time()); }

void CT28181Dev::setRandom1(const std::string& random) {
    std::lock_guard<std::mutex> lock(m_valueMutex);
    strRandom1 = random;
}

std::string CT28181Dev::getRandom1() {
    std::lock_guard<std::mutex> lock(m_valueMutex);
    return strRandom1;
}

void CT28181Dev::setKeyVersion(const std::string& version) {
    std::lock_guard<std::mutex> lock(m_valueMutex);
    strKeyVersion = version;
}

std::string CT28181Dev::getKeyVersion() {
    std::lock_guard<std::mutex> lock(m_valueMutex);
    return strKeyVersion;
}

void CT28181Dev::SetContactIP(const std::string& ip) {
    std::lock_guard<std::mutex> lock(m_valueMutex);
    m_contactIP = ip;
}

std::string CT28181Dev::GetContactIP() {
    std::lock_guard<std::mutex> lock(m_valueMutex);
    return m_contactIP;
}

void CT28181Dev::setRegPasswd(const std::string& encrypted) {
    std::lock_guard<std::mutex> lock(m_authMutex);
    m_strRegPasswd = encrypted;
}

int CT28181Dev::SetTimePara(const PU_TIME_CONF_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Dev::GetTimePara(PU_TIME_CONF_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Dev::SetNetPara(const PU_NET_CONF_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Dev::GetNetPara(PU_NET_CONF_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Dev::Upgrade(UPGRADE_PARAM&) { return 0; }
int CT28181Dev::GetSerialInfo(PU_SERIAL_CONF_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Dev::SetSerialInfo(const PU_SERIAL_CONF_STRU&) { return 0; }
int CT28181Dev::SetAlarmOutParam(const PU_ALARM_SWITCH_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Dev::GetAlarmOutParam(PU_ALARM_SWITCH_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Dev::SetAlarmInParam(const PU_ALARM_SWITCH_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Dev::GetAlarmInParam(PU_ALARM_SWITCH_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Dev::SetAlarmOutState(const PU_ALARM_SWITCH_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CT28181Dev::GetPuLogInfo(PU_VUZ_LOG_INFO&, std::list<std::string>&) { return KEP_VUZ_DEV_UN_SUPPORT; }
// The image unit names the channel by its platform code; the device knows it
// by its GB/T 28181 code, found among the catalog's channels. A code that
// names no catalog channel is kept as it came.
int CT28181Dev::VcuGetUploadImgRsp(PU_UPLOAD_IMAGE_RSP& rsp) {
    const std::string camera(rsp.stCameraCode, strnlen(rsp.stCameraCode, sizeof(rsp.stCameraCode)));
    IVuzDeviceRegistry* registry = VuzGetDeviceRegistry();
    if (registry != nullptr) {
        std::vector<std::string> channels;
        {
            std::lock_guard<std::mutex> lock(m_mutexMapCatalogSearch);
            for (const auto& entry : m_mapCatalogSearch) channels.push_back(entry.first);
        }
        for (const std::string& channel : channels) {
            if (channel == camera || registry->getPlatformCodeByConnectId(channel) != camera) continue;
            if (channel.size() >= sizeof(rsp.stCameraCode)) {
                KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 upload image answer.",
                                  "strncpy_s to stCameraCode failed! return: %d", 1);
                return 1;
            }
            std::memset(rsp.stCameraCode, 0, sizeof(rsp.stCameraCode));
            std::memcpy(rsp.stCameraCode, channel.c_str(), channel.size());
            break;
        }
    }
    return T28181SnapshotMgr::GetInstance()->HandleGetUploadPicURLResponse(rsp, GetIP(), GetPort());
}
int CT28181Dev::SetAlarmLinkagePara(const char*, const std::list<PU_ALARM_LINKAGE_INFO_STRU>&) { return KEP_FAIL; }
