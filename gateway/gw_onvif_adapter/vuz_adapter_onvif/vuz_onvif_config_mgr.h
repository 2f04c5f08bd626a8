// COnvifConfigManager: the ONVIF adapter's vendor configuration. This holds
// the vendor special cases (test and keep-alive requests, event report time
// per maker), read from the special-case file; the other tables of the
// adapter's configuration come with the adapter's SDK object.
//
// Threads: load before devices log on; lookups from any thread afterwards
// (the table is not changed while devices run). Records handed out stay
// owned by the manager until Destroy.
#pragma once

#include <map>
#include <memory>
#include <string>

struct _OnvifVendorSpecialCaseInfo {
    char chDeviceBrand[32];
    char chTestMessage[32];
    char chKeepAlive[32];
    char chKeepAliveTime[16];
    char chRtspKeepAlive[32];
    char chRtspKeepAliveTime[16];
    char chEventReportType[32];
    char chEventReportTime[16];
    bool bAddSPSAndPPS;
};

class COnvifConfigManager {
public:
    // Made on the first call; null when it cannot be allocated.
    static COnvifConfigManager* Instance();
    // Deletes the instance and every record it owns.
    static void Destroy();

    // Reads the vendor special-case file ("DeviceInfoList/ProtocolConfig/
    // Manufacturer/Model/FirmwareVersion"). 0, or 1 on a missing or malformed
    // file, a missing element or a key given twice; records stored before a
    // failure stay.
    int LoadOnvifVendorSpecialCaseConfig(const char* chFilePath);
    // The record of the key, else the one under "Default"; null when neither.
    _OnvifVendorSpecialCaseInfo* GetVendorSpecialCase(const std::string& key);

private:
    COnvifConfigManager() = default;

    std::map<std::string, std::unique_ptr<_OnvifVendorSpecialCaseInfo>> m_mapVendorSpecialCase;
    static COnvifConfigManager* m_pInstance;
};
