#include "vuz_onvif_event_service.h"

#include <ace/Message_Block.h>
#include <ace/OS_NS_sys_socket.h>
#include <ace/OS_NS_unistd.h>
#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzReactor.h"

namespace {

uint32_t ConfU32(const char* name, const char* def) {
    const std::string v = CVuzConfigMgr::Instance()->GetConfValue(name, def);
    return static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
}

}  // namespace

OnvifEventSettings OnvifEventSettings::FromConfig() {
    OnvifEventSettings s;
    s.port = static_cast<uint16_t>(ConfU32("ONVIF_EVENT_LISTEN", "40001"));
    s.maxAlarmRateLimit = ConfU32("MAX_ALARM_RATE_LIMIT", "100");
    s.queueSize = ConfU32("ONVIF_ALARM_Q_SIZE", "1024");
    s.msgTimeoutMs = ConfU32("ONVIF_MAX_MSG_PROC_TMOUT_MS", "2000");
    s.queueRateCount = ConfU32("ONVIF_MAX_ALARM_Q_RATE_COUNT", "4294967295");
    s.threads = ConfU32("ONVIF_MAX_MSG_PROC_THREAD", "1");
    s.alarmIntervalSec = ConfU32("ONVIF_MAX_ALARM_INTERVAL_SEC", "60");
    return s;
}

// ---------------------------------------------------------------- connection

COnvifEventReceiveTask::COnvifEventReceiveTask(COnvifEventHandleService& service, CVuzReactor& reactor)
    : m_service(service), m_reactor(reactor) {}

COnvifEventReceiveTask::~COnvifEventReceiveTask() {
    if (m_SockHandle != ACE_INVALID_HANDLE) ACE_OS::closesocket(m_SockHandle);
}

int COnvifEventReceiveTask::OpenEventReceiveTask(ACE_HANDLE handle, const ACE_INET_Addr& peerAddr) {
    if (handle == ACE_INVALID_HANDLE) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Event notification", "Socket handle invalid.");
        return 1;
    }
    m_SockHandle = handle;
    m_PeerAddr = peerAddr;
    m_uiReceiveTimeout = m_service.Now().sec();
    ACE::set_flags(handle, ACE_NONBLOCK);
    m_osEventBuff = "Data from[http://" + std::string(peerAddr.get_host_addr()) + ":" +
                    std::to_string(peerAddr.get_port_number()) + "\r\n";
    m_sourceLineLen = m_osEventBuff.size();
    if (m_reactor.RegistHandle(this, ACE_Event_Handler::READ_MASK) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Event notification", "Failed to register read mask error[%d], desc[%s].", errno,
                          strerror(errno));
        return 1;
    }
    m_enTaskStatus = EventReceiveTask_Running;
    return 0;
}

int COnvifEventReceiveTask::handle_input(ACE_HANDLE) {
    if (m_SockHandle == ACE_INVALID_HANDLE) return -1;
    char buf[8192];
    for (;;) {
        const ssize_t n = ACE_OS::recv(m_SockHandle, buf, sizeof(buf), 0);
        if (n > 0) {
            m_osEventBuff.append(buf, static_cast<size_t>(n));
            const int state = Examine();
            if (state < 0) return -1;  // refused: closed without handing on
            if (state > 0) {
                HandOver();
                return -1;
            }
            continue;
        }
        if (n == 0) {
            // The peer closed its side: a request with its header is handed on as it stands.
            if (m_frame.headerDone) HandOver();
            return -1;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;  // wait for the next readable event
        KEP_LOGLINE_WARN("Event notification", "Event message recv failed. errno[%d], desc[%s].", errno,
                         strerror(errno));
        return -1;
    }
}

int COnvifEventReceiveTask::Examine() {
    const OnvifEventSettings& s = m_service.Settings();
    switch (OnvifExamineRequest(m_osEventBuff, m_sourceLineLen, s.maxHeaderBytes, s.maxBodyBytes, m_frame)) {
        case ONVIF_FRAME_MORE:
            return 0;
        case ONVIF_FRAME_DONE:
            m_osEventBuff.resize(m_frame.bodyStart + m_frame.contentLen);  // one request per connection
            return 1;
        case ONVIF_FRAME_HEADER_TOO_LONG:
            KEP_LOGLINE_WARN("Event notification", "Header from %s over %u bytes, connection closed.",
                             m_PeerAddr.get_host_addr(), s.maxHeaderBytes);
            return -1;
        case ONVIF_FRAME_NO_LENGTH:
            KEP_LOGLINE_WARN("Event notification", "Request from %s without Content-Length, connection closed.",
                             m_PeerAddr.get_host_addr());
            return -1;
        case ONVIF_FRAME_BODY_TOO_LONG:
        default:
            KEP_LOGLINE_WARN("Event notification", "Body from %s over the limit %u, connection closed.",
                             m_PeerAddr.get_host_addr(), s.maxBodyBytes);
            return -1;
    }
}

void COnvifEventReceiveTask::HandOver() {
    ACE_Message_Block* block = new (std::nothrow) ACE_Message_Block(m_osEventBuff.size() + 1);
    if (block == nullptr || block->base() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Event notification", "Failed to new message block.");
        if (block != nullptr) block->release();
        return;
    }
    std::memcpy(block->wr_ptr(), m_osEventBuff.c_str(), m_osEventBuff.size() + 1);
    block->wr_ptr(m_osEventBuff.size() + 1);
    if (m_service.ReceiveSubscriptionMessage(block) != 0 && block != nullptr) block->release();
}

void COnvifEventReceiveTask::CloseSocket(bool unregister) {
    if (m_SockHandle != ACE_INVALID_HANDLE) {
        if (unregister && m_reactor.IsRunning() &&
            m_reactor.UnRegistHandle(this, ACE_Event_Handler::READ_MASK | ACE_Event_Handler::DONT_CALL) != 0) {
            KEP_LOGLINE_WARN("Event notification", "Failed to remove read mask as error[%d], desc[%s].", errno,
                             strerror(errno));
        }
        ACE_OS::closesocket(m_SockHandle);
        m_SockHandle = ACE_INVALID_HANDLE;
    }
    std::string().swap(m_osEventBuff);
    m_enTaskStatus = EventReceiveTask_Finished;
}

void COnvifEventReceiveTask::CloseEventReceiveTask() {
    KEP_LOGLINE_DEBUG("Onvif event receive task close event receive task is called.");
    CloseSocket(true);
}

int COnvifEventReceiveTask::handle_close(ACE_HANDLE, ACE_Reactor_Mask) {
    // The loop keeps a registration until it is removed: remove it before the
    // descriptor is closed and its number reused.
    CloseSocket(true);
    return 0;
}

bool COnvifEventReceiveTask::IsRecvTimeout(time_t now) const {
    return m_uiReceiveTimeout < now &&
           now - m_uiReceiveTimeout >= static_cast<time_t>(m_service.Settings().connectionTimeoutSec);
}

// ---------------------------------------------------------------- listener

COnvifEventListenTask::COnvifEventListenTask(COnvifEventHandleService& service, CVuzReactor& reactor)
    : m_service(service), m_reactor(reactor) {}

COnvifEventListenTask::~COnvifEventListenTask() {
    std::lock_guard<std::recursive_mutex> lock(m_EventReceiveTaskMutex);
    KEP_LOGLINE_INFO("Event notification", "begin destruct, receiveTask size[%lu].",
                     static_cast<unsigned long>(m_EventReceiveTaskList.size()));
    m_EventReceiveTaskList.clear();
    if (m_EventListenSocket.get_handle() != ACE_INVALID_HANDLE) m_EventListenSocket.close();
}

int COnvifEventListenTask::OpenEventListenPort(const ACE_INET_Addr& localAddr) {
    if (m_EventListenSocket.open(localAddr, 1, AF_INET, 256) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Event notification", "Failed to open alarm tcp address[%s:%d], errno=[%d].",
                          localAddr.get_host_addr(), localAddr.get_port_number(), errno);
        return 1;
    }
    if (m_EventListenSocket.enable(ACE_NONBLOCK) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Event notification",
                          "Failed to set alarm server port[%s:%d] NONBLOCK falg, errno=[%d].",
                          localAddr.get_host_addr(), localAddr.get_port_number(), errno);
        m_EventListenSocket.close();
        return 1;
    }
    ACE_INET_Addr bound;
    m_EventListenSocket.get_local_addr(bound);
    m_localPort = bound.get_port_number();
    if (m_reactor.RegistHandle(this, ACE_Event_Handler::ACCEPT_MASK) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Event notification",
                          "Failed to open handle alarm, tcp address[%s:%d] register, errno[%d].",
                          localAddr.get_host_addr(), m_localPort, errno);
        m_EventListenSocket.close();
        return 1;
    }
    const ACE_Time_Value interval(m_service.Settings().sweepIntervalSec);
    m_TimerId = m_reactor.RegistTimer(this, nullptr, ACE_Time_Value(2), interval);
    if (m_TimerId <= 0) {
        // Without the sweep no connection would ever time out: refuse to run.
        KEP_LOGLINE_ERROR(KEP_FAIL, "Event notification", "Failed to regist timer.");
        m_reactor.UnRegistHandle(this, ACE_Event_Handler::ACCEPT_MASK | ACE_Event_Handler::DONT_CALL);
        m_EventListenSocket.close();
        m_TimerId = 0;
        return 1;
    }
    KEP_LOGLINE_INFO("Event notification", "Succeed to open handle alarm, tcp address[%s:%d] register.",
                     localAddr.get_host_addr(), m_localPort);
    return 0;
}

int COnvifEventListenTask::handle_input(ACE_HANDLE) {
    for (;;) {
        sockaddr_in peer{};
        socklen_t len = sizeof(peer);
        const int fd = ::accept4(m_EventListenSocket.get_handle(), reinterpret_cast<sockaddr*>(&peer), &len,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return 0;  // EAGAIN or a transient failure: the port stays registered
        }
        ACE_INET_Addr peerAddr(&peer, static_cast<int>(len));
        const uint32_t ip = ntohl(peer.sin_addr.s_addr);
        if (!m_service.IsKnownSource(ip)) {
            KEP_LOGLINE_WARN("Event notification", "Failure to find device[%s]", peerAddr.get_host_addr());
            ACE_OS::closesocket(fd);
            continue;
        }
        if (m_service.CheckAcceptCount()) {
            KEP_LOGLINE_WARN("Event notification", "Notification from %s over the rate limit, connection closed.",
                             peerAddr.get_host_addr());
            ACE_OS::closesocket(fd);
            continue;
        }
        std::unique_ptr<COnvifEventReceiveTask> task(new (std::nothrow) COnvifEventReceiveTask(m_service, m_reactor));
        if (!task) {
            KEP_LOGLINE_WARN("Event notification", "Failed to create event reveive task.");
            ACE_OS::closesocket(fd);
            continue;
        }
        if (task->OpenEventReceiveTask(fd, peerAddr) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "Event notification", "Failed to create open event reveive task.");
            continue;  // the task's destructor closes the socket
        }
        std::lock_guard<std::recursive_mutex> lock(m_EventReceiveTaskMutex);
        m_EventReceiveTaskList.push_back(std::move(task));
    }
}

int COnvifEventListenTask::handle_timeout(const ACE_Time_Value&, const void*) {
    CheckEventReceiveTaskStatus();
    return 0;
}

void COnvifEventListenTask::CheckEventReceiveTaskStatus() {
    const time_t now = m_service.Now().sec();
    std::lock_guard<std::recursive_mutex> lock(m_EventReceiveTaskMutex);
    KEP_LOGLINE_DEBUG("Onvif event listen task check event receive task status start, Task size[%lu].",
                      static_cast<unsigned long>(m_EventReceiveTaskList.size()));
    for (auto it = m_EventReceiveTaskList.begin(); it != m_EventReceiveTaskList.end();) {
        COnvifEventReceiveTask& task = **it;
        if (task.GetTaskStatus() != EventReceiveTask_Finished && task.IsRecvTimeout(now)) {
            KEP_LOGLINE_WARN("Event notification", "Connection fd[%d] timed out, closed.",
                             static_cast<int>(task.get_handle()));
            task.CloseEventReceiveTask();
        }
        if (task.GetTaskStatus() == EventReceiveTask_Finished) {
            it = m_EventReceiveTaskList.erase(it);
        } else {
            ++it;
        }
    }
    KEP_LOGLINE_DEBUG("Onvif event listen task check event receive task status exit, Task size[%lu].",
                      static_cast<unsigned long>(m_EventReceiveTaskList.size()));
}

size_t COnvifEventListenTask::ConnectionCount() {
    std::lock_guard<std::recursive_mutex> lock(m_EventReceiveTaskMutex);
    return m_EventReceiveTaskList.size();
}

void COnvifEventListenTask::CloseEventListenPort() {
    // A stopped reactor has no registrations left to remove.
    const bool running = m_reactor.IsRunning();
    if (m_TimerId > 0) {
        if (running) m_reactor.UnRegistTimer(m_TimerId, 1);
        m_TimerId = 0;
    }
    if (m_EventListenSocket.get_handle() != ACE_INVALID_HANDLE) {
        if (running &&
            m_reactor.UnRegistHandle(this, ACE_Event_Handler::ACCEPT_MASK | ACE_Event_Handler::DONT_CALL) != 0) {
            KEP_LOGLINE_WARN("Event notification", "Failed to unregist alarm handle to connect manager.");
        }
        m_EventListenSocket.close();
    }
    std::lock_guard<std::recursive_mutex> lock(m_EventReceiveTaskMutex);
    for (auto& task : m_EventReceiveTaskList) task->CloseEventReceiveTask();
    m_EventReceiveTaskList.clear();
    KEP_LOGLINE_INFO("Event notification", "Close alarm handle success.");
}

int COnvifEventListenTask::handle_close(ACE_HANDLE, ACE_Reactor_Mask) { return 0; }

// ---------------------------------------------------------------- queue

COnvifQueueFlowControl::COnvifQueueFlowControl(COnvifEventHandleService& service, std::string strQueName,
                                               std::string strProtocal)
    : CQueueFlowControl(std::move(strQueName), std::move(strProtocal)), m_service(service) {}

COnvifQueueFlowControl::~COnvifQueueFlowControl() { Fini(); }

int COnvifQueueFlowControl::QFC_MsgProc(void* pData) {
    KEP_LOGLINE_DEBUG(" Enter the Flow Control Deal Function QFC_MsgProc.");
    ACE_Message_Block* block = static_cast<ACE_Message_Block*>(pData);
    if (block == nullptr) return 1;
    if (m_service.HandleSubscriptionMessage(block->rd_ptr()) != 0) {
        KEP_LOGLINE_DEBUG(
            "Onvif event service HandleSubscriptionMessage call fail, Failed to create HandleSubscriptionMessage.");
        return 1;
    }
    KEP_LOGLINE_DEBUG(" END the Flow Control Deal Function QFC_MsgProc.");
    return 0;
}

void COnvifQueueFlowControl::QFC_MsgFree(void* pData) {
    ACE_Message_Block* block = static_cast<ACE_Message_Block*>(pData);
    if (block != nullptr) block->release();
}

// ---------------------------------------------------------------- service

COnvifEventHandleService* COnvifEventHandleService::m_pEventService = nullptr;

COnvifEventHandleService::COnvifEventHandleService() = default;

COnvifEventHandleService::~COnvifEventHandleService() { CloseService(); }

COnvifEventHandleService* COnvifEventHandleService::Instance() {
    if (m_pEventService == nullptr) m_pEventService = new (std::nothrow) COnvifEventHandleService();
    return m_pEventService;
}

void COnvifEventHandleService::Destroy() {
    delete m_pEventService;
    m_pEventService = nullptr;
}

ACE_Time_Value COnvifEventHandleService::Now() const { return m_clock ? m_clock() : ACE_OS::gettimeofday(); }

uint16_t COnvifEventHandleService::GetListenPort() const {
    return m_pEventListenTask ? m_pEventListenTask->LocalPort() : 0;
}

bool COnvifEventHandleService::IsKnownSource(uint32_t ip) {
    return m_pSources != nullptr && m_pSources->IsKnownDevice(ip);
}

int COnvifEventHandleService::OpenService(const std::string& strServerIP, const OnvifEventSettings& settings,
                                          IOnvifAlarmSink* sink, IOnvifEventSources* sources) {
    if (m_bIsEventServiceInited) {
        KEP_LOGLINE_DEBUG("Onvif event service open service onvif event has been set.");
        return 0;
    }
    if (sink == nullptr || sources == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Event notification", "Input param is null.");
        return KEP_NULL_POINTER;
    }
    m_settings = settings;
    m_pSources = sources;
    m_parser.SetSink(sink);
    m_strServerIP = strServerIP;

    m_pfcAlarmQ.reset(new (std::nothrow) COnvifQueueFlowControl(*this, "OnvifAlarmQ", "OnvifSDK"));
    if (!m_pfcAlarmQ) return 1;
    KEP_LOGLINE_DEBUG(
        "Init onvif configuration.(uiAlarmQMax=%u, ulMsgTimeOutMs=%u,m_ulMaxRateCnt=%u,m_ThreadNum=%u,"
        "m_ulMaxIntervalSec=%u)",
        settings.queueSize, settings.msgTimeoutMs, settings.queueRateCount, settings.threads,
        settings.alarmIntervalSec);
    if (!m_pfcAlarmQ->initAllMaxValue(settings.queueSize, settings.msgTimeoutMs, settings.queueRateCount,
                                      settings.threads, settings.alarmIntervalSec)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Event notification", "Alarm queue cannot start.");
        m_pfcAlarmQ.reset();
        return 1;
    }

    m_pVuzAlarmReactor.reset(new (std::nothrow) CVuzReactor(512 * 1024, "OnvifAlarm"));
    if (!m_pVuzAlarmReactor || !m_pVuzAlarmReactor->IsRunning()) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Event notification", "new CVuzReactor(For alarm) failed.");
        m_pVuzAlarmReactor.reset();
        m_pfcAlarmQ.reset();
        return KEP_ALLOC_MEMORY_ERROR;
    }
    {
        std::lock_guard<std::mutex> lock(m_rateMutex);
        ulDiscardAlarmCnt = 0;
        ulRecvAlarmCnt = 0;
        lastRecordTime = Now();
    }
    KEP_LOGLINE_INFO("Event notification", "Server ip[%s].", strServerIP.c_str());
    in_addr addr{};
    if (inet_aton(strServerIP.c_str(), &addr) == 0) addr.s_addr = INADDR_ANY;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = addr;
    local.sin_port = htons(settings.port);
    m_pEventListenTask.reset(new (std::nothrow) COnvifEventListenTask(*this, *m_pVuzAlarmReactor));
    if (!m_pEventListenTask || m_pEventListenTask->OpenEventListenPort(ACE_INET_Addr(&local, sizeof(local))) != 0) {
        KEP_LOGLINE_WARN("Event notification", "Onvif alarm port handle open fail.");
        CloseService();
        return 1;
    }
    m_bIsEventServiceInited = true;
    KEP_LOGLINE_DEBUG("Onvif event service open service succeed to open manager.");
    return 0;
}

void COnvifEventHandleService::CloseService() {
    KEP_LOGLINE_DEBUG("Onvif event service close service is called.");
    // Stop the reactor thread first: no handler runs while connections close.
    if (m_pVuzAlarmReactor) m_pVuzAlarmReactor->UnInit();
    if (m_pEventListenTask) {
        m_pEventListenTask->CloseEventListenPort();
        m_pEventListenTask.reset();
    }
    m_pVuzAlarmReactor.reset();
    // Then the workers: nothing parses once this returns.
    m_pfcAlarmQ.reset();
}

int COnvifEventHandleService::ReceiveSubscriptionMessage(ACE_Message_Block*& pMsg) {
    if (pMsg == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Event notification", "Message block is null.");
        return 1;
    }
    if (!m_pfcAlarmQ) return 1;
    KEP_LOGLINE_DEBUG("Enter the Flow control enqueue.");
    if (m_pfcAlarmQ->enqueue_tail(pMsg) != 0) {
        KEP_LOGLINE_DEBUG("Call the Flow control enqueue fail !!.");
        return 1;
    }
    pMsg = nullptr;
    return 0;
}

bool COnvifEventHandleService::CheckAcceptCount() {
    const ACE_Time_Value now = Now();
    std::lock_guard<std::mutex> lock(m_rateMutex);
    if (now < lastRecordTime || now - lastRecordTime > ACE_Time_Value(1)) {
        KEP_LOGLINE_DEBUG(
            "Onvif event service discard received subscription message. DiscardAlarmCnt :%u, RecvAlarmCnt:%u, "
            "lastTime:%ld.%lu , Cur:%ld.%lu ",
            ulDiscardAlarmCnt, ulRecvAlarmCnt, static_cast<long>(lastRecordTime.sec()),
            static_cast<unsigned long>(lastRecordTime.usec() / 1000), static_cast<long>(now.sec()),
            static_cast<unsigned long>(now.usec() / 1000));
        lastRecordTime = now;
        ulRecvAlarmCnt = 1;
        ulDiscardAlarmCnt = 0;
        return false;
    }
    ++ulRecvAlarmCnt;
    if (ulRecvAlarmCnt > m_settings.maxAlarmRateLimit) {
        ++ulDiscardAlarmCnt;
        return true;
    }
    return false;
}
