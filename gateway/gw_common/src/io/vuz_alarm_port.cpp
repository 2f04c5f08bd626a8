// Alarm service port: acceptor and per-connection receiver.
#include "VuzAlarmPort.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include <ace/Log_Msg.h>
#include <ace/Malloc_Base.h>
#include <ace/OS_NS_errno.h>
#include <ace/OS_NS_sys_socket.h>
#include <ace/OS_NS_sys_time.h>

#include "BPMemStat.h"
#include "KepLogLine.h"
#include "VuzUtility.h"

namespace {

const size_t kRecordHeader = 40;
const size_t kMaxRead = 1024;

ACE_Time_Value fromMs(long ms) { return ACE_Time_Value((time_t)(ms / 1000), (suseconds_t)((ms % 1000) * 1000)); }

// Data block of one record: while it lives its bytes count against its
// connection and against the port.
class CDCGRecordBlock : public ACE_Data_Block {
public:
    CDCGRecordBlock(size_t size, const std::shared_ptr<std::atomic<size_t> >& own,
                    const std::shared_ptr<CDCGPortLimits>& limits)
        : ACE_Data_Block(size, ACE_Message_Block::MB_DATA, 0, ACE_Allocator::instance(), 0, 0,
                         ACE_Allocator::instance()),
          m_own(own),
          m_limits(limits),
          m_bytes(size) {
        if (m_own) *m_own += m_bytes;
        if (m_limits) m_limits->queuedBytes += m_bytes;
        BP_MemInc(MEMID_MsgBlock);
    }

    virtual ~CDCGRecordBlock() {
        if (m_own) *m_own -= m_bytes;
        if (m_limits) m_limits->queuedBytes -= m_bytes;
        BP_MemDec(MEMID_MsgBlock);
    }

private:
    std::shared_ptr<std::atomic<size_t> > m_own;
    std::shared_ptr<CDCGPortLimits> m_limits;
    size_t m_bytes;
};

// A message block over a counted data block; null when memory is short.
ACE_Message_Block* newRecordBlock(size_t size, const std::shared_ptr<std::atomic<size_t> >& own,
                                  const std::shared_ptr<CDCGPortLimits>& limits) {
    // The data block is freed through its allocator (ACE_DES_FREE), so it is made through it too.
    ACE_Allocator* allocator = ACE_Allocator::instance();
    void* memory = allocator->malloc(sizeof(CDCGRecordBlock));
    if (memory == 0) {
        return 0;
    }
    CDCGRecordBlock* db = new (memory) CDCGRecordBlock(size, own, limits);
    if (db->base() == 0) {
        ACE_DES_FREE(db, allocator->free, CDCGRecordBlock);
        return 0;
    }
    ACE_Message_Block* mb = new (std::nothrow) ACE_Message_Block(db, 0, 0);
    if (mb == 0) {
        db->release();
        return 0;
    }
    return mb;
}

}  // namespace

CDCGPortLimits::CDCGPortLimits()
    : maxConnections(128),
      maxBytesPerConnection(256 * 1024),
      maxQueuedBytes(8 * 1024 * 1024),
      idleTimeoutMs(30000),
      connections(0),
      queuedBytes(0) {}

// ---------------------------------------------------------------- receiver

CDCGReceiver::CDCGReceiver(ACE_Message_Queue<ACE_MT_SYNCH>* queue, ACE_Reactor* reactor)
    : super(ACE_Thread_Manager::instance(), 0, reactor),
      m_peerPort(0),
      m_queue(queue),
      m_lastRecvTime(ACE_OS::gettimeofday()),
      m_limits(std::make_shared<CDCGPortLimits>()),
      m_ownBytes(std::make_shared<std::atomic<size_t> >(0)),
      m_counted(false) {
    std::memset(m_peerAddr, 0, sizeof(m_peerAddr));
}

CDCGReceiver::CDCGReceiver(ACE_Message_Queue<ACE_MT_SYNCH>* queue, ACE_Reactor* reactor,
                           const std::shared_ptr<CDCGPortLimits>& limits)
    : super(ACE_Thread_Manager::instance(), 0, reactor),
      m_peerPort(0),
      m_queue(queue),
      m_lastRecvTime(ACE_OS::gettimeofday()),
      m_limits(limits ? limits : std::make_shared<CDCGPortLimits>()),
      m_ownBytes(std::make_shared<std::atomic<size_t> >(0)),
      m_counted(false) {
    std::memset(m_peerAddr, 0, sizeof(m_peerAddr));
}

CDCGReceiver::CDCGReceiver(ACE_Thread_Manager* thr_mgr, ACE_Reactor* reactor)
    : super(thr_mgr, 0, reactor),
      m_peerPort(0),
      m_queue(0),
      m_lastRecvTime(ACE_Time_Value::zero),
      m_limits(std::make_shared<CDCGPortLimits>()),
      m_ownBytes(std::make_shared<std::atomic<size_t> >(0)),
      m_counted(false) {
    std::memset(m_peerAddr, 0, sizeof(m_peerAddr));
}

CDCGReceiver::~CDCGReceiver() {
    if (m_counted) {
        --m_limits->connections;
        m_counted = false;
    }
    const ACE_HANDLE handle = peer().get_handle();
    if (handle != ACE_INVALID_HANDLE) {
        (void)ACE_OS::shutdown(handle, SHUT_RDWR);
        KEP_LOGLINE_INFO("FD close", "VUZ Close fd[%d] ", (int)handle);
        (void)peer().close();
    }
}

size_t CDCGReceiver::GetQueuedBytes() const { return m_ownBytes->load(); }

int CDCGReceiver::open(void* arg) {
    KEP_LOGLINE_INFO("CDCGReceiver::open", "called");

    ACE_INET_Addr peerAddr;
    if (peer().get_remote_addr(peerAddr) == 0) {
        (void)peerAddr.get_host_addr(m_peerAddr, sizeof(m_peerAddr));
        m_peerAddr[sizeof(m_peerAddr) - 1] = '\0';
        m_peerPort = peerAddr.get_port_number();
    }

    const unsigned int open = ++m_limits->connections;
    m_counted = true;
    const unsigned int maxConnections = m_limits->maxConnections;
    if (maxConnections != 0 && open > maxConnections) {
        KEP_LOGLINE_WARN("CDCGReceiver::open", "connection limit %u reached, refuse peer [%s:%d].", maxConnections,
                         m_peerAddr, m_peerPort);
        return -1;
    }

    if (super::open(arg) == -1) {
        return -1;
    }

    const ACE_Time_Value idle = fromMs(m_limits->idleTimeoutMs);
    if (reactor() == 0 || reactor()->schedule_timer(this, 0, idle, idle) == -1) {
        KEP_LOGLINE_ERROR(1, "CDCGReceiver::open", "failed to schedule timer, [%d]", ACE_OS::last_error());
    }
    return 0;
}

int CDCGReceiver::handle_input(ACE_HANDLE) {
    char data[kMaxRead];
    const ACE_Time_Value wait(3, 0);
    const ssize_t n = peer().recv(data, sizeof(data), &wait);
    if (n == 0) {
        return -1;
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ETIME) {
            return 0;
        }
        return -1;
    }
    m_lastRecvTime = ACE_OS::gettimeofday();

    const size_t size = kRecordHeader + (size_t)n;
    const size_t perConnection = m_limits->maxBytesPerConnection;
    const size_t total = m_limits->maxQueuedBytes;
    if (perConnection != 0 && m_ownBytes->load() + size > perConnection) {
        KEP_LOGLINE_WARN("CDCGReceiver", "peer [%s:%d] holds %lu bytes in the queue, over its limit %lu; close it.",
                         m_peerAddr, m_peerPort, (unsigned long)m_ownBytes->load(), (unsigned long)perConnection);
        return -1;
    }
    if (total != 0 && m_limits->queuedBytes.load() + size > total) {
        KEP_LOGLINE_WARN("CDCGReceiver",
                         "alarm port holds %lu bytes in the queue, over its limit %lu; close peer [%s:%d].",
                         (unsigned long)m_limits->queuedBytes.load(), (unsigned long)total, m_peerAddr, m_peerPort);
        return -1;
    }

    ACE_Message_Block* mb = newRecordBlock(size, m_ownBytes, m_limits);
    if (mb == 0) {
        errno = ENOMEM;
        KEP_LOGLINE_INFO("CDCGReceiver", "handle_input New ACE_Message_Block failed!");
        return -1;
    }
    char* record = mb->wr_ptr();
    std::memset(record, 0, kRecordHeader);
    std::string now;
    VuzUtility().GetCurrentUtcTime(now, "YYYYMMDDhhmmss");
    if (now.size() >= 20) {
        KEP_LOGLINE_INFO("CDCGReceiver", "strncpy_s failed!");
        mb->release();
        return 0;
    }
    std::memcpy(record + 16, now.c_str(), now.size());
    const int32_t count = (int32_t)n;
    std::memcpy(record + 36, &count, sizeof(count));
    std::memcpy(record, m_peerAddr, sizeof(m_peerAddr));
    record[15] = '\0';
    std::memcpy(record + kRecordHeader, data, (size_t)n);
    mb->wr_ptr(size);

    if (m_queue == 0) {
        KEP_LOGLINE_INFO("CDCGReceiver", "handle_input msg queue is NULL!");
        mb->release();
        return -1;
    }
    ACE_Time_Value deadline = ACE_OS::gettimeofday() + ACE_Time_Value(3, 0);
    if (m_queue->enqueue_tail(mb, &deadline) == -1) {
        KEP_LOGLINE_INFO("CDCGReceiver", "handle_input enqueue_tail failed!");
        mb->release();
    }
    return 0;
}

int CDCGReceiver::handle_timeout(const ACE_Time_Value&, const void*) {
    const ACE_Time_Value idle = fromMs(m_limits->idleTimeoutMs);
    if (ACE_OS::gettimeofday() - m_lastRecvTime > idle) {
        KEP_LOGLINE_WARN("CDCGReceiver::handle_timeout", "socket timeout, will close the connection");
        (void)close();
    }
    return 0;
}

int CDCGReceiver::handle_close(ACE_HANDLE handle, ACE_Reactor_Mask mask) {
    CleanUpReactor();
    (void)super::handle_close(handle, mask);
    return 0;
}

void CDCGReceiver::CleanUpReactor() {
    if (reactor() != 0) {
        (void)reactor()->remove_handler(this, ACE_Event_Handler::ALL_EVENTS_MASK | ACE_Event_Handler::DONT_CALL);
        (void)reactor()->cancel_timer(this, 1);
        reactor(0);
    }
}

// ---------------------------------------------------------------- acceptor

CDCGAcceptor::CDCGAcceptor()
    : m_pQueue(0), m_concurrencyStrategy(0), m_pReactor(0), m_limits(std::make_shared<CDCGPortLimits>()) {}

CDCGAcceptor::~CDCGAcceptor() {
    KEP_LOGLINE_INFO("CDCGAcceptor", "~CDCGAcceptor is called!");
    stop();
}

void CDCGAcceptor::SetLimits(unsigned int maxConnections, size_t maxBytesPerConnection, size_t maxQueuedBytes) {
    m_limits->maxConnections = maxConnections;
    m_limits->maxBytesPerConnection = maxBytesPerConnection;
    m_limits->maxQueuedBytes = maxQueuedBytes;
}

void CDCGAcceptor::SetIdleTimeout(const ACE_Time_Value& idle) { m_limits->idleTimeoutMs = (long)idle.msec(); }

int CDCGAcceptor::start(const ACE_INET_Addr& addr, ACE_Reactor* reactor) {
    KEP_LOGLINE_INFO("CDCGAcceptor", "start the alarm service accpetor.");
    if (m_concurrencyStrategy != 0) {
        // Already listening: the old listener goes first.
        stop();
    }
    m_concurrencyStrategy =
        new (std::nothrow) ACE_Reactive_Strategy<CDCGReceiver>(reactor, ACE_Event_Handler::READ_MASK, 0);
    if (m_concurrencyStrategy == 0) {
        errno = ENOMEM;
        return 1;
    }
    m_pReactor = reactor;
    if (open(addr, reactor, 0, 0, m_concurrencyStrategy, 0, 0, 0, 1, 1) == 0) {
        return 0;
    }
    delete m_concurrencyStrategy;
    m_concurrencyStrategy = 0;
    ACE_ERROR((LM_ERROR, ACE_TEXT("(%P|%t) Acceptor::start () - open failed\n")));
    return 1;
}

void CDCGAcceptor::stop() {
    KEP_LOGLINE_INFO("CDCGAcceptor", "stop() is called!");
    (void)handle_close(ACE_INVALID_HANDLE, ACE_Event_Handler::ALL_EVENTS_MASK);
    if (m_concurrencyStrategy != 0) {
        delete m_concurrencyStrategy;
        m_concurrencyStrategy = 0;
    }
}

int CDCGAcceptor::make_svc_handler(CDCGReceiver*& handler) {
    handler = new (std::nothrow) CDCGReceiver(m_pQueue, m_pReactor, m_limits);
    if (handler == 0) {
        errno = ENOMEM;
        return -1;
    }
    return 0;
}
