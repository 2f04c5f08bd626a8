// Records of the configuration exchange with the O&M unit: one edit
// (CONFIG_INFO) and one item of the unified configuration.
#pragma once

#include <string>
#include <vector>

// One edit; every field zero-terminated.
typedef struct _KEP_VUZ_CONFIG_INFO {
    char chConfigName[64];   // item name, at most 63 characters
    char chConfigType[32];   // configuration type (the section), at most 31
    char chConfigValue[32];  // new value, at most 31
} CONFIG_INFO, KEP_VUZ_CONFIG_INFO;

// One row of the common items reported to the O&M unit.
typedef struct _DCGCONF_CONFIG_INFO {
    const char* configType;
    const char* configName;
} DCGCONF_CONFIG_INFO;

// One item of the unified configuration: type (section), name and value.
class COMUUnifiedConfig {
public:
    COMUUnifiedConfig(const std::string& configType, const std::string& configName, const std::string& configValue)
        : m_configType(configType), m_configName(configName), m_configValue(configValue) {}
    COMUUnifiedConfig(const COMUUnifiedConfig& other) = default;
    COMUUnifiedConfig& operator=(const COMUUnifiedConfig& other) = default;
    virtual ~COMUUnifiedConfig() {}

    std::string GetConfigType() const { return m_configType; }
    std::string GetConfigName() const { return m_configName; }
    std::string GetConfigValue() const { return m_configValue; }

private:
    std::string m_configType;
    std::string m_configName;
    std::string m_configValue;
};

typedef std::vector<COMUUnifiedConfig> COMUUnifiedConfigList;
