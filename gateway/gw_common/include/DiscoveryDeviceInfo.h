// One device-discovery request of the control unit together with the latest
// batch of devices found for it. The SDK base owns one for its whole life and
// copies each request into it; the discovery callback reads it during the
// call and does not keep it.
#pragma once

#include <list>
#include <string>

#include "vuz_adapter_datatype.h"

class CDiscoveryDeviceInfo {
public:
    CDiscoveryDeviceInfo() : enProtocolType(DEV_PROTOCOL_TYPE_MAX), iPercent(0) {}
    virtual ~CDiscoveryDeviceInfo() {}

    std::list<_DISCOVERY_IP_INFO> DiscDevIpRangeList;  // ranges to probe; empty: the gateway's own /24
    std::list<std::string> AddedDevList;               // addresses of devices already in the system
    std::list<_DeviceDiscoveryInfo> DiscDevInfoList;   // the batch handed to the discovery callback
    std::string strServerCode;                         // the requesting server's code
    std::string strTransID;                            // the request's transaction number
    std::string strSCULinkID;                          // the control unit's link id
    enDevProtocolType enProtocolType;
    int iPercent;  // progress, 0 to 100
};
