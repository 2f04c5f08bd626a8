// Sessions: one conversation of a service, filed by transaction number.
#pragma once

#include "Cmd.h"

#include <ace/Thread_Mutex.h>

#include <ctime>
#include <map>
#include <string>

namespace BP {

class ISession {
public:
    ISession() : m_lastCmdTime(time(nullptr)) {}
    virtual ~ISession() {}

    virtual int HandleCmd(CCmd* cmd) = 0;
    // Periodic work.
    virtual void Routing() = 0;
    // Called when idle for the time-out; normally answers and sets status 0.
    virtual void Timeout() = 0;
    virtual int PersistentTempData(CCmd* cmd) { return cmd == nullptr ? 1 : 0; }

    int GetStatus() const { return m_status; }
    void SetStatus(int status) { m_status = status; }
    void UpdateLastCmdTime(time_t t) { m_lastCmdTime = t; }
    time_t GetLastCmdTime() const { return m_lastCmdTime; }
    bool IsComplete() const { return m_status == 0; }
    bool IsTimeout(time_t now) const { return now - m_lastCmdTime >= m_iTimeout; }
    void SetTimeout(int seconds) { m_iTimeout = seconds; }
    int GetTimeout() const { return m_iTimeout; }
    void SetServiceID(unsigned id) { m_uiServiceID = id; }
    unsigned GetServiceID() const { return m_uiServiceID; }

protected:
    int m_status = -1;
    time_t m_lastCmdTime;
    int m_iTimeout = 30;
    unsigned m_uiServiceID = 0;
};

// The sessions of one service by transaction number; owns them. Used from the
// service's own thread; Timeout() and Routing() of a session run under the
// manager's lock and must not call back into it.
class CSessionMgr {
public:
    CSessionMgr() = default;
    ~CSessionMgr();
    CSessionMgr(const CSessionMgr&) = delete;
    CSessionMgr& operator=(const CSessionMgr&) = delete;

    // 0 when filed. -1 for null; otherwise -1 when the map is full or the
    // number has a session already: the session passed in is then deleted.
    // Filing the very session that is filed under the number gives 0.
    int AddSession(const char* transId, ISession* session);
    ISession* GetSession(const char* transId);
    // Deletes the session and erases it; -1 when absent.
    int RemoveSession(const char* transId);
    // Time-out sweep: Timeout() of idle sessions, then removal (with the
    // framework transaction of the number) of complete ones.
    int CheckTimeout();
    int RoutingAll();
    unsigned GetSessionCount();
    void SetSessionMapMaxSize(unsigned size) { m_uiSessionMapMaxSize = size; }
    unsigned GetSessionMapMaxSize() const { return m_uiSessionMapMaxSize; }

private:
    typedef std::map<std::string, ISession*> SessionMap;
    SessionMap m_SessionMap;
    unsigned m_uiSessionMapMaxSize = 200000;
    ACE_Thread_Mutex m_mutex;
    time_t m_lastPrintTime = 0;
};

}  // namespace BP
