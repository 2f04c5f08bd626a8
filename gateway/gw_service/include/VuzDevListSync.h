// The add request that the device-list synchronisation builds for a new
// device: the XML body of ZORV_ADD_MAIN_DEV_REQ.
#pragma once

#include <string>

namespace BP {
class CMainDevice;
std::string DevAddXml(const CMainDevice& dev);
}  // namespace BP
