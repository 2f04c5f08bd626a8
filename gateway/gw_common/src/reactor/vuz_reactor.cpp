#include "VuzReactor.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <pthread.h>

#include <ace/Guard_T.h>
#include <ace/OS_NS_sys_time.h>
#include <ace/OS_NS_unistd.h>
#include <ace/Object_Manager.h>

#include "KepByteOrder.h"
#include "BPMemStat.h"
#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "TransactionMgr.h"
#include "VuzConfigMgr.h"
#include "VuzDeviceRegistry.h"
#include "VuzDeviceSessions.h"
#include "VuzNvrReactor.h"
#include "VuzSessionTable.h"
#include "VuzUtility.h"
#include "ZorvMsgType.h"
#include "zorv_msg_header.h"
#include "KepLogLine.h"

namespace {

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> CmdGuard;

const size_t DEFAULT_STACK_SIZE = 524288;
const char* const DEFAULT_THREAD_NAME = "vuz";
const unsigned int RESPONSE_TYPE_MIN = 0x9000;
const unsigned int MU_TYPE_BITS = 0x0500;
const unsigned int DEVICE_EXCEPTION_TYPE = 1;
// While stopping, the loop thread is woken again at this interval until it has left.
const long STOP_WAIT_USEC = 100000;

bool IsDeleteCmd(unsigned int type) {
    return type == ZORV_DEL_MAIN_DEV_REQ || type == ZORV_DELETE_EXTERN_SYS_REQ ||
           type == ZORV_UNBIND_SUB_DEV_ID_AND_REACTOR;
}

// Begin and end lines of a guarded section, written only when debugging.
class ScopeTrace {
public:
    ScopeTrace(const char* pLogMsg, const std::string& extend) : m_pMsg(pLogMsg), m_extend(extend) {
        if (extend.empty()) {
            KEP_LOGLINE_DEBUG("Begin %s", m_pMsg);
        } else {
            KEP_LOGLINE_DEBUG("Begin %s, The extend info is %s", m_pMsg, m_extend.c_str());
        }
    }
    ~ScopeTrace() { KEP_LOGLINE_DEBUG("End %s, The extend info is %s", m_pMsg, m_extend.c_str()); }

private:
    const char* m_pMsg;
    const std::string& m_extend;
};

}  // namespace

CVuzReactor::CVuzReactor() {
    classMemberInit();
    if (Init() != 0) {
        KEP_LOGLINE_ERROR(1, "CVuzReactor", "%s", "failed to start reactor");
    }
}

CVuzReactor::CVuzReactor(size_t unStackSize) {
    classMemberInit();
    m_unStackSize = unStackSize;
    if (Init() != 0) {
        KEP_LOGLINE_ERROR(1, "CVuzReactor", "%s", "failed to start reactor");
    }
}

CVuzReactor::CVuzReactor(size_t unStackSize, const char* pThreadName) {
    classMemberInit();
    m_unStackSize = unStackSize;
    SetThreadName(pThreadName);
    if (Init() != 0) {
        KEP_LOGLINE_ERROR(1, "CVuzReactor", "%s", "failed to start reactor");
    }
}

CVuzReactor::~CVuzReactor() {
    UnInit();
    if (m_pReactorEventThreadSemaphore != nullptr) {
        delete m_pReactorEventThreadSemaphore;
        m_pReactorEventThreadSemaphore = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
    CmdGuard guard(m_mutexCmd);
    for (BP::CVuzZorvCmd& entry : m_queueCmd) {
        delete entry.m_pCmd;
        entry.m_pCmd = nullptr;
    }
    m_queueCmd.clear();
}

void CVuzReactor::classMemberInit() {
    m_bRunFlag.store(false);
    m_pReactor = nullptr;
    m_pReactorEventThreadSemaphore = nullptr;
    m_iEventHandleNum.store(0);
    m_historyTrackNum.store(0);
    m_unStackSize = DEFAULT_STACK_SIZE;
    std::memset(m_aucThreadName, 0, sizeof(m_aucThreadName));
    std::snprintf(m_aucThreadName, sizeof(m_aucThreadName), "%s", DEFAULT_THREAD_NAME);
    m_queueCmd.clear();
    m_iMaxCmdCnt = MAX_CMD_CNT_PER_DEVICE;
    m_bCmdNotifyPosted = false;
    m_bThreadStarted = false;
    m_threadId = ACE_thread_t();
    m_threadHandle = ACE_hthread_t();
    m_bExitHookSet = false;
}

void CVuzReactor::SetThreadName(const char* pThreadName) {
    int ret = std::snprintf(m_aucThreadName, sizeof(m_aucThreadName), "%s", pThreadName != nullptr ? pThreadName : "");
    if (ret < 0) {
        KEP_LOGLINE_ERROR(1, "ConvertThreadName", "sprintf_s fail, return iret[%d]", ret);
    }
}

int CVuzReactor::Init() {
    if (m_pReactor != nullptr) {
        // A reactor is started once; it is never restarted on another loop.
        KEP_LOGLINE_ERROR(1, "CVuzReactor::Init", "%s", "reactor already initialised");
        return 1;
    }
    int ret = createResources();
    if (ret != 0) {
        KEP_LOGLINE_ERROR(1, "CVuzReactor::Init", "failed to Init iret[%d]", ret);
        return 1;
    }
    m_bRunFlag.store(true);
    return createServiceThreads();
}

int CVuzReactor::createResources() {
    RdlReactor* impl = new (std::nothrow) RdlReactor();
    if (impl == nullptr) {
        KEP_LOGLINE_ERROR(1, "createResources", "%s", "Create debug reactor fail.");
        return 1;
    }
    m_pReactor = new (std::nothrow) NVR_Reactor(impl, true);
    if (m_pReactor == nullptr) {
        delete impl;
        KEP_LOGLINE_ERROR(1, "createResources", "%s", "Create debug reactor fail.");
        return 1;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    return 0;
}

int CVuzReactor::createServiceThreads() {
    // The semaphore exists before the thread, so that a stop right after the
    // start always has something to wait on.
    if (m_pReactorEventThreadSemaphore == nullptr) {
        m_pReactorEventThreadSemaphore = new (std::nothrow) ACE_Thread_Semaphore(0, nullptr, nullptr, 2147483647);
        if (m_pReactorEventThreadSemaphore == nullptr) {
            KEP_LOGLINE_NULLPTR("Point m_pReactorEventThreadSemaphore is null.");
            m_bRunFlag.store(false);
            return 1;
        }
        BP_MemInc(BP_MEM_ID_MAX);
    }
    // The thread's last access to this object is the release of the semaphore
    // (after svc and close). It is joined in UnInit, so that it has fully left
    // (thread-exit clean-up included) before the process or ACE shuts down.
    pthread_attr_t attr;
    int ret = pthread_attr_init(&attr);
    if (ret == 0) {
        ret = pthread_attr_setstacksize(&attr, m_unStackSize);
        if (ret == 0) {
            pthread_t thread;
            ret = pthread_create(&thread, &attr, &CVuzReactor::ThreadEntry, this);
            if (ret == 0) {
                m_threadId = thread;
                m_threadHandle = thread;
            }
        }
        (void)pthread_attr_destroy(&attr);
    }
    if (ret != 0) {
        KEP_LOGLINE_CRIT(1, "Create vuzReactor service threads fail.", "error code[%d].", ret);
        m_bRunFlag.store(false);
        return 1;
    }
    m_bThreadStarted = true;
    VuzUtility().pthreadSetThreadname(static_cast<unsigned long>(m_threadId), m_aucThreadName);
    // Stopped before ACE frees the per-thread state and singletons the loop
    // thread uses, when the owner has not stopped it by then.
    {
        std::lock_guard<std::mutex> guard(m_unInitMutex);
        m_bExitHookSet = ACE_Object_Manager::at_exit(this, &CVuzReactor::StopAtAceExit, nullptr, "CVuzReactor") == 0;
    }
    return 0;
}

void* CVuzReactor::ThreadEntry(void* arg) {
    CVuzReactor* self = static_cast<CVuzReactor*>(arg);
    ACE_Thread_Semaphore* semaphore = self->m_pReactorEventThreadSemaphore;
    // Not dispatched virtually: the thread starts while a derived object may
    // still be under construction.
    int ret = self->CVuzReactor::svc();
    self->CVuzReactor::close(0);
    semaphore->release();
    return reinterpret_cast<void*>(static_cast<intptr_t>(ret));
}

void CVuzReactor::StopAtAceExit(void* object, void* /*param*/) {
    CVuzReactor* self = static_cast<CVuzReactor*>(object);
    {
        std::lock_guard<std::mutex> guard(self->m_unInitMutex);
        self->m_bExitHookSet = false;  // ACE forgets the hook once it has run
    }
    self->UnInit();
}

int CVuzReactor::svc() {
    KEP_LOGLINE_INFO("Vuz reactor  svc.", "%s", "Reactor loop thread start.");
    if (m_pReactor == nullptr) {
        KEP_LOGLINE_ERROR(1, "Vuz reactor  svc.", "%s", "reactor  thread exit, resource not created.");
        return 1;
    }
    while (m_bRunFlag.load()) {
        int ret = m_pReactor->handle_events(nullptr);
        if (ret < 0 && m_bRunFlag.load()) {
            KEP_LOGLINE_ERROR(1, "reactor event loop error, ", "error code[%d].", errno);
            ACE_OS::sleep(1);
        }
    }
    KEP_LOGLINE_INFO("Vuz reactor  svc.", "%s", "Reactor loop thread exit.");
    return 0;
}

int CVuzReactor::close(u_long /*flags*/) {
    KEP_LOGLINE_INFO("Vuz reactor close.", "%s", "ace task has closed.");
    return 0;
}

void CVuzReactor::UnInit() {
    std::lock_guard<std::mutex> guard(m_unInitMutex);
    KEP_LOGLINE_INFO("vuz reactor  UnInit.", "%s", "start");
    m_bRunFlag.store(false);
    if (m_bExitHookSet) {
        // Not while ACE is shutting down (it then runs the hooks itself).
        if (!ACE_Object_Manager::shutting_down()) {
            (void)ACE_Object_Manager::remove_at_exit(this);
        }
        m_bExitHookSet = false;
    }
    if (m_pReactor == nullptr) {
        return;
    }
    if (m_bThreadStarted) {
        if (m_pReactor->notify(nullptr, ACE_Event_Handler::EXCEPT_MASK, nullptr) != 0) {
            KEP_LOGLINE_ERROR(1, "CVuzReactor::UnInit", "%s", "Failed to notify reactor, EXCEPT_MASK");
        }
        // The loop must be gone before the loop object is freed: wake it again
        // until its thread has left.
        for (;;) {
            ACE_Time_Value deadline = ACE_OS::gettimeofday() + ACE_Time_Value(0, STOP_WAIT_USEC);
            if (m_pReactorEventThreadSemaphore->acquire(deadline) == 0) {
                break;
            }
            (void)m_pReactor->notify(nullptr, ACE_Event_Handler::EXCEPT_MASK, nullptr);
        }
        const int joined = pthread_join(m_threadHandle, nullptr);
        if (joined != 0) {
            KEP_LOGLINE_ERROR(1, "CVuzReactor::UnInit", "join reactor thread failed, error code[%d].", joined);
        }
        m_bThreadStarted = false;
    }
    m_pReactor->close();
    delete m_pReactor;
    m_pReactor = nullptr;
    BP_MemDec(BP_MEM_ID_MAX);
    KEP_LOGLINE_INFO("vuz reactor  UnInit.", "%s", "end");
}

size_t CVuzReactor::GetQueueSize() {
    CmdGuard guard(m_mutexCmd);
    return m_queueCmd.size();
}

int CVuzReactor::PushMsgWhenQueueFull(const BP::CVuzZorvCmd& cmd) {
    if (cmd.m_pCmd->GetReqID() != EXCEPTION_MSG) {
        KEP_LOGLINE_ERROR(1, "Push cmd to device queue.", "%s", "device cmd queue excceed max size.");
        return 1;
    }
    ACE_Message_Block* pMb = cmd.m_pCmd->GetMsgBlock();
    if (pMb == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pMb is null.");
        return 1;
    }
    const char* pMessage = pMb->rd_ptr();
    if (pMessage == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pMessage is null.");
        return 1;
    }
    uint16_t exceptionType = 0;
    if (pMb->length() < sizeof(exceptionType)) {
        KEP_LOGLINE_ERROR(1, "Push cmd to device queue.", "%s", "device cmd queue excceed max size.");
        return 1;
    }
    std::memcpy(&exceptionType, pMessage, sizeof(exceptionType));
    if (exceptionType != DEVICE_EXCEPTION_TYPE) {
        KEP_LOGLINE_ERROR(1, "Push cmd to device queue.", "%s", "device cmd queue excceed max size.");
        return 1;
    }
    return 0;
}

int CVuzReactor::PushMessage(const BP::CVuzZorvCmd& cmd) {
    if (cmd.m_pCmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return 1;
    }
    if (m_pReactor == nullptr || !m_bRunFlag.load()) {
        KEP_LOGLINE_ERROR(1, "Push cmd to device queue.", "dev[%s] cmd[0x%04x] refused: reactor loop not running",
                          cmd.m_devID.c_str(), cmd.m_pCmd->GetReqID());
        return 1;
    }
    const unsigned int type = cmd.m_pCmd->GetReqID();
    const bool isDelete = IsDeleteCmd(type);
    BP::CCmd* clone = nullptr;
    bool needNotify = false;
    {
        ScopeTrace trace("guard dev cmd queue mutex when push cmd", cmd.m_devID);
        CmdGuard guard(m_mutexCmd);
        if (!guard.locked()) {
            return 1;
        }
        if (m_queueCmd.size() > m_iMaxCmdCnt) {
            if (m_queueCmd.size() >= MAX_CMD_CNT_HARD_PER_DEVICE) {
                KEP_LOGLINE_ERROR(1, "Push cmd to device queue.",
                                  "dev[%s] cmd[0x%04x] refused: queue at its hard bound %u", cmd.m_devID.c_str(), type,
                                  MAX_CMD_CNT_HARD_PER_DEVICE);
                return 1;
            }
            if (type != ZORV_STOP_STREAM_REQ && PushMsgWhenQueueFull(cmd) != 0) {
                return 1;
            }
        }
        clone = cmd.m_pCmd->NewClone();
        if (clone == nullptr) {
            KEP_LOGLINE_ERROR(1, "Push cmd to device queue.", "cmd create failed with errno[%d]", errno);
            return 1;
        }
        BP::CVuzZorvCmd record;
        record.m_pCmd = clone;
        record.m_tRecvTime = cmd.m_tRecvTime;
        record.m_devID = cmd.m_devID;
        if (isDelete) {
            m_queueCmd.push_front(record);
        } else {
            m_queueCmd.push_back(record);
        }
        KEP_LOGLINE_DEBUG("Push cmd to device queue., Dev[%s] push message[0x%04x], queueSize[%lu].",
                          cmd.m_devID.c_str(), type, static_cast<unsigned long>(m_queueCmd.size()));
        // One posted notification stands for the whole queue: the loop reposts
        // it while commands remain, so the wake-up channel never fills up.
        needNotify = !m_bCmdNotifyPosted;
        m_bCmdNotifyPosted = true;
    }
    if (!needNotify) {
        return 0;
    }

    int ret = notify(this, ACE_Event_Handler::EXCEPT_MASK);
    if (ret == 0) {
        return 0;
    }

    // The loop was not told: take the command back, unless it has already been
    // taken out (then it is being handled and counts as queued).
    CmdGuard guard(m_mutexCmd);
    if (!guard.locked()) {
        return 1;
    }
    m_bCmdNotifyPosted = false;
    for (CCmdQueue::iterator it = m_queueCmd.begin(); it != m_queueCmd.end(); ++it) {
        if (it->m_pCmd == clone) {
            m_queueCmd.erase(it);
            delete clone;
            KEP_LOGLINE_ERROR(1, "Vuz service handle cmd.", "Input param is null Reactor[%p].",
                              static_cast<void*>(m_pReactor));
            return ret;
        }
    }
    return 0;
}

void CVuzReactor::RepostCmdNotify() {
    bool repost = false;
    {
        CmdGuard guard(m_mutexCmd);
        if (m_queueCmd.empty()) {
            m_bCmdNotifyPosted = false;
        } else {
            m_bCmdNotifyPosted = true;
            repost = true;
        }
    }
    if (repost && notify(this, ACE_Event_Handler::EXCEPT_MASK) != 0) {
        CmdGuard guard(m_mutexCmd);
        m_bCmdNotifyPosted = false;
        KEP_LOGLINE_ERROR(1, "Vuz service handle cmd.", "repost notification failed, Reactor[%p].",
                          static_cast<void*>(m_pReactor));
    }
}

int CVuzReactor::PopMessage(BP::CVuzZorvCmd& cmd) {
    ScopeTrace trace("guard dev cmd queue mutex when handle cmd", cmd.m_devID);
    CmdGuard guard(m_mutexCmd);
    if (!guard.locked() || m_queueCmd.empty()) {
        return 1;
    }
    BP::CVuzZorvCmd entry = m_queueCmd.front();
    m_queueCmd.pop_front();
    if (entry.m_pCmd == nullptr) {
        KEP_LOGLINE_ERROR(1, "Vuz service handle cmd.", "%s", "cmd is NULL");
        return 2;
    }
    DiscardCmdAfterDelDev(entry);
    if (DiscardTimeoutCmd(entry)) {
        return 1;
    }
    KEP_LOGLINE_DEBUG("Pop cmd from device queue, dev[%s] cmd[0x%04x], queueSize[%lu].", entry.m_devID.c_str(),
                      entry.m_pCmd->GetReqID(), static_cast<unsigned long>(m_queueCmd.size()));
    cmd = entry;
    return 0;
}

void CVuzReactor::DiscardCmdAfterDelDev(const BP::CVuzZorvCmd& cmd) {
    if (!IsDeleteCmd(cmd.m_pCmd->GetReqID())) {
        return;
    }
    const size_t count = m_queueCmd.size();
    for (size_t i = 0; i < count; ++i) {
        BP::CVuzZorvCmd entry = m_queueCmd.front();
        m_queueCmd.pop_front();
        if (entry.m_pCmd == nullptr) {
            KEP_LOGLINE_INFO("DiscardOthersCmd", " dev[%s] cmd is NULL.", entry.m_devID.c_str());
            continue;
        }
        const unsigned int type = entry.m_pCmd->GetReqID();
        if (entry.m_devID != cmd.m_devID) {
            KEP_LOGLINE_DEBUG("DiscardOthersCmd dev[%s] push back cmd[0x%04x].", entry.m_devID.c_str(), type);
            m_queueCmd.push_back(entry);
        } else if (type == ZORV_ADD_MAIN_DEV_REQ) {
            KEP_LOGLINE_DEBUG("DiscardOthersCmd dev[%s] push back cmd[0x%04x].", entry.m_devID.c_str(), type);
            m_queueCmd.push_back(entry);
        } else {
            KEP_LOGLINE_INFO("DiscardOthersCmd", " dev[%s] discard cmd[0x%04x].", entry.m_devID.c_str(), type);
            delete entry.m_pCmd;
        }
    }
}

bool CVuzReactor::DiscardTimeoutCmd(BP::CVuzZorvCmd& cmd) {
    const unsigned int type = cmd.m_pCmd->GetReqID();
    CVuzConfigMgr* config = CVuzConfigMgr::Instance();
    CVuzUtility& util = VuzUtility();
    const bool muType = (type & MU_TYPE_BITS) == MU_TYPE_BITS;
    // A limit is a count of seconds; a negative text reads as a huge count.
    const unsigned int limit = static_cast<unsigned int>(util.toInt(
        muType ? config->GetConfValue("MU_ZORV_TIMEOUT", "10") : config->GetConfValue("OTHERS_ZORV_TIMEOUT", "30")));
    const int64_t created = static_cast<int64_t>(cmd.m_pCmd->GetTimestamp());
    if (limit == 0 || created <= 0) {
        return false;
    }
    const int64_t waited = BP::OSTime::Time() - created;
    if (waited < static_cast<int64_t>(limit)) {
        return false;
    }
    KEP_LOGLINE_INFO("DiscardTimeoutCmd.", "Cmd[0x%04x] wait more than %u s,  wait %ld s.", type, limit,
                     static_cast<long>(waited));
    std::string neverTimeout =
        config->GetConfValue("NEVER_TIMEOUT_MESSAGE_TYPE", "0x0109,0x0a14,0x0110,0x0503,0xffff,0xfffc,0xfffb,0xfffa");
    if (neverTimeout.find(util.hexToStr(static_cast<int>(type))) != std::string::npos) {
        return false;
    }
    KEP_LOGLINE_INFO("DiscardTimeoutCmd.", "Cmd[0x%04x] is allow to discard.", type);
    delete cmd.m_pCmd;
    cmd.m_pCmd = nullptr;
    KEP_LOGLINE_INFO("DiscardTimeoutCmd.", "Cmd[0x%04x] will discard.", type);
    return true;
}

int CVuzReactor::handle_exception(ACE_HANDLE /*fd*/) {
    BP::CVuzZorvCmd record;
    int ret = PopMessage(record);
    RepostCmdNotify();
    if (ret != 0) {
        return ret;
    }
    BP::CCmd* pCmd = record.m_pCmd;
    const unsigned int type = pCmd->GetReqID();
    KEP_LOGLINE_DEBUG("DeviceReactor handle cmd, reqID[0x%04x] devID[%s]", type, record.m_devID.c_str());

    if (type == EXCEPTION_MSG) {
        IVuzDeviceRegistry* registry = VuzGetDeviceRegistry();
        if (registry != nullptr) {
            registry->ProcessSdkException(pCmd->GetMsgBlock());
        } else {
            KEP_LOGLINE_ERROR(1, "ProcessSdkException", "%s", "no device registry");
        }
        delete pCmd;
        return 0;
    }

    BP::ISession* session = CreatSession(pCmd, record.m_devID);
    BP::CVuzSessionBase* vuzSession = dynamic_cast<BP::CVuzSessionBase*>(session);
    if (vuzSession == nullptr) {
        KEP_LOGLINE_ERROR(1, "Vuz reactor handle cmd fail.", "not create session by reqID[0x%04x]", type);
        delete session;
        delete pCmd;
        return 1;
    }
    vuzSession->SetCmd(pCmd);

    ACE_Message_Block* pMb = pCmd->GetMsgBlock();
    if (type >= RESPONSE_TYPE_MIN && pMb != nullptr) {
        unsigned char header[ZORV_HEADER_LENGTH];
        std::memset(header, 0, sizeof(header));
        if (pMb->rd_ptr() != nullptr && pMb->length() >= ZORV_HEADER_LENGTH) {
            std::memcpy(header, pMb->rd_ptr(), ZORV_HEADER_LENGTH);
        } else {
            KEP_LOGLINE_ERROR(1, "handle_exception", "%s", "memcpy_s failed!");
        }
        const int seqId = static_cast<int>(KEP_GetBE32(header + 4));
        IVuzDeviceRegistry* registry = VuzGetDeviceRegistry();
        vuzSession->SetRespDevID(registry != nullptr ? registry->GetReqDevID(seqId) : std::string());
    }

    ret = vuzSession->HandleCmd(pCmd);
    DeleteVuzSession(vuzSession);
    delete pCmd;
    return ret;
}

BP::ISession* CVuzReactor::CreatSession(const BP::CCmd* pCmd, const std::string& deviceID) {
    if (pCmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return nullptr;
    }
    const unsigned int seqId = VuzUtility().CreatSeqID();
    const std::string transId = BP::CMKTransID::Instance().GenerateTransID();
    const unsigned int type = pCmd->GetReqID();
    KEP_LOGLINE_INFO("Vuz service create session.", "Create session as req id[0x%04x], dev id[%s]", type,
                     deviceID.c_str());

    const enVuzSessionKind kind = GetVuzSessionKind(type);
    BP::CVuzSessionBase* session = NewVuzSession(kind);
    if (kind == VUZ_SESSION_MANAGE) {
        if (session == nullptr) {
            KEP_LOGLINE_NULLPTR("Point pSession is null.");
            return nullptr;
        }
        static_cast<BP::CReactorBoundSession*>(session)->SetReactor(this);
    }
    if (kind == VUZ_SESSION_NONE) {
        KEP_LOGLINE_INFO("Vuz service create session.", "Not support this message type with seq id[0x%04x]", seqId);
    }
    if (session == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pSession is null.");
        return nullptr;
    }
    session->SetCmd(pCmd);
    session->SetSessionID(transId);
    session->SetRespDevID(deviceID);
    return session;
}

int CVuzReactor::RegistHandle(ACE_Event_Handler* pHandle, unsigned long mask) {
    if (pHandle == nullptr || m_pReactor == nullptr) {
        return 1;
    }
    if (m_pReactor->register_handler(pHandle, static_cast<ACE_Reactor_Mask>(mask)) == 0) {
        pHandle->reactor(m_pReactor);
        KEP_LOGLINE_DEBUG("Register handler success, handle[%p], mask[%lu].", static_cast<void*>(pHandle), mask);
        return 0;
    }
    KEP_LOGLINE_ERROR(1, "register handler fail.", "handle[%p], mask[%d], error code[%d]", static_cast<void*>(pHandle),
                      static_cast<int>(mask), errno);
    return 1;
}

int CVuzReactor::UnRegistHandle(const ACE_Event_Handler* pHandle, unsigned long mask) {
    if (pHandle == nullptr || m_pReactor == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "UnRegister handle invalid param", "handle[%p], reactor[%p]",
                          static_cast<const void*>(pHandle), static_cast<void*>(m_pReactor));
        return 1;
    }
    NVR_Reactor* loop = dynamic_cast<NVR_Reactor*>(pHandle->reactor());
    if (loop == nullptr) {
        KEP_LOGLINE_ERROR(1, "UnRegister handle fail", "can't find reactor from the handle[%p], mask[%d]",
                          static_cast<const void*>(pHandle), static_cast<int>(mask));
        return 1;
    }
    if (loop->remove_handler(pHandle->get_handle(), static_cast<ACE_Reactor_Mask>(mask)) != 0) {
        KEP_LOGLINE_WARN("unRegister handler fail.", "handle[%p] mask[%lu], error code[%d]",
                         static_cast<const void*>(pHandle), mask, errno);
    }
    return 0;
}

long CVuzReactor::RegistTimer(ACE_Event_Handler* pHandle, const void* arg, const ACE_Time_Value& delay,
                              const ACE_Time_Value& interval) {
    if (pHandle == nullptr || m_pReactor == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Register timer invalid param", "handle[%p], reactor[%p]",
                          static_cast<void*>(pHandle), static_cast<void*>(m_pReactor));
        return -1;
    }
    long timerId = m_pReactor->schedule_timer(pHandle, arg, delay, interval);
    pHandle->reactor(m_pReactor);
    KEP_LOGLINE_DEBUG("Register timer, handle[%p] timerID[%ld].", static_cast<void*>(pHandle), timerId);
    return timerId;
}

int CVuzReactor::UnRegistTimer(long timer_id, int dont_call_handle_close) {
    if (timer_id == -1 || m_pReactor == nullptr) {
        KEP_LOGLINE_ERROR(1, "cancel timer fail, ", "timerId[%ld].", timer_id);
        return 1;
    }
    if (m_pReactor->cancel_timer(timer_id, nullptr, dont_call_handle_close) == 1) {
        KEP_LOGLINE_DEBUG("Cancel timer success, timerID[%ld].", timer_id);
        return 0;
    }
    KEP_LOGLINE_ERROR(1, "cancel timer fail, ", "timerId[%ld], errno[%d].", timer_id, errno);
    return 1;
}

int CVuzReactor::notify(ACE_Event_Handler* event_handler, ACE_Reactor_Mask masks) {
    if (m_pReactor == nullptr) {
        return -1;
    }
    return m_pReactor->notify(event_handler, masks, nullptr);
}

void CVuzReactor::AttachReactor() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_EventHdMutex);
    m_iEventHandleNum.fetch_add(1);
}

void CVuzReactor::DetachReactor() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_EventHdMutex);
    m_iEventHandleNum.fetch_sub(1);
}

void CVuzReactor::IncreaseHistoryTrackNum() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_EventHdMutex);
    m_historyTrackNum.fetch_add(1);
}

void CVuzReactor::DecreaseHistoryTrackNum() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_EventHdMutex);
    m_historyTrackNum.fetch_sub(1);
}
