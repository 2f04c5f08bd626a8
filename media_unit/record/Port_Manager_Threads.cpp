// Media reactors, queues and threads; the 10-second timer; stop and teardown.
#include "FecInterface.h"
#include "GeConfig.h"
#include "Input_Port.h"
#include "Input_TCP_Acceptor.h"
#include "KepLogLine.h"
#include "Live_Media_Queue.h"
#include "MuInfo.h"
#include "NVR_Reactor.h"
#include "Output_Port.h"
#include "Output_TCP_Acceptor.h"
#include "Port_Manager.h"
#include "RecvMediaBuf.h"
#include "SSUtilities.h"
#include "Stream_Transfer.h"
#include "ZorvDaemonThread.h"

#include <ace/Dev_Poll_Reactor.h>
#include <ace/Select_Reactor.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

struct _st_Para_Send_Thread {
    CLive_Media_Queue* p_media_queue_;
    int i;
    int iNvrType;
};

struct _st_Para_Recv_Thread {
    ACE_Reactor* p_Recv_data_reactor;
    int i;
    int iNvrType;
};

_st_Para_Send_Thread stParaend[60];
_st_Para_Recv_Thread stParaRecv[60];
_st_Para_Recv_Thread stParaSendReactor[60];

std::atomic<int> g_liveMediaThreads{0};

int get_cur_tid_local() { return static_cast<int>(::syscall(SYS_gettid)); }

void IgnoreSigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void PinSelf(const char* thread, int cpu, const char* coreText) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    CPU_SET(cpu, &mask);
    if (pthread_setaffinity_np(pthread_self(), sizeof(mask), &mask) != 0) {
        syslog(LOG_ERR, "%s: could not set CPU affinity, continuing...\n", thread);
    }
    syslog(LOG_ERR, "%s\n", coreText);
}

// Send and receive threads of a media distribution unit are pinned on larger machines.
void PinMediaThread(int nvrType, int index, bool sendThread) {
    if (nvrType != 4) return;
    const long n = sysconf(_SC_NPROCESSORS_CONF);
    int cpu = -1;
    if (n > 10 && n <= 29) cpu = (sendThread ? 8 : 4) + index % 4;
    if (n > 30) cpu = (sendThread ? 30 : 10) + index % 10;
    if (cpu >= 0) PinSelf("send_media_thread", cpu, "send_media_thread core 1 ..");
}

typedef long (*ThreadBody)(void*);
struct ThreadStart {
    ThreadBody body;
    void* arg;
};

void* Trampoline(void* raw) {
    ThreadStart start = *static_cast<ThreadStart*>(raw);
    delete static_cast<ThreadStart*>(raw);
    start.body(start.arg);
    --g_liveMediaThreads;
    return nullptr;
}

// A detached thread with a 1 MiB stack: 0, or the error number.
int SpawnDetached(ThreadBody body, void* arg) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 1048576);
    ThreadStart* start = new (std::nothrow) ThreadStart{body, arg};
    if (start == nullptr) {
        pthread_attr_destroy(&attr);
        return ENOMEM;
    }
    ++g_liveMediaThreads;
    pthread_t tid;
    const int rc = pthread_create(&tid, &attr, &Trampoline, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        --g_liveMediaThreads;
        delete start;
    }
    return rc;
}

bool KeepRunning() { return CMUInfo::instance().getIsRunning() && CPort_Manager::instance()->isRunning(); }

// At a normal process exit the media threads stop before the receive buffer
// pool and the other statics they use are destroyed (this handler is
// registered after those were built, so it runs before their destructors).
void StopMediaThreadsAtExit() {
    if (g_liveMediaThreads == 0) return;
    CPort_Manager::instance()->stop();
    for (int i = 0; i < 800 && g_liveMediaThreads > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

long RunReactor(ACE_Reactor* reactor, const char* name) {
    IgnoreSigpipe();
    pthread_setname_np(pthread_self(), name);
    reactor->owner(ACE_Thread::self());
    reactor->restart(true);
    while (KeepRunning() && !reactor->reactor_event_loop_done()) {
        ACE_Time_Value wait(5);
        reactor->handle_events(wait);
    }
    return 0;
}

}  // namespace

int CPort_Manager::init_resource() {
    if (init_reactor() != 0) {
        KEP_LOGLINE_ERROR(0, "reactor init error.", "%s", "");
        return -1;
    }
    if (init_message_queue() != 0) {
        KEP_LOGLINE_ERROR(0, "memssage queue init error.", "%s", "");
        return -1;
    }
    if (init_port() != 0) {
        KEP_LOGLINE_ERROR(0, "Input/Output Port paramter init error.", "%s", "");
        return -1;
    }
    // The media client, RTSP, agent and track managers come with the stream hub,
    // the RTSP server and the codecs; nothing of theirs is started here yet.
    return 0;
}

int CPort_Manager::init_reactor() {
    if (p_cu_reactor_ == nullptr) {
        p_cu_reactor_ = new (std::nothrow) ACE_Reactor(new (std::nothrow) ACE_Dev_Poll_Reactor(), true);
        if (p_cu_reactor_ == nullptr) {
            errno = ENOMEM;
            return -1;
        }
        p_cu_reactor_->restart(true);
    }
    if (p_Stream_tranfer_reactor_ == nullptr) {
        p_Stream_tranfer_reactor_ = new (std::nothrow) ACE_Reactor(new (std::nothrow) ACE_Select_Reactor(), true);
        if (p_Stream_tranfer_reactor_ == nullptr) {
            errno = ENOMEM;
            return -1;
        }
        p_Stream_tranfer_reactor_->restart(true);
    }
    KEP_LOGLINE_INFO("Port manager", "pu_reactor[%p] stream_tranfer_reactor[%p]", static_cast<void*>(p_cu_reactor_),
                     static_cast<void*>(p_Stream_tranfer_reactor_));
    for (unsigned i = pu_reactor_vector_.size(); i < recv_thread_cnt_; ++i) {
        ACE_Dev_Poll_Reactor* impl = new (std::nothrow) ACE_Dev_Poll_Reactor();
        NVR_Reactor* reactor = impl != nullptr ? new (std::nothrow) NVR_Reactor(impl, false) : nullptr;
        if (reactor == nullptr || reactor->InitRecvBuffer() != 0) {
            delete reactor;
            delete impl;
            errno = ENOMEM;
            return -1;
        }
        reactor_impls_.push_back(impl);
        pu_reactor_vector_.push_back(reactor);
    }
    for (unsigned i = recv_data_reactor_vector_.size(); i < send_thread_cnt_; ++i) {
        ACE_Dev_Poll_Reactor* impl = new (std::nothrow) ACE_Dev_Poll_Reactor();
        ACE_Reactor* reactor = impl != nullptr ? new (std::nothrow) ACE_Reactor(impl, false) : nullptr;
        if (reactor == nullptr) {
            delete impl;
            errno = ENOMEM;
            return -1;
        }
        reactor_impls_.push_back(impl);
        recv_data_reactor_vector_.push_back(reactor);
    }
    return 0;
}

int CPort_Manager::init_message_queue() {
    if (send_thread_cnt_ == 0) {
        KEP_LOGLINE_ERROR(2, "Divisor  is zero", "%s", "");
        return -1;
    }
    if (p_media_queue_ != nullptr) return 0;
    p_media_queue_ = new (std::nothrow) CLive_Media_Queue[send_thread_cnt_];
    m_pLastMsgNum = new (std::nothrow) int[send_thread_cnt_];
    if (p_media_queue_ == nullptr || m_pLastMsgNum == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    const uint32_t nodes = (g_RecvMediaBuffer.GetRTPBufferCount() * 6u / 5u) / send_thread_cnt_;
    for (unsigned i = 0; i < send_thread_cnt_; ++i) {
        if (p_media_queue_[i].init(nodes) != 0) return -1;
        m_pLastMsgNum[i] = 0;
    }
    return 0;
}

int* CPort_Manager::getLastMsgNumByQueue(const CLive_Media_Queue* pMediaQueue) {
    for (unsigned i = 0; i < send_thread_cnt_; ++i) {
        if (&p_media_queue_[i] == pMediaQueue) return &m_pLastMsgNum[i];
    }
    return nullptr;
}

int CPort_Manager::arm_timer() {
    timer_id_ = p_Stream_tranfer_reactor_->schedule_timer(this, nullptr, ACE_Time_Value(10));
    return timer_id_ == -1 ? -1 : 0;
}

int CPort_Manager::init_thread() {
    if (p_cu_reactor_ == nullptr || p_Stream_tranfer_reactor_ == nullptr) {
        KEP_LOGLINE_ERROR(0, "invalid para.", "%s", "");
        return -1;
    }
    if (arm_timer() != 0) {
        KEP_LOGLINE_ERROR(0, "Failed to set up timer ", "errno: %d.", errno);
        return -1;
    }
    static bool exitHook = false;
    if (!exitHook) exitHook = std::atexit(&StopMediaThreadsAtExit) == 0;
    for (unsigned i = 0; i < send_thread_cnt_ && i < 60; ++i) {
        stParaend[i] = _st_Para_Send_Thread{&p_media_queue_[i], static_cast<int>(i), iNvrType};
        if (SpawnDetached(&CPort_Manager::send_media_thread, &stParaend[i]) != 0) {
            KEP_LOGLINE_ERROR(0, "Failure to create sending media thread", " errno: %d.", errno);
            return -1;
        }
        stParaSendReactor[i] = _st_Para_Recv_Thread{recv_data_reactor_vector_[i], static_cast<int>(i), iNvrType};
        if (SpawnDetached(&CPort_Manager::drive_recv_data_reactor_thread, &stParaSendReactor[i]) != 0) {
            KEP_LOGLINE_ERROR(0, "Failure to create drive sending media reactor thread", " errno: %d.", errno);
            return -1;
        }
    }
    if (SpawnDetached(&CPort_Manager::recv_reg_thread, this) != 0) {
        KEP_LOGLINE_ERROR(0, "Failure to create thread receiving media request from client", " errno: %d.", errno);
        return -1;
    }
    if (SpawnDetached(&CPort_Manager::stream_tranfer_thread, this) != 0) {
        KEP_LOGLINE_ERROR(0, "Failure to create thread stream tranfer request from client", " errno: %d.", errno);
        return -1;
    }
    for (unsigned i = 0; i < recv_thread_cnt_ && i < 60; ++i) {
        stParaRecv[i] = _st_Para_Recv_Thread{pu_reactor_vector_[i], static_cast<int>(i), iNvrType};
        if (SpawnDetached(&CPort_Manager::drive_pureactor_thread, &stParaRecv[i]) != 0) {
            KEP_LOGLINE_ERROR(0, "Failure to create thread receiving lens media", "errno: %d.", errno);
            return -1;
        }
    }
    return 0;
}

unsigned CPort_Manager::drain_media_queue(CLive_Media_Queue* queue, unsigned long threadHandle) {
    const unsigned count = static_cast<unsigned>(queue->message_count());
    const int coefficient = g_StreamSmoothCoeffi >= 1 ? g_StreamSmoothCoeffi : 4;
    const int ration = g_StreamSmoothRation >= 1 ? g_StreamSmoothRation : 10;
    unsigned batch = count / static_cast<unsigned>(coefficient) + static_cast<unsigned>(ration);
    if (batch > count) batch = count;
    unsigned taken = 0;
    for (unsigned n = 0; n < batch; ++n) {
        ACE_Message_Block* mb = nullptr;
        if (queue->dequeue_head(mb) != 0 || mb == nullptr) continue;
        ++taken;
        CStream_Transfer* transfer = static_cast<CStream_Transfer*>(RecvHeader(mb)->PortPtr);
        if (transfer != nullptr) {
            const int fec = transfer->Is_FEC_Type();
            if (fec == CHECK_FEC_NO) {
                transfer->send_media(mb);
            } else if (fec == CHECK_FEC_YES) {
                transfer->decodeFec(mb, threadHandle);
            } else {
                transfer->decodeSec(mb, threadHandle);
            }
        }
        g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
    }
    return taken;
}

long CPort_Manager::send_media_thread(void* arg) {
    if (arg == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    const _st_Para_Send_Thread* para = static_cast<const _st_Para_Send_Thread*>(arg);
    IgnoreSigpipe();
    pthread_setname_np(pthread_self(), "mu_send_m");
    PinMediaThread(para->iNvrType, para->i, true);
    const int tid = get_cur_tid_local();
    CPort_Manager* pm = instance();
    if (pm->getLastMsgNumByQueue(para->p_media_queue_) == nullptr) {
        KEP_LOGLINE_ERROR(0, "Failed ", "get last message number by queue");
        return -1;
    }
    const unsigned long self = static_cast<unsigned long>(pthread_self());
    if (FEC_DEC_CALLBACK_START(para->i, nullptr) != 0) {
        KEP_LogRunLine(KEP_LOG_EMERG, 169100092, "Failed ", __FILE__, __LINE__, __FUNCTION__, "%s",
                       "to Start FEC Callback Function ");
    }
    CThread_Stat_Reporter reporter("Send Media Thread", RECV_REAL_STREAM, tid);
    const int interval = g_StreamSmoothInterval >= 1 ? g_StreamSmoothInterval : 5;
    while (KeepRunning()) {
        timeval now{};
        now.tv_sec = ZORV_SS_UTILITIES::TimeNowSByFD();
        reporter.ReportStat(now, 1);
        drain_media_queue(para->p_media_queue_, self);
        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
    }
    // Whatever is still queued goes back to the pool.
    ACE_Message_Block* mb = nullptr;
    while (para->p_media_queue_->dequeue_head(mb) == 0) g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
    if (FEC_DEC_CALLBACK_STOP(para->i) != 0) {
        KEP_LOGLINE_ERROR(0, "Failed ", "to Stop FEC Callback Function ");
        return -1;
    }
    KEP_LOGLINE_ERROR(0, "Failed to ", "Sending media thread exits.");
    return 0;
}

long CPort_Manager::drive_recv_data_reactor_thread(void* arg) {
    if (arg == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    const _st_Para_Recv_Thread* para = static_cast<const _st_Para_Recv_Thread*>(arg);
    RunReactor(para->p_Recv_data_reactor, "mu_recv_reactor");
    KEP_LOGLINE_ERROR(0, "recv media thread exit!", "%s", "");
    return 0;
}

long CPort_Manager::recv_reg_thread(void* arg) {
    if (arg == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    CPort_Manager* pm = static_cast<CPort_Manager*>(arg);
    if (pm->p_cu_reactor_ == nullptr) {
        KEP_LOGLINE_ERROR(0, "recv_reg_thread : reactor is NULL.", "%s", "");
        return -1;
    }
    PinSelf("recv_reg_thread", 0, "recv_reg_thread core 0 ..");
    KEP_LOGLINE_DEBUG("CU listen thread running...");
    RunReactor(pm->p_cu_reactor_, "mu_recv_reg");
    KEP_LOGLINE_ERROR(0, "CU listen thread exit!", "%s", "");
    return 0;
}

long CPort_Manager::stream_tranfer_thread(void* arg) {
    if (arg == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    CPort_Manager* pm = static_cast<CPort_Manager*>(arg);
    if (pm->p_Stream_tranfer_reactor_ == nullptr) {
        KEP_LOGLINE_ERROR(0, "recv_reg_thread : reactor is NULL.", "%s", "");
        return -1;
    }
    if (pm->iNvrType == 4) PinSelf("stream_tranfer_thread", 0, "stream_tranfer_thread core 0 ..");
    KEP_LOGLINE_DEBUG("stream_tranfer  thread running...");
    RunReactor(pm->p_Stream_tranfer_reactor_, "mu_trans");
    KEP_LOGLINE_ERROR(0, "CU listen thread exit!", "%s", "");
    return 0;
}

long CPort_Manager::drive_pureactor_thread(void* arg) {
    if (arg == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    const _st_Para_Recv_Thread* para = static_cast<const _st_Para_Recv_Thread*>(arg);
    IgnoreSigpipe();
    PinMediaThread(para->iNvrType, para->i, false);
    RunReactor(para->p_Recv_data_reactor, "mu_reactor");
    KEP_LOGLINE_ERROR(0, "PU listen thread exit!", "%s", "");
    return 0;
}

int CPort_Manager::handle_timeout(const ACE_Time_Value& /*now*/, const void* /*arg*/) {
    sweep_idle_transfers();
    if (!running_) return 0;
    if (arm_timer() != 0) {
        KEP_LOGLINE_ERROR(0, "Failed to set up timer ", "errno: %d.", errno);
        appexit();
    }
    return 0;
}

int CPort_Manager::stop() {
    running_ = false;
    for (unsigned i = 0; p_media_queue_ != nullptr && i < send_thread_cnt_; ++i) p_media_queue_[i].close();
    if (p_cu_reactor_ != nullptr) p_cu_reactor_->end_reactor_event_loop();
    if (p_Stream_tranfer_reactor_ != nullptr) p_Stream_tranfer_reactor_->end_reactor_event_loop();
    for (NVR_Reactor* r : pu_reactor_vector_) r->end_reactor_event_loop();
    for (ACE_Reactor* r : recv_data_reactor_vector_) r->end_reactor_event_loop();
    if (timer_id_ != -1 && p_Stream_tranfer_reactor_ != nullptr) {
        p_Stream_tranfer_reactor_->cancel_timer(timer_id_, nullptr, 1);
        timer_id_ = -1;
    }
    return 0;
}

void CPort_Manager::release() {
    // The media threads must have left their loops before anything they use goes.
    if (g_liveMediaThreads > 0) {
        stop();
        for (int i = 0; i < 800 && g_liveMediaThreads > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (g_liveMediaThreads > 0) return;  // still running: leave everything for the process end
    }
    // Every port made at start-up goes, lent or not: nothing runs any more.
    multi_input_udp_port_free_list_.clear();
    multi_input_udp_port_used_list_.clear();
    input_udp_port_free_map_.clear();
    output_udp_port_free_list_.clear();
    output_udp_port_used_list_.clear();
    Release_Bind_Port();
    input_tcp_port_free_list_.clear();
    input_tcp_port_used_list_.clear();
    output_tcp_port_free_list_.clear();
    output_tcp_port_used_list_.clear();
    RealseInerPort();
    iner_output_udp_port_used_list_.clear();
    for (CInput_TCP_Acceptor* p : all_input_acceptors_) delete p;
    all_input_acceptors_.clear();
    for (COutput_TCP_Acceptor* p : all_output_acceptors_) delete p;
    all_output_acceptors_.clear();
    for (CInput_Port* p : all_input_ports_) delete p;
    all_input_ports_.clear();
    for (COutput_Port* p : all_output_ports_) delete p;
    all_output_ports_.clear();
    stream_transfer_map_.clear();
    stream_trans_free_list_.clear();
    delete[] p_stream_transfer_v_;
    p_stream_transfer_v_ = nullptr;
    delete[] p_media_queue_;
    p_media_queue_ = nullptr;
    delete[] m_pLastMsgNum;
    m_pLastMsgNum = nullptr;
    for (NVR_Reactor* r : pu_reactor_vector_) delete r;
    pu_reactor_vector_.clear();
    for (ACE_Reactor* r : recv_data_reactor_vector_) delete r;
    recv_data_reactor_vector_.clear();
    for (ACE_Reactor_Impl* impl : reactor_impls_) delete impl;
    reactor_impls_.clear();
    delete p_cu_reactor_;
    p_cu_reactor_ = nullptr;
    delete p_Stream_tranfer_reactor_;
    p_Stream_tranfer_reactor_ = nullptr;
}
