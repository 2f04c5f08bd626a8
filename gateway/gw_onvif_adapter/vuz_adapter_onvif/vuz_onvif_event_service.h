// The receiver of ONVIF event notifications: a listening TCP port on a private
// reactor, one connection object per accepted camera connection (one request
// each, no answer), a flow-controlled alarm queue whose worker parses each
// request into alarm blocks for the alarm sink.
//
// Checks on the way in: the peer must be a known device (the source check),
// accepted connections are limited per second (MAX_ALARM_RATE_LIMIT), reads
// never block the reactor, a request whose header or body is over its limit is
// closed at once without being handed on, and a connection older than its
// time-out is closed by the sweep.
//
// Threads: OpenService, CloseService and Destroy from one controlling thread;
// the listener, connections and sweep run on the reactor's single thread; the
// queue's workers run the parser and the alarm sink; HandlePullPointMessage
// from any thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include <ace/Event_Handler.h>
#include <ace/INET_Addr.h>
#include <ace/SOCK_Acceptor.h>
#include <ace/Time_Value.h>

#include "VuzQfc.h"
#include "vuz_onvif_event_request.h"
#include "vuz_onvif_event_parser.h"

class CVuzReactor;
class ACE_Message_Block;
class COnvifEventHandleService;

// Which peers may deliver notifications (the SDK object's device table).
// Called on the service's reactor thread.
class IOnvifEventSources {
public:
    virtual ~IOnvifEventSources() = default;
    // `ip` in host byte order; true when a device with that address was added.
    virtual bool IsKnownDevice(uint32_t ip) = 0;
};

struct OnvifEventSettings {
    uint16_t port = 40001;                  // "ONVIF_EVENT_LISTEN"; 0: the system picks
    uint32_t maxAlarmRateLimit = 100;       // "MAX_ALARM_RATE_LIMIT": connections accepted per second
    uint32_t queueSize = 1024;              // "ONVIF_ALARM_Q_SIZE"
    uint32_t msgTimeoutMs = 2000;           // "ONVIF_MAX_MSG_PROC_TMOUT_MS"
    uint32_t queueRateCount = 4294967295u;  // "ONVIF_MAX_ALARM_Q_RATE_COUNT"
    uint32_t threads = 1;                   // "ONVIF_MAX_MSG_PROC_THREAD"
    uint32_t alarmIntervalSec = 60;         // "ONVIF_MAX_ALARM_INTERVAL_SEC"
    uint32_t maxHeaderBytes = 8192;         // request line and headers
    uint32_t maxBodyBytes = 8192;           // Content-Length above this is refused
    uint32_t connectionTimeoutSec = 10;     // age at which the sweep closes a connection
    uint32_t sweepIntervalSec = 10;         // first sweep after 2 s

    // The gateway's configuration items, with the defaults above.
    static OnvifEventSettings FromConfig();
};

enum EventReceiveTaskStatus {
    EventReceiveTask_Init = 0,
    EventReceiveTask_Running = 1,
    EventReceiveTask_Finished = 2,
};

// One accepted connection; reads one request without blocking and hands it on.
// Driven by the reactor thread only.
class COnvifEventReceiveTask : public ACE_Event_Handler {
public:
    COnvifEventReceiveTask(COnvifEventHandleService& service, CVuzReactor& reactor);
    ~COnvifEventReceiveTask() override;

    // Takes the handle (closed on failure too). 0 registered, 1 not.
    int OpenEventReceiveTask(ACE_HANDLE handle, const ACE_INET_Addr& peerAddr);
    void CloseEventReceiveTask();
    bool IsRecvTimeout(time_t now) const;
    void SetTaskStatus(EventReceiveTaskStatus s) { m_enTaskStatus = s; }
    EventReceiveTaskStatus GetTaskStatus() const { return m_enTaskStatus; }

    ACE_HANDLE get_handle() const override { return m_SockHandle; }
    int handle_input(ACE_HANDLE fd) override;
    int handle_close(ACE_HANDLE fd, ACE_Reactor_Mask mask) override;

private:
    // 0 wait for more, 1 the request is complete, -1 refuse it.
    int Examine();
    void HandOver();
    void CloseSocket(bool unregister);

    COnvifEventHandleService& m_service;
    CVuzReactor& m_reactor;
    ACE_HANDLE m_SockHandle = ACE_INVALID_HANDLE;
    ACE_INET_Addr m_PeerAddr;
    EventReceiveTaskStatus m_enTaskStatus = EventReceiveTask_Init;
    std::string m_osEventBuff;  // source line, then the request as received
    size_t m_sourceLineLen = 0;
    OnvifNotifyFrame m_frame;
    time_t m_uiReceiveTimeout = 0;  // opening time, whole seconds
};

// The listening port, its connections and the sweep. Driven by the reactor
// thread; the connection list is also touched by CloseEventListenPort.
class COnvifEventListenTask : public ACE_Event_Handler {
public:
    COnvifEventListenTask(COnvifEventHandleService& service, CVuzReactor& reactor);
    ~COnvifEventListenTask() override;

    // 0 listening (sweep timer registered), 1 not.
    int OpenEventListenPort(const ACE_INET_Addr& localAddr);
    void CloseEventListenPort();
    void CheckEventReceiveTaskStatus();
    uint16_t LocalPort() const { return m_localPort; }
    size_t ConnectionCount();

    ACE_HANDLE get_handle() const override { return m_EventListenSocket.get_handle(); }
    int handle_input(ACE_HANDLE fd) override;
    int handle_timeout(const ACE_Time_Value& now, const void* arg) override;
    int handle_close(ACE_HANDLE fd, ACE_Reactor_Mask mask) override;

private:
    COnvifEventHandleService& m_service;
    CVuzReactor& m_reactor;
    ACE_SOCK_Acceptor m_EventListenSocket;
    std::recursive_mutex m_EventReceiveTaskMutex;
    std::list<std::unique_ptr<COnvifEventReceiveTask>> m_EventReceiveTaskList;  // guarded by m_EventReceiveTaskMutex
    long m_TimerId = 0;
    uint16_t m_localPort = 0;
};

// The alarm queue: each item is one message block holding a received request.
class COnvifQueueFlowControl : public CQueueFlowControl {
public:
    COnvifQueueFlowControl(COnvifEventHandleService& service, std::string strQueName, std::string strProtocal);
    ~COnvifQueueFlowControl() override;
    int QFC_MsgProc(void* pData) override;
    void QFC_MsgFree(void* pData) override;

private:
    COnvifEventHandleService& m_service;
};

class COnvifEventHandleService {
public:
    COnvifEventHandleService();
    ~COnvifEventHandleService();

    // The process-wide instance, made on first use.
    static COnvifEventHandleService* Instance();
    // Closes and deletes the process-wide instance.
    static void Destroy();

    // Opens the queue, the reactor and the port on `strServerIP`. `sink` and
    // `sources` are not owned and must outlive the service. 0 opened (also
    // when it was open already); KEP_NULL_POINTER without sink or sources;
    // KEP_ALLOC_MEMORY_ERROR when the reactor cannot start; 1 when the queue
    // or the port cannot be set up (nothing is left open: a later call may
    // try again).
    int OpenService(const std::string& strServerIP, const OnvifEventSettings& settings, IOnvifAlarmSink* sink,
                    IOnvifEventSources* sources);
    // Stops the reactor thread, closes the port and every connection, then
    // stops the queue's workers. Idempotent.
    void CloseService();

    // Parsing entries (see COnvifEventParser).
    int HandleSubscriptionMessage(const char* alarmMsg) { return m_parser.HandleSubscriptionMessage(alarmMsg); }
    int HandlePullPointMessage(const std::string& topic, const std::string& message, const std::string& addr) {
        return m_parser.HandlePullPointMessage(topic, message, addr);
    }

    // Puts a received request on the alarm queue: 0 queued (the queue owns
    // the block, the pointer is nulled), 1 refused (the caller keeps it).
    int ReceiveSubscriptionMessage(ACE_Message_Block*& pMsg);
    // The acceptance rate check over one-second windows: true when the
    // connection is to be refused.
    bool CheckAcceptCount();
    bool IsKnownSource(uint32_t ip);

    const OnvifEventSettings& Settings() const { return m_settings; }
    uint16_t GetListenPort() const;
    // Time source of the rate check and the sweep (tests); empty: the wall clock.
    void SetClock(std::function<ACE_Time_Value()> clock) { m_clock = std::move(clock); }
    ACE_Time_Value Now() const;

private:
    static COnvifEventHandleService* m_pEventService;

    COnvifEventParser m_parser{nullptr};
    OnvifEventSettings m_settings;
    IOnvifEventSources* m_pSources = nullptr;  // not owned
    std::string m_strServerIP;
    bool m_bIsEventServiceInited = false;
    std::unique_ptr<COnvifQueueFlowControl> m_pfcAlarmQ;
    std::unique_ptr<CVuzReactor> m_pVuzAlarmReactor;
    std::unique_ptr<COnvifEventListenTask> m_pEventListenTask;
    std::function<ACE_Time_Value()> m_clock;
    std::mutex m_rateMutex;  // guards the three counters below
    uint32_t ulDiscardAlarmCnt = 0;
    uint32_t ulRecvAlarmCnt = 0;
    ACE_Time_Value lastRecordTime;
};
