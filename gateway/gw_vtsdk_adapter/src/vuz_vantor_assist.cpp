// Multi-machine assistance of CVantorDev: communities of an entry camera,
// the subscription to its analysis data, the slave cameras' log-ins and the
// relay of the data to them; JSON platform tasks.
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "BPToolHelp.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "VuzSecurityMgr.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "boundsafe.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_sdk.h"

namespace {

// The text of a child element of the current level, or null.
const char* Child(VESK::CXml& xml, const char* name) {
    if (!xml.FindElem(name)) return nullptr;
    const char* v = xml.GetElemValue();
    return v == nullptr ? "" : v;
}

void Copy(char* dst, size_t size, const char* src) { KEP_SNPRINTF(dst, size, size - 1, "%s", src); }

bool Later(const struct timeval& a, const struct timeval& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_usec > b.tv_usec);
}

}  // namespace

void CVantorDev::initMultiAssistInfo(_MULTI_MACHINE_ASSIST_INFO& info) {
    memset(info.szCommunityId, 0, sizeof(info.szCommunityId));
    memset(info.szCommunityName, 0, sizeof(info.szCommunityName));
    memset(info.szEntryIpcCode, 0, sizeof(info.szEntryIpcCode));
    info.ulMaxWarningRate = 0;
    info.ulMinWarningRate = 0;
    info.ulMaxWarningNum = 0;
    info.bEnableFlag = 0;
    info.stlListIpcInfo.clear();
    info.mapLogid.clear();
}

int CVantorDev::parseAddCommunityInfo(const std::string& body, _MULTI_MACHINE_ASSIST_INFO& info) {
    VESK::CXml xml(nullptr);
    if (body.empty() || !xml.Parse(body.c_str()) || !xml.IntoElem()) return 1;
    const char* id = Child(xml, "CommunityId");
    if (id == nullptr) return 1;
    Copy(info.szCommunityId, sizeof(info.szCommunityId), id);
    {
        std::lock_guard<std::mutex> lock(m_MutexmapMutilAssistInfo);
        m_strCommunityId = id;
    }
    const char* name = Child(xml, "CommunityName");
    const char* entry = Child(xml, "EntryIpcCode");
    const char* maxRate = Child(xml, "MaxWarningRate");
    const char* minRate = Child(xml, "MinWarningRate");
    const char* maxNum = Child(xml, "MaxWarningNum");
    const char* enable = Child(xml, "EnableFlag");
    if (name == nullptr || entry == nullptr || maxRate == nullptr || minRate == nullptr || maxNum == nullptr ||
        enable == nullptr)
        return 1;
    Copy(info.szCommunityName, sizeof(info.szCommunityName), name);
    Copy(info.szEntryIpcCode, sizeof(info.szEntryIpcCode), entry);
    info.ulMaxWarningRate = strtoull(maxRate, nullptr, 10);
    info.ulMinWarningRate = strtoull(minRate, nullptr, 10);
    info.ulMaxWarningNum = strtoull(maxNum, nullptr, 10);
    info.bEnableFlag = BP::CToolHelp::StrToInt(enable, false) != 0 ? 1 : 0;
    if (!xml.FindElem("SlaveIpcList") || !xml.IntoElem() || !xml.FindElem("IpcInfo")) return 1;
    do {
        if (!xml.IntoElem()) {
            KEP_LOGLINE_WARN("VantorDev parseAddCommunityInfo", "camera element without children skipped.");
            continue;
        }
        const char* code = Child(xml, "IPCCode");
        const char* ip = Child(xml, "IpAddr");
        const char* port = Child(xml, "IpcPort");
        const char* user = Child(xml, "UserName");
        const char* pwd = Child(xml, "Passwd");
        const char* isEntry = Child(xml, "isEntryIpc");
        xml.OutOfElem();
        if (code == nullptr || ip == nullptr || port == nullptr || user == nullptr || pwd == nullptr ||
            isEntry == nullptr) {
            KEP_LOGLINE_WARN("VantorDev parseAddCommunityInfo", "camera element incomplete, skipped.");
            continue;
        }
        if (strcmp(isEntry, "false") != 0) continue;
        _ASSIST_IPC_INFO ipc;
        memset(&ipc, 0, sizeof(ipc));
        Copy(ipc.szIpcCode, sizeof(ipc.szIpcCode), code);
        Copy(ipc.szIpAddr, sizeof(ipc.szIpAddr), ip);
        ipc.szIpcPort = strtoull(port, nullptr, 10);
        Copy(ipc.szUserName, sizeof(ipc.szUserName), user);
        Copy(ipc.szPasswd, sizeof(ipc.szPasswd), pwd);
        info.stlListIpcInfo.push_back(ipc);
    } while (xml.NextElem());
    return 0;
}

int CVantorDev::parseDeleteCommunityInfo(const std::string& body) {
    VESK::CXml xml(nullptr);
    if (body.empty() || !xml.Parse(body.c_str()) || !xml.IntoElem()) return 1;
    const char* id = Child(xml, "CommunityId");
    if (id == nullptr) return 1;
    std::lock_guard<std::mutex> lock(m_MutexmapMutilAssistInfo);
    m_strCommunityId = id;
    const char* later = Child(xml, "DeleteLater");
    const char* rollBack = Child(xml, "RollBack");
    if (later == nullptr || rollBack == nullptr) return 1;
    m_bDeleteOrModifyCommunity = strcmp(later, "false") == 0;
    m_bRollBackCommunityData = strcmp(rollBack, "true") == 0;
    return 0;
}

int CVantorDev::OperatorCommunitySubscribe(const _MULTI_MACHINE_ASSIST_INFO& info, bool on) {
    PU_PU_AI_SUBS_PARAM subs;
    memset_s(&subs, sizeof(subs), 0, sizeof(subs));
    subs.ulChannelId = StartChannelNo();
    subs.enMMCType = PU_MMC_FACE_RECOG;
    subs.ulComparisonNumMax = info.ulMaxWarningNum;
    subs.ulRecallRateWarningMax = info.ulMaxWarningRate * 100;
    subs.ulRecallRateWarningMin = info.ulMinWarningRate * 100;
    subs.ulCacheDuration = 60;
    subs.bOnOff = on ? 1 : 0;
    subs.puCallBack = &CVantorDev::RdlTransPuPuData;
    subs.pUsrData = this;
    LONG rc = KEP_PU_AI_SetOption(m_Handle, PU_AI_LEVEL_PU_PU, PU_PU_AI_SUBS, &subs, sizeof(subs));
    if (rc == 0) {
        KEP_LOGLINE_INFO("VantorDev OperatorCommunitySubscribe",
                         "KEP_PU_AI_SetOption is called,Entrance Ipc [%s],the enable of Subscribe is %s.",
                         m_strIP.c_str(), on ? "true" : "false");
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(static_cast<int>(rc), "VTSDK: Operator Community Subscribe", "CommunityId[%s] errorNo[%d]",
                      info.szCommunityId, static_cast<int>(no));
    VUZErrorMgr* mgr = VUZErrorMgr::getInstance();
    if (mgr != nullptr)
        mgr->reportHstError(m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "", static_cast<int>(rc),
                            "VTSDK: Operator Community Subscribe", "errorNo[%d], errorMsg[%s].", static_cast<int>(no),
                            KEP_PU_GetErrorMsg(no));
    return static_cast<int>(rc);
}

int CVantorDev::parseLoginPassword(const char* input, const std::string& tranId, char* output, size_t outputSize) {
    if (input == nullptr || output == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorDev parseLoginPassword", "Input Param Is NULL");
        return KEP_PARA_INVALID;
    }
    char in[201] = {0};
    char plain[201] = {0};
    KEP_SNPRINTF(in, sizeof(in), 200, "%s", input);
    int len = 90;
    int rc = CSecurityMgr::Instance().HandleSecurity(in, plain, len, 0, tranId);
    if (rc != 0) {
        KEP_LOGLINE_ERROR(rc, "VantorDev parseLoginPassword", "Handle security fail TransID[%s].", tranId.c_str());
        memset_s(plain, sizeof(plain), 0, sizeof(plain));
        return rc;
    }
    size_t n = strnlen(plain, sizeof(plain));
    if (n >= outputSize) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev parseLoginPassword", "strncpy_s outputString failed!");
        memset_s(plain, sizeof(plain), 0, sizeof(plain));
        return 1;
    }
    memcpy(output, plain, n);
    output[n] = '\0';
    memset_s(plain, sizeof(plain), 0, sizeof(plain));
    return 0;
}

int CVantorDev::LoginIpcList(_MULTI_MACHINE_ASSIST_INFO& info, const std::string& transId) {
    CVantorSDK* sdk = CVantorSDK::Instance();
    for (_ASSIST_IPC_INFO& ipc : info.stlListIpcInfo) {
        if (sdk != nullptr && sdk->FindLocalDev(ipc.szIpcCode) != nullptr) {
            KEP_LOGLINE_INFO("VantorDev LoginIpcList", "Local ipc does not require login, DevID[%s]: ip[%s] .",
                             ipc.szIpcCode, ipc.szIpAddr);
            continue;
        }
        char plain[256] = {0};
        if (parseLoginPassword(ipc.szPasswd, transId, plain, sizeof(plain)) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev LoginIpcList", "DevID[%s]: ip[%s] parse password fail.",
                              ipc.szIpcCode, ipc.szIpAddr);
            memset_s(plain, sizeof(plain), 0, sizeof(plain));
            continue;
        }
        char stored[256] = {0};
        if (CSecurityMgr::Instance().EncryptString(plain, stored, sizeof(stored)) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev LoginIpcList", "Encrypt register password fail.");
            memset_s(plain, sizeof(plain), 0, sizeof(plain));
            return 1;
        }
        memset_s(plain, sizeof(plain), 0, sizeof(plain));
        if (strlen(stored) >= sizeof(ipc.szPasswd)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev LoginIpcList", "strncpy_s ipcInfoItr->szPasswd failed!");
            return 1;
        }
        Copy(ipc.szPasswd, sizeof(ipc.szPasswd), stored);
        if (CSecurityMgr::Instance().DecryptString(ipc.szPasswd, plain, sizeof(plain)) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev LoginIpcList", "decrypt password fail");
            memset_s(plain, sizeof(plain), 0, sizeof(plain));
            return 1;
        }
        ULONG h = KEP_PU_Login(ipc.szIpAddr, ipc.szIpcPort, ipc.szUserName, plain);
        memset_s(plain, sizeof(plain), 0, sizeof(plain));
        if (h == 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev LoginIpcList", "DevID[%s]: login failed, SDK_ErrorNo[%d]",
                              ipc.szIpcCode, static_cast<int>(KEP_PU_GetLastError()));
            continue;
        }
        info.mapLogid[ipc.szIpcCode] = h;
        if (sdk != nullptr) sdk->AddIpcDevHandle(h, std::string(ipc.szIpcCode) + "#" + info.szEntryIpcCode);
    }
    return 0;
}

int CVantorDev::LogoutIpcList(_MULTI_MACHINE_ASSIST_INFO& info) {
    CVantorSDK* sdk = CVantorSDK::Instance();
    for (const _ASSIST_IPC_INFO& ipc : info.stlListIpcInfo) {
        auto it = info.mapLogid.find(ipc.szIpcCode);
        if (it == info.mapLogid.end()) {
            KEP_LOGLINE_INFO("VantorDev LogoutIpcList", "DevID[%s] IP[%s] is current vuz manager,so no need login out",
                             ipc.szIpcCode, ipc.szIpAddr);
            continue;
        }
        if (it->second != 0) {
            if (KEP_PU_Logout(it->second) == 0)
                KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev LogoutIpcList", "DevID[%s] logout failed, SDK_ErrorNo[%d]",
                                  ipc.szIpcCode, static_cast<int>(KEP_PU_GetLastError()));
            if (sdk != nullptr) sdk->RemoveIpcDevHandle(it->second);
        }
        info.mapLogid.erase(it);
    }
    return 0;
}

int CVantorDev::AddMultimachineAssistanceIpc(const std::string& body, const std::string& transId) {
    {
        std::lock_guard<std::mutex> lock(m_MutexmapMutilAssistInfo);
        gettimeofday(&m_tAddAssistInfoTime, nullptr);
    }
    _MULTI_MACHINE_ASSIST_INFO info;
    initMultiAssistInfo(info);
    if (parseAddCommunityInfo(body, info) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev AddMultimachineAssistanceIpc", "save assistInfo from xml failed.");
        return 1;
    }
    int rc = OperatorCommunitySubscribe(info, true);
    if (rc != 0) return rc;
    LoginIpcList(info, transId);
    _MULTI_MACHINE_ASSIST_INFO replaced;
    bool hadOld = false;
    {
        std::lock_guard<std::mutex> lock(m_MutexmapMutilAssistInfo);
        auto it = m_mapMutilAssistInfo.find(info.szCommunityId);
        if (it != m_mapMutilAssistInfo.end()) {
            replaced = it->second;
            hadOld = true;
        }
        m_mapMutilAssistInfo[info.szCommunityId] = info;
    }
    // Slave logins of the replaced record that the new one does not carry.
    if (hadOld) {
        for (auto it = replaced.mapLogid.begin(); it != replaced.mapLogid.end();) {
            if (info.mapLogid.count(it->first) != 0 && info.mapLogid[it->first] == it->second)
                it = replaced.mapLogid.erase(it);
            else
                ++it;
        }
        LogoutIpcList(replaced);
    }
    return 0;
}

int CVantorDev::RemoveCommunityInfo(const std::string& communityId) {
    _MULTI_MACHINE_ASSIST_INFO info;
    {
        std::lock_guard<std::mutex> lock(m_MutexmapMutilAssistInfo);
        auto it = m_mapMutilAssistInfo.find(communityId);
        if (it == m_mapMutilAssistInfo.end()) {
            KEP_LOGLINE_WARN("VantorDev RemoveCommunityInfo",
                             "m_mapMutilAssistInfo not Find CommunityId[%s], Entrance Ipc [%s].", communityId.c_str(),
                             m_strIP.c_str());
            return 0;
        }
        info = it->second;
    }
    int rc = OperatorCommunitySubscribe(info, false);
    if (rc != 0) {
        KEP_LOGLINE_ERROR(rc, "VantorDev RemoveCommunityInfo", "cancel subscription of CommunityId[%s] failed.",
                          communityId.c_str());
        return rc;
    }
    LogoutIpcList(info);
    std::lock_guard<std::mutex> lock(m_MutexmapMutilAssistInfo);
    m_mapMutilAssistInfo.erase(communityId);
    return 0;
}

int CVantorDev::DelMultimachineAssistanceIpc(const std::string& body) {
    if (parseDeleteCommunityInfo(body) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev DelMultimachineAssistanceIpc", "delete assistInfo from xml failed.");
        return 1;
    }
    bool rollBack;
    bool now;
    std::string id;
    {
        std::lock_guard<std::mutex> lock(m_MutexmapMutilAssistInfo);
        rollBack = m_bRollBackCommunityData;
        now = m_bDeleteOrModifyCommunity;
        id = m_strCommunityId;
    }
    if (rollBack) {
        KEP_LOGLINE_INFO("VantorDev DelMultimachineAssistanceIpc",
                         "modify assistInfo  failed ,wait thread Roll back data,return!");
        return 0;
    }
    if (now) {
        RemoveCommunityInfo(id);
        return 0;
    }
    int started = StartHelperThread(&CVantorDev::ModifyCommunityDeleteOldDataThread, "VTDelCommunity");
    if (started != 0) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "VantorDev DelMultimachineAssistanceIpc",
                          "ThreadSemaphore malloc failed. errno[%d], desc[%s]", started, strerror(started));
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_MutexmapMutilAssistInfo);
    gettimeofday(&m_tDelAssistInfoTime, nullptr);
    return 0;
}

void* CVantorDev::ModifyCommunityDeleteOldDataThread(void* arg) {
    KEP_LOGLINE_INFO("VTDelCommunity", "start.");
    sleep(3);
    if (arg == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VTDelCommunity", "pArg is null.");
        return reinterpret_cast<void*>(1);
    }
    std::unique_ptr<std::shared_ptr<VantorDevLife>> share(static_cast<std::shared_ptr<VantorDevLife>*>(arg));
    std::lock_guard<std::mutex> life((*share)->mutex);
    CVantorDev* dev = (*share)->dev;
    if (dev == nullptr) return nullptr;  // the device went away meanwhile
    std::string id;
    bool remove;
    {
        std::lock_guard<std::mutex> lock(dev->m_MutexmapMutilAssistInfo);
        remove = Later(dev->m_tDelAssistInfoTime, dev->m_tAddAssistInfoTime) && !dev->m_bRollBackCommunityData;
        id = dev->m_strCommunityId;
    }
    if (remove) {
        dev->RemoveCommunityInfo(id);
        KEP_LOGLINE_INFO("VTDelCommunity", "multi machine assistance modify success, CommunityId[%s].", id.c_str());
    }
    KEP_LOGLINE_INFO("VTDelCommunity", "end.");
    return nullptr;
}

int CVantorDev::DelOfflineDevHandle(const std::string& cameraCode, const std::string& entryCode) {
    std::lock_guard<std::mutex> lock(m_MutexmapMutilAssistInfo);
    for (auto& kv : m_mapMutilAssistInfo) kv.second.mapLogid.erase(cameraCode);
    if (!m_mapMutilAssistInfo.empty())
        KEP_LOGLINE_INFO("VantorDev DelOfflineDevHandle",
                         "Ipc[%s][%s#%s]  m_mapMutilAssistInfo size [%lu] CommunityId[%s] .", m_strIP.c_str(),
                         cameraCode.c_str(), entryCode.c_str(), static_cast<unsigned long>(m_mapMutilAssistInfo.size()),
                         m_mapMutilAssistInfo.begin()->first.c_str());
    return 0;
}

LONG CVantorDev::RdlTransPuPuData(ULONG identifyId, const PU_PU_AI_TRANS_DATA_PARAM* data, void* /*user*/) {
    CVantorSDK* sdk = CVantorSDK::Instance();
    CVantorDev* entry = nullptr;
    if (sdk == nullptr || data == nullptr || sdk->GetDevInfo(identifyId, entry) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev RdlTransPuPuData", "entrance Ipc not find");
        return 1;
    }
    std::map<std::string, _MULTI_MACHINE_ASSIST_INFO> copy;
    {
        std::lock_guard<std::mutex> lock(entry->m_MutexmapMutilAssistInfo);
        copy = entry->m_mapMutilAssistInfo;
    }
    for (auto& kv : copy) {
        _MULTI_MACHINE_ASSIST_INFO& info = kv.second;
        for (const _ASSIST_IPC_INFO& ipc : info.stlListIpcInfo) {
            auto it = info.mapLogid.find(ipc.szIpcCode);
            uint64_t h = it == info.mapLogid.end() ? 0 : it->second;
            CVantorDev* local = sdk->FindLocalDev(ipc.szIpcCode);
            if (local != nullptr) {
                h = local->GetHandle();
            } else if (h == 0) {
                char plain[256] = {0};
                if (CSecurityMgr::Instance().DecryptString(ipc.szPasswd, plain, sizeof(plain)) != 0) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev RdlTransPuPuData", "decrypt password fail");
                    memset_s(plain, sizeof(plain), 0, sizeof(plain));
                    return 1;
                }
                h = KEP_PU_Login(ipc.szIpAddr, ipc.szIpcPort, ipc.szUserName, plain);
                memset_s(plain, sizeof(plain), 0, sizeof(plain));
                if (h == 0) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev RdlTransPuPuData", "DevID[%s] login failed, SDK_ErrorNo[%d]",
                                      ipc.szIpcCode, static_cast<int>(KEP_PU_GetLastError()));
                    continue;
                }
                {
                    std::lock_guard<std::mutex> lock(entry->m_MutexmapMutilAssistInfo);
                    auto own = entry->m_mapMutilAssistInfo.find(kv.first);
                    if (own != entry->m_mapMutilAssistInfo.end()) own->second.mapLogid[ipc.szIpcCode] = h;
                }
                sdk->AddIpcDevHandle(h, std::string(ipc.szIpcCode) + "#" + info.szEntryIpcCode);
                KEP_LOGLINE_INFO("VantorDev RdlTransPuPuData", "IPC login success. DevCode[%s], DevIp[%s]",
                                 ipc.szIpcCode, ipc.szIpAddr);
            }
            if (h != 0 && KEP_PU_AI_SetOption(h, PU_AI_LEVEL_PU_PU, PU_PU_AI_TRANS_DATA, data, sizeof(*data)) == 0) {
                KEP_LOGLINE_DEBUG("Login Assist Ipc adress[%s], IdentifyID[%lu].", ipc.szIpAddr,
                                  static_cast<unsigned long>(identifyId));
            } else {
                KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev RdlTransPuPuData", "Login Assist Ipc code[%s], IdentifyID[%lu].",
                                  ipc.szIpcCode, static_cast<unsigned long>(identifyId));
            }
        }
    }
    return 0;
}

int CVantorDev::SendJsonMessage2IPC(char* json, const std::string& dataType) {
    if (json == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev SendJsonMessage2IPC", "pNoHitMessage is NULl.");
        return 1;
    }
    KEP_LOGLINE_INFO("VantorDev SendJsonMessage2IPC", "DevID[%s], IP[%s], Handle[%lu], type[%s], length[%lu]",
                     m_strMainDevID.c_str(), m_strIP.c_str(), static_cast<unsigned long>(m_Handle), dataType.c_str(),
                     static_cast<unsigned long>(strlen(json)));
    if (KEP_PU_PlatformTaskAccept(m_Handle, json) == 1) {
        KEP_LOGLINE_INFO("VantorDev SendJsonMessage2IPC", "send %s success.", dataType.c_str());
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_FAIL, "VantorDev SendJsonMessage2IPC", "errorNo[%d], errorMsg[%s]", static_cast<int>(no),
                      KEP_PU_GetErrorMsg(no));
    return 1;
}

size_t CVantorDev::CommunityCount() {
    std::lock_guard<std::mutex> lock(m_MutexmapMutilAssistInfo);
    return m_mapMutilAssistInfo.size();
}

bool CVantorDev::GetCommunity(const std::string& id, _MULTI_MACHINE_ASSIST_INFO& out) {
    std::lock_guard<std::mutex> lock(m_MutexmapMutilAssistInfo);
    auto it = m_mapMutilAssistInfo.find(id);
    if (it == m_mapMutilAssistInfo.end()) return false;
    out = it->second;
    return true;
}
