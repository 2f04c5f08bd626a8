#include "StoreTask.h"

#include "AcceptHandler.h"
#include "GeConfig.h"
#include "KepLogLine.h"
#include "MuInfo.h"
#include "MuMsgFactory.h"
#include "NetServerManager.h"
#include "SSUtilities.h"
#include "SendSignalQueue.h"
#include "StoreService.h"
#include "TimerManager.h"
#include "TransactionMgr.h"
#include "ZorvDaemonThread.h"
#include "ZorvHeader.h"

#include <ace/Select_Reactor.h>
#include <ace/OS_NS_sys_time.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <thread>

namespace {

void HeartbeatCallback(void* arg, int, long, int) { static_cast<CStore_Task*>(arg)->check_heartbeat_keep_alive(); }

void MallocTrimCallback(void*, int, long, int) { malloc_trim(0); }

// A select reactor: handlers remove themselves from inside their own
// call-backs (close and reconnect paths), which the select reactor's
// recursive token allows; the signalling sockets stay far below FD_SETSIZE.
ACE_Reactor* NewReactor() {
    ACE_Select_Reactor* impl = new (std::nothrow) ACE_Select_Reactor();
    if (impl == nullptr) return nullptr;
    ACE_Reactor* r = new (std::nothrow) ACE_Reactor(impl, true);
    if (r == nullptr) {
        delete impl;
        return nullptr;
    }
    r->restart(true);
    return r;
}

int CurrentTid() { return static_cast<int>(::syscall(SYS_gettid)); }

}  // namespace

CStore_Task::CStore_Task()
    : recv_queue_(16384, 16384),
      monitor_queue_(16384, 16384),
      brunning_(true),
      p_signal_reactor_(nullptr),
      p_timer_reactor_(nullptr),
      msg_threads_(0),
      live_threads_(0) {}

CStore_Task::~CStore_Task() { release(); }

unsigned short CStore_Task::listen_port() const { return CAcceptor_Factory::instance()->port(); }

int CStore_Task::open_listener() {
    std::string ip = CGE_Config::GetConfig("MU_MEDIA", "InternalMessageIp");
    if (ip.empty()) {
        KEP_LOGLINE_WARN("ZORV TASK goint to open listen port", "fail to get %s", "InternalMessageIp");
        ip = CGE_Config::GetConfig("MU_MEDIA", "InternalMediaIp");
        if (ip.empty())
            KEP_LOGLINE_ERROR(0, "ZORV TASK goint to open listen port", "fail to get %s", "InternalMediaIp");
    }
    ACE_INET_Addr addr;
    const unsigned short port = CStore_Service::instance()->signal_listen_port();
    const int set = ip.empty() ? addr.set(port, static_cast<ACE_UINT32>(INADDR_ANY)) : addr.set(port, ip.c_str());
    if (set == -1) return -1;
    if (CAcceptor_Factory::instance()->open(addr, p_signal_reactor_) != 0) return -1;
    KEP_LOGLINE_INFO("ZORV TASK", "signalling listener open on %s:%u", ip.c_str(),
                     CAcceptor_Factory::instance()->port());
    return 0;
}

int CStore_Task::open(void* arg) {
    const StoreTaskArgStruct* taskArg = static_cast<const StoreTaskArgStruct*>(arg);
    monitor_queue_.close();
    if (monitor_queue_.open(16384, 16384) == -1) {
        KEP_LOGLINE_ERROR(0, "CStore_Task", "open moniter queue failed, errno[%d]", errno);
        return -1;
    }
    recv_queue_.close();
    recv_queue_.open(2097152, 2097152);
    CAccept_Handler::recv_queue(&recv_queue_);
    p_signal_reactor_ = NewReactor();
    p_timer_reactor_ = NewReactor();
    if (p_signal_reactor_ == nullptr || p_timer_reactor_ == nullptr) return -1;
    CStore_Service::instance()->server_manager()->reactor(p_signal_reactor_);
    if (!CGE_Timer_Manager::instance()->init(p_timer_reactor_)) {
        KEP_LOGLINE_ERROR(0, "Failure ", "to create or initialize timer manager.");
        return -1;
    }
    const long heartbeat = CGE_Timer_Manager::instance()->alloc_timer(this, &HeartbeatCallback, 0, ACE_Time_Value(10),
                                                                      ACE_Time_Value(10), 0);
    if (heartbeat < 0) {
        KEP_LOGLINE_ERROR(1, "alloc timer", "alloc timer failed, timerId=%ld", heartbeat);
        return 1;
    }
    const long trim = CGE_Timer_Manager::instance()->alloc_timer(this, &MallocTrimCallback, 0, ACE_Time_Value(10),
                                                                 ACE_Time_Value(10), 0);
    if (trim < 0) {
        KEP_LOGLINE_ERROR(1, "alloc timer for MallocTrim", "alloc timer failed, timerId=%ld", trim);
        return 1;
    }
    if (open_listener() != 0) {
        KEP_LOGLINE_ERROR(0, "Can't open listener", "errno: %d", errno);
        return -1;
    }
    if (CAcceptor_Factory::instance()->initialize(128, p_signal_reactor_, &recv_queue_) != 0) return -1;
    msg_threads_ = taskArg != nullptr && taskArg->ThreadNum > 0 ? taskArg->ThreadNum : 1;
    KEP_LOGLINE_DEBUG("total threads : %d", msg_threads_ + MAX_TTHREAD);
    try {
        for (int i = RECV_SIGNAL_THREAD; i <= SEND_ALARM_THREAD; ++i) {
            std::thread([this, i] { run_thread(i); }).detach();
        }
        for (int i = 0; i < msg_threads_; ++i) {
            std::thread([this, i] { run_thread(MAX_TTHREAD + i); }).detach();
        }
    } catch (...) {
        KEP_LOGLINE_ERROR(0, "Failure to create threads", "errno: %d", errno);
        return -1;
    }
    return 0;
}

void CStore_Task::run_thread(int index) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_setname_np(pthread_self(), "mu_store_task");
    ++live_threads_;
    switch (index) {
        case RECV_SIGNAL_THREAD:
            recv_signal_loop();
            break;
        case TIMER_THREAD:
            timer_loop();
            break;
        case MONITORING_THREAD:
            monitor_loop();
            break;
        case SEND_SIGNAL_THREAD:
            CSend_Signal_Queue::instance()->send_signal_thread();
            break;
        case SEND_ALARM_THREAD:
            CSend_Alarm_Queue::instance()->send_alarm_thread();
            break;
        default:
            message_loop();
            break;
    }
    --live_threads_;
}

void CStore_Task::recv_signal_loop() {
    KEP_LOGLINE_DEBUG("Receiving signal thread running...");
    if (p_signal_reactor_ == nullptr) {
        KEP_LOGLINE_ERROR(0, "Recv signal reactor ", "NULL");
        return;
    }
    p_signal_reactor_->owner(ACE_Thread::self());
    CThread_Stat_Reporter reporter("Recv ZORV Message Thread", ZORV_MESSAGE_DAEMON, CurrentTid());
    while (brunning_ && CMUInfo::instance().getIsRunning()) {
        timeval now;
        ::gettimeofday(&now, nullptr);
        reporter.ReportStat(now, 1);
        ACE_Time_Value wait(5);
        p_signal_reactor_->handle_events(wait);
    }
}

void CStore_Task::timer_loop() {
    KEP_LOGLINE_INFO("Trace thread: Timer event loop thread running...", "thread id [%d]", CurrentTid());
    if (p_timer_reactor_ == nullptr) {
        KEP_LOGLINE_ERROR(0, "Timer reactor ", "NULL");
        return;
    }
    p_timer_reactor_->owner(ACE_Thread::self());
    while (brunning_ && CMUInfo::instance().getIsRunning()) {
        ACE_Time_Value wait(5);
        const int rc = p_timer_reactor_->handle_events(wait);
        if (rc == -1) {
            KEP_LOGLINE_ERROR(0, "Store task timer thread", "ret[%d] errno[%d]", rc, errno);
            ::usleep(5000);
        }
    }
    KEP_LOGLINE_ERROR(0, "Timer thread exit", "%s", "");
}

void CStore_Task::monitor_loop() {
    KEP_LOGLINE_INFO("Trace thread: Task monitor thread running...", "thread id [%d]", CurrentTid());
    CNet_Server_Manager* mgr = CStore_Service::instance()->server_manager();
    while (brunning_ && CMUInfo::instance().getIsRunning()) {
        ACE_Message_Block* mb = nullptr;
        ACE_Time_Value deadline = ACE_OS::gettimeofday() + ACE_Time_Value(10);
        if (monitor_queue_.dequeue_head(mb, &deadline) == -1) {
            if (monitor_queue_.state() == ACE_Message_Queue_Base::DEACTIVATED ||
                monitor_queue_.state() == ACE_Message_Queue_Base::PULSED) {
                break;
            }
            continue;
        }
        const size_t batch = monitor_queue_.message_count() + 1;
        for (size_t i = 0; i < batch && mb != nullptr; ++i) {
            RECONNECT_EVENT_MSG* event = reinterpret_cast<RECONNECT_EVENT_MSG*>(mb->rd_ptr());
            if (event->Hdr.Event == MONITOR_EVENT_RECONNECT) {
                const int rc = mgr->re_connect(event);
                KEP_LOGLINE_DEBUG("Monitor thread running...");
                if (rc != 0) {
                    if (monitor_queue_.enqueue_tail(mb) == -1) mb->release();
                } else {
                    mb->release();
                }
            } else {
                KEP_LOGLINE_ERROR(0, "Not supported monitor ", "type[%d]", event->Hdr.Event);
                mb->release();
            }
            mb = nullptr;
            if (i + 1 < batch) {
                ACE_Time_Value now = ACE_OS::gettimeofday();
                if (monitor_queue_.dequeue_head(mb, &now) == -1) mb = nullptr;
            }
        }
        if (!monitor_queue_.is_empty()) CMUInfo::instance().trySleep(5, 1);
    }
    KEP_LOGLINE_DEBUG(" Monitoring thread exit");
}

void CStore_Task::insert_zorv_report(CThread_Stat_Reporter* reporter) {
    std::lock_guard<std::mutex> g(map_mutex_);
    zorv_report_map[CurrentTid()] = reporter;
}

void CStore_Task::delete_zorv_report() {
    std::lock_guard<std::mutex> g(map_mutex_);
    zorv_report_map.erase(CurrentTid());
}

void CStore_Task::update_zorv_report() {
    std::lock_guard<std::mutex> g(map_mutex_);
    auto it = zorv_report_map.find(CurrentTid());
    if (it == zorv_report_map.end()) return;
    timeval now;
    ::gettimeofday(&now, nullptr);
    it->second->ReportStat(now, 1);
}

size_t CStore_Task::zorv_report_count() {
    std::lock_guard<std::mutex> g(map_mutex_);
    return zorv_report_map.size();
}

void CStore_Task::message_loop() {
    CThread_Stat_Reporter reporter("Handle ZORV Message Thread", ZORV_MESSAGE_DAEMON, CurrentTid());
    insert_zorv_report(&reporter);
    while (brunning_ && CMUInfo::instance().getIsRunning()) {
        timeval now;
        ::gettimeofday(&now, nullptr);
        reporter.ReportStat(now, 1);
        ACE_Message_Block* mb = nullptr;
        ACE_Time_Value deadline = ACE_OS::gettimeofday() + ACE_Time_Value(5);
        if (recv_queue_.dequeue_head(mb, &deadline) == -1) {
            if (brunning_ && errno != EWOULDBLOCK && errno != ETIME) {
                KEP_LOGLINE_ERROR(0, "Failure to read signal queue", " errno: %d", errno);
                if (recv_queue_.state() == ACE_Message_Queue_Base::DEACTIVATED) break;
            }
            continue;
        }
        if (recv_queue_.message_count() > 50) {
            KEP_LOGLINE_INFO("Success to read signal queue", "current msg count=%ld",
                             static_cast<long>(recv_queue_.message_count()));
        }
        handle_message(mb, &reporter);
        mb->release();
    }
    KEP_LOGLINE_DEBUG("Thread handling message exit");
    delete_zorv_report();
}

int CStore_Task::handle_message(ACE_Message_Block* mb, CThread_Stat_Reporter* reporter) {
    if (mb == nullptr || mb->length() < ZORV_PREFIX_LEN + ZORV_HDR_LEN + 1) return 0;
    const _ZORV_HEADER* hdr = GetCommonHdr(mb->rd_ptr());
    const uint16_t type = hdr->MsgType;
    if (type == ZORV_KEEPALIVE_RSP) {
        CStore_Service::instance()->server_manager()->receive_heartbeat(mb->rd_ptr());
        return 0;
    }
    if (type == 0xA042) return 0;
    if (type != ZORV_KEEPALIVE_REQ) {
        KEP_LOGLINE_DEBUG("Received message type[0x%04x], mb len[%lu]", type, static_cast<unsigned long>(mb->length()));
    }
    CMuMsgFactory* factory = CMuMsgFactory::instance();
    CMuZorvMessage* msg = nullptr;
    int rc = factory->createZorvMsg(mb->rd_ptr(), static_cast<unsigned int>(mb->length() - 1), msg);
    if (rc != 0) {
        KEP_LOGLINE_ERROR(0, "Parse zorv ", "message[0x%04x] failed, SeqID[%x]", type, hdr->SeqID);
    } else {
        msg->dump();
        rc = (NeedReport(type) && reporter != nullptr) ? msg->handleMessage(*reporter) : msg->handleMessage();
        if (rc != 0) KEP_LOGLINE_DEBUG("Handle zorv ERROR message[0x%04x] failed, SeqID[%x]", type, hdr->SeqID);
    }
    factory->destroyZorvMsg(msg);
    if (rc != 0 && type <= 0x8FFF) {
        char trans[65];
        std::memcpy(trans, hdr->TransactionNo, 64);
        trans[64] = '\0';
        factory->muCommonRsp(static_cast<unsigned short>((type + 0x9000) & 0xFFFF), trans, hdr->TraceID, hdr->SeqID,
                             static_cast<unsigned int>(rc), byte2int(mb->rd_ptr()));
    }
    return 0;
}

void CStore_Task::check_heartbeat_keep_alive() {
    CNet_Server_Manager* mgr = CStore_Service::instance()->server_manager();
    mgr->check_heartbeat();
    mgr->check_client_heartbeat();
    _ZORV_HEADER hdr;
    std::memset(&hdr, 0, sizeof(hdr));
    const std::string trans = BP::CMKTransID::Instance().GenerateTransID();
    FillZorvHeader(hdr, ZORV_KEEPALIVE_REQ, 1, 0, trans.c_str(), ZORV_HDR_LEN, 0);
    KEP_LOGLINE_DEBUG("keep alive msg sending:  MsgType[0x%04x], MsgLen[%u]", hdr.MsgType, hdr.PacketLength);
    mgr->keep_alive(reinterpret_cast<const char*>(&hdr));
}

void CStore_Task::stop() {
    brunning_ = false;
    if (p_signal_reactor_ != nullptr) p_signal_reactor_->end_reactor_event_loop();
    recv_queue_.close();
    monitor_queue_.close();
    CSend_Signal_Queue::instance()->stop();
    CSend_Alarm_Queue::instance()->stop();
    if (p_timer_reactor_ != nullptr) p_timer_reactor_->end_reactor_event_loop();
}

void CStore_Task::release() {
    // Threads are detached; the objects they use stay until they have ended.
    for (int i = 0; i < 200 && live_threads_ > 0; ++i) ::usleep(50000);
    if (live_threads_ > 0) return;
    CGE_Timer_Manager::instance()->release();
    delete p_signal_reactor_;
    p_signal_reactor_ = nullptr;
    delete p_timer_reactor_;
    p_timer_reactor_ = nullptr;
}
