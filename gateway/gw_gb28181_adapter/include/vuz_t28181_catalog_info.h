// CatalogInfo: one item of a GB/T 28181 device's catalog (the channel's own
// code, its name and a _CATALOG_DEV_STATUS value). Plain value; two items
// are equal when their connect codes are (exact, case-sensitive).
#pragma once

#include <cstdint>
#include <string>

#include "AdapterDeviceRecords.h"

class CatalogInfo {
public:
    CatalogInfo() = default;
    CatalogInfo(const std::string& connectCode, const std::string& cameraName, const uint32_t& cameraStatus)
        : m_strConnectCode(connectCode), m_strCameraName(cameraName), m_uiCameraStatus(cameraStatus) {}
    CatalogInfo(const CatalogInfo&) = default;
    CatalogInfo& operator=(const CatalogInfo&) = default;
    virtual ~CatalogInfo() = default;

    const std::string& getConnectCode() const { return m_strConnectCode; }
    const std::string& getCamerName() const { return m_strCameraName; }
    uint32_t getCameraStatus() const { return m_uiCameraStatus; }
    void setConnectCode(const std::string& code) { m_strConnectCode = code; }
    void setCamerName(const std::string& name) { m_strCameraName = name; }
    void setCameraStatus(uint32_t status) { m_uiCameraStatus = status; }

    bool operator==(const std::string& code) const { return m_strConnectCode == code; }
    bool operator==(const CatalogInfo& other) const { return m_strConnectCode == other.m_strConnectCode; }

private:
    std::string m_strConnectCode;
    std::string m_strCameraName;  // UTF-8
    uint32_t m_uiCameraStatus = 0;
};
