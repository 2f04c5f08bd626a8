// The gateway service: the framework service through which every command
// for the gateway enters. It answers the link-security key requests, hands
// the device-list synchronisation on, and queues every other command on the
// reactor thread bound to the device the command names; O&M requests, which
// name no device, run in an O&M session in the service thread. Its periodic
// duties report the plug-in status and used ports, sweep the reactor history
// and watch the main-device threads.
// Thread: HandleCmd and Routing run in the one framework service thread.
#pragma once

#include <ctime>
#include <string>

#include "Cmd.h"
#include "ISession.h"
#include "IService.h"

namespace BP {

class CLensDevice;

class CVuzService : public IService {
public:
    CVuzService();
    ~CVuzService() override;

    // 0 ignored, queued or scheduled; 1 not running, no device id, no reactor;
    // otherwise the result of the key handling, the list synchronisation or
    // the reactor's queue.
    int HandleCmd(CCmd* pCmd) override;
    // Periodic duties; 0.
    unsigned Routing() override;
    // Ends the process when a main-device thread is blocked (checked every 300 s).
    void IsProcessNeedRestore();

    // Dropped: null, older than 30 s, or an answer nobody waits for.
    bool IsIgnoreMsg(const CCmd* pCmd);
    bool NeedReleaseReactor(const CCmd* pCmd);
    bool NeedPushMsg(const CCmd* pCmd);
    // The device id of the command into strDevID (left empty when none); 0.
    int GetDevId(const CCmd* pCmd, std::string& strDevID);
    // The channel's own code when it has a reactor of its own, else its main device's.
    std::string GetDevIdForMultiChannel(CLensDevice* pLens);
    // A service-level session for the command, or null; the caller owns it.
    ISession* CreatSession(const CCmd* pCmd);

    // The device-list synchronisation request; 0, or its failure code.
    int HandleDevListSyncReq(CCmd* pCmd);

private:
    // O&M requests: an O&M session in this thread.
    int HandleOmuReq(CCmd* pCmd);

    CSessionMgr m_sessionMgr;
    time_t m_reportStatusTime;
    time_t m_LastCheckMainDevThreadTime;
    time_t m_reportUsedPortTime;
};

}  // namespace BP
