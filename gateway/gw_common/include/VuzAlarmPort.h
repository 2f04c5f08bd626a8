// The gateway's alarm service port: a plain TCP listener whose connections
// push raw bytes. Every read becomes one message block on the owner's queue:
//
//   offset  0, 16 bytes: peer IPv4 address text, zero-terminated
//   offset 16, 20 bytes: receive time (UTC) "YYYYMMDDhhmmss", zero-terminated
//   offset 36,  4 bytes: n, int32 in host byte order
//   offset 40,  n bytes: the bytes as read (1..1024)
//
// The consumer takes the blocks and releases each one. Connections silent for
// longer than the idle time (30 s) are closed.
//
// What peers can make the port hold is bounded: a number of connections, the
// bytes of one connection still waiting in the queue, and the bytes of all
// connections still waiting. A connection over a bound is closed and logged.
//
// The acceptor and its receivers run on one ACE reactor driven through the
// ACE_Reactor interface (not an NVR_Reactor).
#pragma once

#include <atomic>
#include <memory>

#include <ace/Acceptor.h>
#include <ace/INET_Addr.h>
#include <ace/Message_Queue.h>
#include <ace/SOCK_Acceptor.h>
#include <ace/SOCK_Stream.h>
#include <ace/Strategies_T.h>
#include <ace/Svc_Handler.h>
#include <ace/Synch_Traits.h>

// Bounds and timing shared by an acceptor and the receivers it made; they
// outlive the acceptor as long as a receiver or a queued block needs them.
struct CDCGPortLimits {
    CDCGPortLimits();

    // Zero means unbounded. Defaults: 128 connections, 256 KiB per
    // connection, 8 MiB in all.
    std::atomic<unsigned int> maxConnections;
    std::atomic<size_t> maxBytesPerConnection;
    std::atomic<size_t> maxQueuedBytes;
    // Idle time after which a silent connection is closed, also the period
    // of the idle check (30 s); read when a connection opens.
    std::atomic<long> idleTimeoutMs;

    std::atomic<unsigned int> connections;  // receivers open now
    std::atomic<size_t> queuedBytes;        // bytes of all records not yet released
};

class CDCGReceiver : public ACE_Svc_Handler<ACE_SOCK_Stream, ACE_MT_SYNCH> {
public:
    typedef ACE_Svc_Handler<ACE_SOCK_Stream, ACE_MT_SYNCH> super;

    CDCGReceiver(ACE_Message_Queue<ACE_MT_SYNCH>* queue, ACE_Reactor* reactor);
    CDCGReceiver(ACE_Message_Queue<ACE_MT_SYNCH>* queue, ACE_Reactor* reactor,
                 const std::shared_ptr<CDCGPortLimits>& limits);
    CDCGReceiver(ACE_Thread_Manager* thr_mgr = 0, ACE_Reactor* reactor = ACE_Reactor::instance());
    virtual ~CDCGReceiver();

    virtual int open(void* arg = 0);
    virtual int handle_input(ACE_HANDLE handle = ACE_INVALID_HANDLE);
    virtual int handle_timeout(const ACE_Time_Value& current_time, const void* act = 0);
    virtual int handle_close(ACE_HANDLE handle = ACE_INVALID_HANDLE,
                             ACE_Reactor_Mask mask = ACE_Event_Handler::ALL_EVENTS_MASK);
    void CleanUpReactor();

    // Bytes of this connection's records not yet released by the consumer.
    size_t GetQueuedBytes() const;

protected:
    int m_peerPort;
    char m_peerAddr[16];
    ACE_Message_Queue<ACE_MT_SYNCH>* m_queue;
    ACE_Time_Value m_lastRecvTime;

private:
    std::shared_ptr<CDCGPortLimits> m_limits;
    std::shared_ptr<std::atomic<size_t> > m_ownBytes;
    bool m_counted;
};

class CDCGAcceptor : public ACE_Strategy_Acceptor<CDCGReceiver, ACE_SOCK_Acceptor> {
public:
    CDCGAcceptor();
    virtual ~CDCGAcceptor();

    // Listens on `addr` with `reactor`; 0, or 1 on failure (nothing left behind).
    int start(const ACE_INET_Addr& addr, ACE_Reactor* reactor);
    // Closes the listener; receivers already made keep running.
    void stop();
    virtual int make_svc_handler(CDCGReceiver*& handler);

    // Bounds for connections accepted from now on (zero: unbounded).
    void SetLimits(unsigned int maxConnections, size_t maxBytesPerConnection, size_t maxQueuedBytes);
    void SetIdleTimeout(const ACE_Time_Value& idle);
    const std::shared_ptr<CDCGPortLimits>& GetLimits() const { return m_limits; }

    ACE_Message_Queue<ACE_MT_SYNCH>* m_pQueue;
    ACE_Concurrency_Strategy<CDCGReceiver>* m_concurrencyStrategy;
    ACE_Reactor* m_pReactor;

private:
    std::shared_ptr<CDCGPortLimits> m_limits;
};
