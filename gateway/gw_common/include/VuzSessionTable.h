// The request-to-session table of the device reactors: seven fixed lists of
// command types, one per session class, checked in this order.
#pragma once

#include <cstddef>

namespace BP {
class CVuzSessionBase;
}

enum enVuzSessionKind {
    VUZ_SESSION_NONE = 0,    // in no list: the command has no handler on a reactor
    VUZ_SESSION_MANAGE = 1,  // BP::CDeviceManageSession
    VUZ_SESSION_CONFIG = 2,  // BP::CDeviceConfigSession
    VUZ_SESSION_STREAM = 3,  // BP::CReactorStreamSession
    VUZ_SESSION_ALARM = 4,   // BP::CDeviceAlarmSession
    VUZ_SESSION_OMU = 5,     // BP::CVuzOmuSession
    VUZ_SESSION_PTZ = 6,     // BP::CDevicePtzSession
    VUZ_SESSION_RECORD = 7   // BP::CDeviceRecordSession
};

// The list that holds the command type.
enVuzSessionKind GetVuzSessionKind(unsigned int uiCmdType);
// Number of types in one list (VUZ_SESSION_NONE: all lists together).
size_t GetVuzSessionTypeCount(enVuzSessionKind kind);
// The types of one list, in table order; null for VUZ_SESSION_NONE.
const unsigned short* GetVuzSessionTypes(enVuzSessionKind kind);
// Maker of the session class of one kind that lives outside this library
// (the O&M session of the gateway service); installed once at load time.
typedef BP::CVuzSessionBase* (*VuzSessionMaker)();
// Null removes it.
void VuzSetSessionMaker(enVuzSessionKind kind, VuzSessionMaker maker);
// A new session of the kind (non-throwing, counted); null for
// VUZ_SESSION_NONE, a kind whose maker is not installed, or when memory is
// short. The caller owns it.
BP::CVuzSessionBase* NewVuzSession(enVuzSessionKind kind);
// Deletes a session made by NewVuzSession (uncounting it).
void DeleteVuzSession(BP::CVuzSessionBase* pSession);
