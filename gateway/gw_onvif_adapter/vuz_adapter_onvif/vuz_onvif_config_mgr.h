// COnvifConfigManager: the ONVIF adapter's vendor configuration. This holds
// the vendor special cases (test and keep-alive requests, event report time
// per maker), read from the special-case file, and the vendors' time-zone
// tables; the other tables of the adapter's configuration come with the
// adapter's SDK object.
//
// Threads: load before devices log on; lookups from any thread afterwards
// (the table is not changed while devices run). Records handed out stay
// owned by the manager until Destroy.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

struct _OnvifVendorTimeZoneInfo {
    char chDayLightSavings[70];  // TZ text to write with daylight saving
    char chNormal[70];           // TZ text to write without; searched for when reading
    int iMinSec;                 // offsets covered when writing: [iMinSec, iMaxSec)
    int iMaxSec;
    int iOffsetSec;  // the offset a device text containing chNormal stands for
};

// One table of zones, by entry name; the most recently loaded entry first.
typedef std::vector<std::pair<std::string, _OnvifVendorTimeZoneInfo>> OnvifTimeZone;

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

    // Reads one vendor's time-zone file ("OnvifTimeZoneList/FirmwareVersion/
    // OnvifTimeZone"). 0, or 1 on a missing or malformed file or an entry
    // name given twice in one table (the vendor then has no tables at all).
    int LoadOnvifTimeZoneConfig(const char* chFilePath, const std::string& strVendor);
    // The table of that vendor and firmware (model) name, compared exactly;
    // null when there is none.
    const OnvifTimeZone* GetVendorTimeZoneInfo(const std::string& strVendor, const std::string& strFirmware) const;

private:
    COnvifConfigManager() = default;

    std::map<std::string, std::unique_ptr<_OnvifVendorSpecialCaseInfo>> m_mapVendorSpecialCase;
    // vendor -> firmware name -> zones
    std::map<std::string, std::map<std::string, OnvifTimeZone>> m_mapVendorTimeZone;
    static COnvifConfigManager* m_pInstance;
};
