// Services: the units of business logic run by the service threads.
#pragma once

#include "Cmd.h"

#include <ace/Recursive_Thread_Mutex.h>

#include <map>
#include <string>

namespace BP {

class IService {
public:
    IService() = default;
    IService(const IService&) = default;
    IService& operator=(const IService&) = default;
    virtual ~IService() {}

    // Called once after id, name and resend settings are set; non-zero makes
    // the loader destroy the service.
    virtual int Init() { return 0; }
    // Called just before the service is destroyed.
    virtual int Close() { return 0; }
    // Handles one command in the owning thread; the command stays the caller's.
    virtual int HandleCmd(CCmd* cmd) = 0;
    // Periodic work; the amount of work done (0: nothing done).
    virtual unsigned Routing() = 0;
    // The service's own measure of load (used to choose a thread).
    virtual unsigned GetServicePayload() { return 0; }
    // Number of open sessions, for statistics.
    virtual unsigned GetSessionCount() { return 0; }
    // Idle wait of the owning thread for a service with handles of its own:
    // waits at most `ms` for one of them or for `wakeHandle` (readable when a
    // command is queued). False when the service has no such wait.
    virtual bool WaitIdle(int wakeHandle, unsigned ms) {
        (void)wakeHandle;
        (void)ms;
        return false;
    }

    unsigned GetResendIntervalOffset() const { return m_uiResendIntervalOffset; }
    void SetResendIntervalOffset(unsigned offset) { m_uiResendIntervalOffset = offset; }
    unsigned GetResendTimes() const { return m_uiResendTimes; }
    void SetResendTimes(unsigned times) { m_uiResendTimes = times; }
    unsigned GetServiceID() const { return m_uiServiceID; }
    void SetServiceID(unsigned id) { m_uiServiceID = id; }
    std::string GetServiceName() const { return m_strServiceName; }
    void SetServiceName(const std::string& name) { m_strServiceName = name; }

private:
    unsigned m_uiResendIntervalOffset = 0;
    unsigned m_uiResendTimes = 0;
    unsigned m_uiServiceID = 0;
    std::string m_strServiceName;
};

// The services of one thread, by id; owns them.
class CServiceSet {
public:
    static constexpr unsigned MAX_SERVICE_NUM = 5120;

    CServiceSet() = default;
    ~CServiceSet();
    CServiceSet(const CServiceSet&) = delete;
    CServiceSet& operator=(const CServiceSet&) = delete;

    // 0 when added (the set owns it); 1 for null, a present id or a full set
    // (the service then stays with the caller).
    int AddService(IService* service);
    // Erases, closes and deletes the service, clears the pointer; 1 for null.
    int DelService(IService*& service);
    void DelAllService();
    IService* FindService(unsigned id);
    unsigned GetServiceNum();
    unsigned GetSessionCount();
    unsigned GetTotalPayload();
    // Routing() of every service in id order (owning thread only); sum of results.
    unsigned RoutingAll();
    // WaitIdle() of the services in id order until one waits; false when none did.
    bool WaitIdle(int wakeHandle, unsigned ms);

private:
    typedef std::map<unsigned, IService*> ServiceMap;
    ServiceMap m_mapService;
    ACE_Recursive_Thread_Mutex m_mutex;
};

}  // namespace BP
