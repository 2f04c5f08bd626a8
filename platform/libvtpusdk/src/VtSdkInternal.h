// What the SDK's source files share: the session lookup, the calling thread's
// error number and the SDK log.
#pragma once

#include <memory>
#include <string>

#include "VtSession.h"
#include "vtpusdk.h"

namespace vtsdk {

// The logged-in session of a handle, null when there is none.
std::shared_ptr<VtSession> FindLoggedIn(ULONG handle);
// Stores the error number for KEP_PU_GetLastError and returns 0.
BOOL SetFail(ULONG error);
// Sets the calling thread's error number (0 after a success).
void SetLastError(ULONG error);
// One line in the SDK log (when a log folder is set).
void SdkLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The address the SDK offers devices as its own (KEP_PU_SetValidLocalIp or
// the InitEx server address), empty when none.
std::string LocalIp();

}  // namespace vtsdk
