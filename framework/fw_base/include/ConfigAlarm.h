// Configuration alarms: the 0x8005 notice to the main control and the base of
// the configuration-file loaders.
#pragma once

#include <string>

// Alarm codes.
enum {
    CONFIG_ALARM_LOAD_FAIL = 700,    // the file does not load
    CONFIG_ALARM_ITEM_INVALID = 701  // an item is missing or invalid
};

// Request id of the configuration notice.
#define BP_CONFIG_ALARM_MSG 0x8005

// Body of the 0x8005 notice (548 bytes, zero-filled; texts cut to one less
// than their size and zero-terminated).
typedef struct ConfigAlarmInfo {
    unsigned int uiErrorCode;  // 700 or 701
    char szPath[256];          // folder of the file, up to and including its last separator
    char szFile[32];           // file name without its folder
    char szItem[128];          // item path in the file (empty for 700)
    char szInvalidValue[64];   // value found, or "NA"
    char szDefaultValue[64];   // default used instead
} CONFIG_ALARM_INFO;

static_assert(sizeof(ConfigAlarmInfo) == 548, "ConfigAlarmInfo is 548 bytes");

typedef void (*ConfigAlarmCallBack)(int code, const char* file, const char* item, const char* invalidValue,
                                    const char* defaultValue);

// The framework's default callback: builds the 0x8005 notice and hands it to
// the alarm storage while it stores, else to the dispatcher.
void ConfigCallBack(int code, const char* file, const char* item, const char* invalidValue, const char* defaultValue);

class CConfigAlarm {
public:
    CConfigAlarm() : m_pfnCallBack(&ConfigCallBack) {}

    // The process-wide instance that serves the log configuration.
    static CConfigAlarm& Instance();

    // Calls the callback when all four texts are present and a callback is set.
    void Alarm(int code, const char* file, const char* item, const char* invalidValue, const char* defaultValue) const;
    // Null switches alarms off.
    void SetConfigCallBack(ConfigAlarmCallBack callBack) { m_pfnCallBack = callBack; }

private:
    ConfigAlarmCallBack m_pfnCallBack;
};

// Base of the configuration-file loaders. The hooks take their arguments and
// report nothing: the loaders' defaults apply silently.
class CConfigAlarmer {
public:
    CConfigAlarmer() {}
    virtual ~CConfigAlarmer() {}

    void SetConfigCallBack(ConfigAlarmCallBack callBack) { m_oConfigAlarm.SetConfigCallBack(callBack); }
    // The file being loaded; loaders set it before they load.
    void SetConfigFile(const std::string& file) { m_strConfigFile = file; }
    const std::string& GetConfigFile() const { return m_strConfigFile; }

protected:
    void LoadFailAlarm() {}
    void IntoFailAlarm(const std::string& item) { (void)item; }
    void FindFailAlarm(const std::string& item, const std::string& defaultValue) {
        (void)item;
        (void)defaultValue;
    }
    void InvalidValueAlarm(const std::string& item, const std::string& invalidValue, const std::string& defaultValue) {
        (void)item;
        (void)invalidValue;
        (void)defaultValue;
    }

    CConfigAlarm m_oConfigAlarm;
    std::string m_strConfigFile;
};

namespace BP {
using ::CConfigAlarm;
using ::CConfigAlarmer;
using ::CONFIG_ALARM_INFO;
using ::ConfigAlarmInfo;
}  // namespace BP
