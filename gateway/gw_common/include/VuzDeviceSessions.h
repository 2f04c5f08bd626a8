// Six of the seven session classes that the device reactors make from the
// request-to-session table (the O&M session is the gateway service's). Each handles one command to completion in
// HandleCmd and returns its result code; a command that the gateway does not
// serve yet is answered with KEP_NOT_SUPPORT_MSG (see CVuzSessionBase).
#pragma once

#include "VuzSessionBase.h"

class CVuzReactor;

namespace BP {

// Device management: add, modify and delete main devices, lists, status and
// ability answers, search and validation, external systems, reboot, cluster
// commands, channel release.
class CDeviceManageSession : public CVuzSessionBase {
public:
    CDeviceManageSession();
    virtual ~CDeviceManageSession();
    // The reactor that made the session (not owned).
    void SetReactor(CVuzReactor* pReactor) { m_pReactor = pReactor; }
    CVuzReactor* GetReactor() const { return m_pReactor; }
    virtual int HandleCmd(CCmd* pCmd);
    virtual const char* GetSessionName() const { return "CDeviceManageSession"; }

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
class CDeviceStreamSession : public CVuzSessionBase {
public:
    virtual int HandleCmd(CCmd* pCmd);
    virtual const char* GetSessionName() const { return "CDeviceStreamSession"; }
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
