#include "vuz_t28181_sdk.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include <ace/Guard_T.h>
#include <ace/Message_Block.h>
#include <ace/Thread_Manager.h>

#include "BPDirectory.h"
#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "VuzConfigMgr.h"
#include "VuzUtility.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_dev_tables.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_record_session.h"
#include "vuz_t28181_sip_handler.h"
#include "vuz_t28181_snapshot_mgr.h"

using KepVesk::SipStack::GetAgentClient;
using KepVesk::SipStack::GetAgentMgr;
using KepVesk::SipStack::SipStackAgentClient;
using KepVesk::SipStack::SipStackAgentMsg;

std::atomic<int32_t> CT28181SDK::m_nRun{-1};
int64_t CT28181SDK::m_tHeartBeatTime = 90;
ADAPTER_COMMON_MESSAGE_CALLBACK* CT28181SDK::m_pComMsgCallback = nullptr;
ADAPTER_ALARM_CALLBACK* CT28181SDK::m_pAlarmCallback = nullptr;
ADAPTER_SIP_MESSAGE_CALLBACK* CT28181SDK::m_pMsgCallback = nullptr;
ADAPTER_MEDISSTATUS_MESSAGE_CALLBACK* CT28181SDK::m_pMedisStatusCallback = nullptr;
CT28181SDK* CT28181SDK::m_pSdkInstance = nullptr;
uint32_t CT28181SDK::T28181CmdSn = 0;
uint32_t CT28181SDK::T28181RecordSearchCmdSn = 100000;
ACE_Thread_Mutex CT28181SDK::m_SnMutex;
ACE_Thread_Mutex CT28181SDK::m_RecordSearchSnMutex;

namespace {

std::string Conf(const char* name, const char* def) { return CVuzConfigMgr::Instance()->GetConfValue(name, def); }

// A decimal of 1 to 7 digits from 1 to 1000000; false otherwise.
bool ReadQueueSize(const std::string& text, uint64_t& out) {
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned long v = std::strtoul(text.c_str(), nullptr, 10);
    if (v < 1 || v > 1000000) return false;
    out = v;
    return true;
}

}  // namespace

extern "C" int CreateSDK(CAdapterSdkBase** sdk) {
    if (sdk == nullptr) return 1;
    if (CT28181SDK::Instance() != nullptr) {
        *sdk = CT28181SDK::Instance();
        KEP_LOGLINE_INFO("No need to alloc t28181 sdk instance, succeed to create quorv sdk.", "%s", "");
        return 0;
    }
    CT28181SDK* created = new (std::nothrow) CT28181SDK();
    if (created == nullptr) {
        errno = ENOMEM;
        KEP_LOGLINE_ERROR(1, "Alloc t28181 sdk failed.", "Ace_Error is [%d].", errno);
        return KEP_ALLOC_MEMORY_ERROR;
    }
    *sdk = created;
    CT28181SDK::Instance(created);
    return 0;
}

CT28181SDK* CT28181SDK::Instance() { return m_pSdkInstance; }

void CT28181SDK::Instance(CT28181SDK* sdk) { m_pSdkInstance = sdk; }

CT28181SDK::CT28181SDK() {
    uint32_t heartbeat = static_cast<uint32_t>(std::atoi(Conf("VUZ_SIP_HEARTBEAT_TIME", "90").c_str()));
    m_tHeartBeatTime = heartbeat < 90 ? 90 : heartbeat;
    // The device settings, taken once per SDK object (numbers as atoi reads them).
    ulT28181RegLockSec = static_cast<unsigned int>(std::atoi(Conf("T28181_REG_LOCK_SEC", "300").c_str()));
    ulT28181RegMaxinumToLock = static_cast<unsigned int>(std::atoi(Conf("T28181_REG_MAXINUM_TO_LOCK", "3").c_str()));
    ulT28181RegMaxinumToSendDeviceAbility =
        static_cast<unsigned int>(std::atoi(Conf("T28181_REG_MAXINUM_TO_SEND_DEVICEABILITY", "2").c_str()));
}

CT28181SDK::~CT28181SDK() {
    CVuzConfigMgr::FreeAlarmMappings(m_T28181AlarmInfoMap);
    GetAgentMgr()->UnInit();
    if (m_bWorkerStarted) {
        m_nRun.store(0);
        // The worker waits in dequeue without a time limit: deactivating the
        // queue wakes it with an error, and it then sees the stop request.
        if (m_pSipQueue != nullptr) m_pSipQueue->deactivate();
        while (m_nRun.load() != -1) {
            ACE_OS::sleep(ACE_Time_Value(0, 20000));
        }
        ACE_Thread_Manager::instance()->join(m_workerTid);
    }
    if (m_pSipQueue != nullptr) {
        m_pSipQueue->activate();
        ACE_Message_Block* block = nullptr;
        ACE_Time_Value now(ACE_Time_Value::zero);
        while (!m_pSipQueue->is_empty() && m_pSipQueue->dequeue_head(block, &now) >= 0) {
            delete static_cast<SipStackAgentMsg*>(static_cast<void*>(block->base()));
            block->release();
        }
        delete m_pSipQueue;
    }
    m_pSipQueue = nullptr;
    delete m_sipHandler;
    m_sipHandler = nullptr;
    m_bInit = false;
    if (m_pSdkInstance == this) m_pSdkInstance = nullptr;
}

bool CT28181SDK::Init(const char* ip) {
    KEP_LOGLINE_INFO("Init t28181 sdk begin.", "%s", "");
    if (m_bInit) {
        KEP_LOGLINE_INFO("T28181 sdk no need init again.", "%s", "Sucess to init t28181.");
        return true;
    }
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(1, "CT28181SDK get config directory failed", "%s", "");
        return false;
    }
    CVuzConfigMgr::Instance()->LoadAlarmMappingsConfig((dir + "/alarm/vantor_t28181_alarm_config.xml").c_str(),
                                                       m_T28181AlarmInfoMap);
    if (!InitServer(ip)) {
        KEP_LOGLINE_ERROR(1, "CT28181SDK Init sipstack server failed", "%s", "");
        return false;
    }
    if (m_sipHandler == nullptr) registerHandler(new (std::nothrow) CT28181SipHandler());
    if (!m_bWorkerStarted && createSipMsgProc() != 0) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk failure to init.", "%s", "Create sip msg proc failed.");
        return false;
    }
    m_bInit = true;
    KEP_LOGLINE_INFO("Succeed to init t28181 sdk.", "%s", "");
    return true;
}

int CT28181SDK::ParseT28181SipInitCfg(KepVesk::SipStack::SipStackAgentCfg& cfg, uint64_t& maxQueue,
                                      const char* listenIp) {
    KEP_LOGLINE_INFO("Load t28181 config from XML file.", "%s", "");
    if (listenIp != nullptr && listenIp[0] != '\0') {
        cfg.m_strLocalIP = listenIp;
        cfg.m_strContactIP = listenIp;
        KEP_LOGLINE_INFO("Load t28181 config from XML file.", "ip address is:%s", listenIp);
    } else {
        cfg.m_strLocalIP = Conf("VUZ_MESSAGE_IP", "127.0.0.1");
        cfg.m_strContactIP = Conf("VUZ_MESSAGE_IP", "127.0.0.1");
    }
    cfg.m_strLocalPort = Conf("VUZ_SIP_SERVER_PORT", "5080");
    cfg.m_strContactPort = Conf("VUZ_SIP_SERVER_PORT", "5080");
    cfg.m_strServerID = Conf("VUZ_SIP_SERVER_ID", "22335990000000000001");
    const std::string queue = Conf("SIP_QUEUE_SIZE", "1000");
    if (!ReadQueueSize(queue, maxQueue)) {
        // A negative or non-numeric text would give an unbounded or empty queue.
        KEP_LOGLINE_ERROR(1, "Load t28181 config from XML file.",
                          "SIP_QUEUE_SIZE [%s] is not a number from 1 to 1000000", queue.c_str());
        return 1;
    }
    return 0;
}

bool CT28181SDK::InitServer(const char* listenIp) {
    KepVesk::SipStack::SipStackAgentCfg cfg;
    uint64_t maxQueue = UINT64_MAX;
    if (ParseT28181SipInitCfg(cfg, maxQueue, listenIp) != 0) return false;
    m_uiSipQueueLimit = static_cast<size_t>(maxQueue);
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(1, "InitServer get config directory failed", "%s", "");
        return false;
    }
    if (!GetAgentMgr()->Init(cfg, maxQueue, dir + "/sipstack_config.xml")) {
        KEP_LOGLINE_ERROR(1, "InitServer", "%s", "SipStack::AgentMgr::Init failed");
        return false;
    }
    return true;
}

int CT28181SDK::ModifyListenIp(const std::string& ip) {
    const std::string copy = ip;
    int result = GetAgentMgr()->ModifyListenIp(copy);
    KEP_LOGLINE_INFO("T28181 sdk modify listen ip.", "T28181 sdk modify listen ip[%s], result[%d].", copy.c_str(),
                     result);
    return result;
}

KEP_INT32 CT28181SDK::setSipStackLogSwitch(KEP_UINT32 on) {
    if (on > 1) return 1;
    GetAgentMgr()->SetLogSwitch(on);
    KEP_LOGLINE_DEBUG("ModSipStackConfig, set Sipstack logswitch to [%u]", on);
    return 0;
}

void CT28181SDK::SetCommonMessageCallback(ADAPTER_COMMON_MESSAGE_CALLBACK* func) { m_pComMsgCallback = func; }
void CT28181SDK::SetAlarmMessageCallback(ADAPTER_ALARM_CALLBACK* func) { m_pAlarmCallback = func; }
void CT28181SDK::SetSipMessageCallback(ADAPTER_SIP_MESSAGE_CALLBACK* func) { m_pMsgCallback = func; }
void CT28181SDK::SetMedisStatusMessageCallback(ADAPTER_MEDISSTATUS_MESSAGE_CALLBACK* func) {
    m_pMedisStatusCallback = func;
}

int CT28181SDK::registerHandler(KepVesk::SipStack::SipStackAgentMsgHandler* handler) {
    m_sipHandler = handler;
    return 0;
}

int CT28181SDK::createSipMsgProc() {
    m_pSipQueue = nullptr;
    m_pSipQueue = new (std::nothrow) T28181_SIP_QUEUE(16384, 16384);
    if (m_pSipQueue == nullptr) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "T28181 sdk create ace message queue failed.", "Ace error[%d].",
                          errno);
        return KEP_ALLOC_MEMORY_ERROR;
    }
    m_nRun.store(1);
    ACE_thread_t tid = 0;
    if (ACE_Thread_Manager::instance()->spawn(&CT28181SDK::handleSipMsg, nullptr, THR_NEW_LWP | THR_JOINABLE, &tid) ==
        -1) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk failed to spawn.", "Ace error[%d].", errno);
        return 1;
    }
    m_bWorkerStarted = true;
    m_workerTid = tid;
    CVuzUtility::Instance().pthreadSetThreadname(static_cast<unsigned long>(tid), "T28181MsgProc");
    return 0;
}

ACE_THR_FUNC_RETURN CT28181SDK::handleSipMsg(void*) {
    CT28181SDK* sdk = Instance();
    T28181_SIP_QUEUE* queue = sdk == nullptr ? nullptr : sdk->getSipQueue();
    if (queue == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pMsgQueue is null.", "%s", "Make sure there is something wrong");
        m_nRun.store(-1);
        return 0;
    }
    do {
        ACE_Message_Block* block = nullptr;
        if (queue->dequeue_head(block) < 0) {
            if (m_nRun.load() == 1) KEP_LOGLINE_ERROR(1, "T28181 sdk failed to dequeue sip msg.", "%s", "");
            continue;
        }
        if (block == nullptr) {
            KEP_LOGLINE_ERROR(1, "T28181 sdk invalid sip msg.", "%s", "");
            continue;
        }
        SipStackAgentMsg* msg = static_cast<SipStackAgentMsg*>(static_cast<void*>(block->base()));
        sdk->DispatchSipMsg(msg);
        delete msg;
        block->release();
    } while (m_nRun.load() == 1);
    m_nRun.store(-1);
    return 0;
}

int CT28181SDK::DispatchSipMsg(SipStackAgentMsg* msg) {
    if (msg == nullptr) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk dispatch sip msg failed.", "%s", "The param is invalid.");
        return 1;
    }
    switch (msg->GetType()) {
        case KepVesk::SipStack::SIP_STACK_TYPE_REGISTER:
            handleRegist(msg);
            break;
        case KepVesk::SipStack::SIP_STACK_TYPE_UNREGISTER:
            UnBindVkekMap(msg->GetFrom());
            UnBindDevSipPRoTypeMap(msg->GetFrom());
            break;
        case KepVesk::SipStack::SIP_STACK_TYPE_MESSAGE:
            DoMessage(msg);
            break;
        case KepVesk::SipStack::SIP_STACK_TYPE_NOTIFY:
            DoNotify(msg);
            break;
        default:
            break;
    }
    return 0;
}

void CT28181SDK::DoMessage(SipStackAgentMsg* msg) {
    if (msg->GetBody().empty()) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk do msg failed.", "%s", "The param is invalid.");
        return;
    }
    const std::string& cmd = msg->GetBodyCode();
    if (cmd == "Alarm") {
        HandleAlarmNotify(msg);
    } else if (cmd == "Keepalive") {
        handleKeepalive(msg);
    } else if (cmd == "DeviceInfo") {
        handleDeviceInfo(msg);
    } else if (cmd == "DeviceControl") {
        handleDeviceControlResp(msg);
    } else if (cmd == "Catalog") {
        handleDeviceCatalogResp(msg);
    } else if (cmd == "ConfigDownload") {
        handleConfigDownload(msg);
    } else if (cmd == "PresetQuery") {
        handlePresetQuery(msg);
    } else if (cmd == "HomePositionQuery") {
        handleHomePositionQuery(msg);
    } else if (cmd == "MobilePosition") {
        HandleMobilePositionNotify(msg);
    } else if (cmd == "RecordInfo") {
        RecordSessionMgr::GetInstance()->HandleRecordInfoResponse(msg);
    } else if (cmd == "MediaStatus") {
        handleMediaStutus(msg);
    } else if (cmd == "GetPicURL") {
        T28181SnapshotMgr::GetInstance()->HandleGetPicURLRequest(msg);
    } else if (cmd == "UploadPic") {
        T28181SnapshotMgr::GetInstance()->HandleUploadPicCompletedNotify(msg);
    }
}

void CT28181SDK::DoNotify(SipStackAgentMsg* msg) {
    if (msg->GetBody().empty()) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk do notify failed.", "%s", "The param is invalid.");
        return;
    }
    const std::string& cmd = msg->GetBodyCode();
    if (cmd == "Alarm") {
        HandleAlarmNotify(msg);
    } else if (cmd == "MobilePosition") {
        HandleMobilePositionNotify(msg);
    } else if (cmd == "Catalog") {
        HandleCatalogNotify(msg);
    } else {
        KEP_LOGLINE_ERROR(1, "T28181 sdk do notify failed.", "%s", "Sip data is invalid.");
    }
}

int CT28181SDK::CreateDevice(const MainDeviceInfo& info, CAdapterDevBase*& dev) {
    CT28181Dev* existing = nullptr;
    if (GetDevInfo(info.szConnectID, existing) == 0) {
        KEP_LOGLINE_ERROR(1, "Create device failed.", "[T28181|%s|%s]Devices with the same code already exist.",
                          info.szDevID, info.szConnectID);
        return 1;
    }
    uint16_t port = info.nPort;
    CT28181Dev* created = new (std::nothrow) CT28181Dev(info.szIP, port, info.szUserName, info.szPassword,
                                                        info.szRegPassword, info.szConnectID, info.szDevID);
    if (created == nullptr) {
        errno = ENOMEM;
        KEP_LOGLINE_ERROR(1, "Create device failed.", "[T28181|%s|%s]Ace new device failed, errno[%d].", info.szDevID,
                          info.szConnectID, errno);
        return 1;
    }
    if (AddT28181Dev(info.szConnectID, created) != 0) {
        delete created;
        dev = nullptr;
        return 1;
    }
    KEP_LOGLINE_INFO("Create device.", "[T28181|%s|%s]Succeed to create a device.", info.szDevID, info.szConnectID);
    dev = created;
    return 0;
}

int CT28181SDK::GetDevInfo(const char* connectId, CT28181Dev*& dev) {
    if (connectId == nullptr || connectId[0] == '\0') return 1;
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_T28181DevMapMutex);
    if (!guard.locked()) return 1;
    auto it = m_T28181DevMap.find(connectId);
    if (it != m_T28181DevMap.end()) dev = it->second;
    return dev != nullptr ? 0 : 1;
}

std::string CT28181SDK::getDevIdByConnectId(const std::string& connectId) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_T28181DevMapMutex);
    if (!guard.locked()) return connectId;
    auto it = m_T28181DevMap.find(connectId);
    return it == m_T28181DevMap.end() || it->second == nullptr ? connectId : it->second->GetMainDevID();
}

std::string CT28181SDK::GetT28181CmdSn() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_SnMutex);
    const uint32_t modulus = static_cast<uint32_t>(std::atoi(Conf("T28181_SN_MAX_ALLOT_COUNT", "3000").c_str()));
    if (modulus == 0) {
        KEP_LOGLINE_ERROR(1, "T28181_SN_MAX_ALLOT_COUNT is invalid.", "%s", "");
    } else {
        T28181CmdSn = (T28181CmdSn + 1) % modulus;
    }
    char text[10] = {0};
    int n = std::snprintf(text, sizeof(text), "%d", static_cast<int>(T28181CmdSn));
    if (n < 0 || n >= static_cast<int>(sizeof(text))) {
        KEP_LOGLINE_ERROR(1, " CT28181SDK::GetT28181CmdSn. ", "%s", "snprintf_s szTemp failed");
        return std::string();
    }
    return text;
}

std::string CT28181SDK::GetT28181RecordSearchSn() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_RecordSearchSnMutex);
    T28181RecordSearchCmdSn = ((T28181RecordSearchCmdSn + 1) % 100000) + 100000;
    return std::to_string(T28181RecordSearchCmdSn);
}

std::string CT28181SDK::getT28181CallId() {
    std::time_t now = static_cast<std::time_t>(BP::OSTime::Instance()->Time());
    std::tm utc{};
    gmtime_r(&now, &utc);
    const std::string sn = GetT28181CmdSn();
    char text[24] = {0};
    int n = std::snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d%s", utc.tm_year + 1900, utc.tm_mon + 1,
                          utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, sn.c_str());
    if (n < 0 || n >= static_cast<int>(sizeof(text))) {
        KEP_LOGLINE_ERROR(1, " CT28181SDK::getT28181CallId. ", "%s", "snprintf_s strTmpID failed");
        return std::string();
    }
    return std::string(text) + "@" + Conf("VUZ_MESSAGE_IP", "127.0.0.1");
}
