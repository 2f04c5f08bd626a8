// One channel of a GB/T 28181 device's catalog (the channel states of the
// catalog maps are the adapter interface's _CATALOG_DEV_STATUS). Plain values.
#pragma once

#include <cstdint>
#include <string>

#include "AdapterDeviceRecords.h"

struct CatalogInfo {
    CatalogInfo(const std::string& connectCode, const std::string& cameraName, const uint32_t& cameraStatus)
        : m_connectCode(connectCode), m_cameraName(cameraName), m_cameraStatus(cameraStatus) {}
    std::string m_connectCode;
    std::string m_cameraName;  // UTF-8
    uint32_t m_cameraStatus;   // 1 online, 4 offline
};
