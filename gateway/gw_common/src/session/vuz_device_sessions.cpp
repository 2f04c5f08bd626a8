#include "VuzDeviceSessions.h"

namespace BP {

namespace {
const int STREAM_SESSION_TIMEOUT = 8;
}

CReactorBoundSession::CReactorBoundSession() : m_pReactor(nullptr) {}

CReactorBoundSession::~CReactorBoundSession() { m_pReactor = nullptr; }

int CReactorBoundSession::HandleCmd(CCmd* pCmd) { return HandleUnsupportedCmd(pCmd); }

int CDeviceConfigSession::HandleCmd(CCmd* pCmd) { return HandleUnsupportedCmd(pCmd); }

int CReactorStreamSession::HandleCmd(CCmd* pCmd) {
    SetTimeout(STREAM_SESSION_TIMEOUT);
    return HandleUnsupportedCmd(pCmd);
}

int CDeviceAlarmSession::HandleCmd(CCmd* pCmd) { return HandleUnsupportedCmd(pCmd); }

int CDevicePtzSession::HandleCmd(CCmd* pCmd) { return HandleUnsupportedCmd(pCmd); }

int CDeviceRecordSession::HandleCmd(CCmd* pCmd) { return HandleUnsupportedCmd(pCmd); }

}  // namespace BP
