// Six of the seven session classes that the device reactors make from the
// request-to-session table (the O&M session is the gateway service's). Each handles one command to completion in
// HandleCmd and returns its result code; a command that the gateway does not
// serve yet is answered with KEP_NOT_SUPPORT_MSG (see CVuzSessionBase).
#pragma once

#include "VuzSessionBase.h"

class CVuzReactor;

namespace BP {

// Base of the device-management session (the gateway service's
// BP::CDeviceManageSession, installed through VuzSetSessionMaker): the
// reactor that made the session. Made alone, while no device-management
// session is installed, it answers every request as not supported.
class CReactorBoundSession : public CVuzSessionBase {
public:
    CReactorBoundSession();
    virtual ~CReactorBoundSession();
    // The reactor that made the session (not owned).
    void SetReactor(CVuzReactor* pReactor) { m_pReactor = pReactor; }
    CVuzReactor* GetReactor() const { return m_pReactor; }
    virtual int HandleCmd(CCmd* pCmd);
    virtual const char* GetSessionName() const { return "CReactorBoundSession"; }

private:
    CVuzReactor* m_pReactor;
};

// Device configuration requests.
class CDeviceConfigSession : public CVuzSessionBase {
public:
    virtual int HandleCmd(CCmd* pCmd);
    virtual const char* GetSessionName() const { return "CDeviceConfigSession"; }
};

// Stream commands of the media unit; its time-out is 8 s.
class CReactorStreamSession : public CVuzSessionBase {
public:
    virtual int HandleCmd(CCmd* pCmd);
    virtual const char* GetSessionName() const { return "CReactorStreamSession"; }
};

// Alarm commands.
class CDeviceAlarmSession : public CVuzSessionBase {
public:
    virtual int HandleCmd(CCmd* pCmd);
    virtual const char* GetSessionName() const { return "CDeviceAlarmSession"; }
};

// PTZ commands.
class CDevicePtzSession : public CVuzSessionBase {
public:
    virtual int HandleCmd(CCmd* pCmd);
    virtual const char* GetSessionName() const { return "CDevicePtzSession"; }
};

// Front-end recording and snapshot commands.
class CDeviceRecordSession : public CVuzSessionBase {
public:
    virtual int HandleCmd(CCmd* pCmd);
    virtual const char* GetSessionName() const { return "CDeviceRecordSession"; }
};

}  // namespace BP
