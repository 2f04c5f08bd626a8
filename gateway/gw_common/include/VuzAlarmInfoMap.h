// Device alarm mapping and description records, the device ability record,
// and the locked maps that hold them (keys compare as exact strings).
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <cstdint>

typedef struct _VUZ_DEVICE_ALARM_ACTION {
    char chActive[33];    // word of a raised alarm
    char chInactive[33];  // word of a cleared alarm
} VUZ_DEVICE_ALARM_ACTION;

// One entry of an adapter's alarm mapping table.
typedef struct _VUZ_DEVICE_ALARM_INFO_MAPPINGS {
    char chAlarmType[65];
    char chAlarmDesc[1024];
    char chExtParam[2048];
    char chAlarmSubDevType[8];
    VUZ_DEVICE_ALARM_ACTION stAlarmAction;
} VUZ_DEVICE_ALARM_INFO_MAPPINGS;

typedef enum _AlarmMode {
    enAlarmMode_Defalut = 0,
    enAlarmMode_Business = 1,
    enAlarmMode_Device = 2,
    enAlarmMode_Buts = 3
} AlarmMode;

// One entry of the gateway's alarm description table.
typedef struct _VUZ_DEVICE_ALARM_INFO_DESCRIPTION {
    char chAlarmType[65];
    char chAlarmDesc[1025];
    char chExtParam[2049];
    char chAlarmSubDevType[9];
    AlarmMode enAlarmMode;
} VUZ_DEVICE_ALARM_INFO_DESCRIPTION;

// The configured ability counts of one device.
typedef struct _DEVICE_ABILITY {
    uint16_t VideoInputChannelNum;
    uint16_t AudioInputChannelNum;
    uint16_t AlarmDINum;
    uint16_t AlarmDONum;
    uint16_t TalkbackInputNum;
    uint16_t TalkbackOutputNum;
    uint16_t SerialPortNum;
    uint16_t NetworkCardNum;
    uint16_t HardDiskNum;
    uint16_t PTZNum;
} DEVICE_ABILITY;

// A map from text keys to values, each call under the map's own recursive
// mutex, so any thread may bind and find. A map of pointers does not own
// them: whoever binds them frees them (see the owners' notes).
template <typename V>
class CVuzLockedMap {
public:
    // 0 bound; 1 the key is already bound (nothing changed).
    int bind(const std::string& key, const V& value) {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        return m_map.insert(std::make_pair(key, value)).second ? 0 : 1;
    }
    // Binds or replaces.
    void rebind(const std::string& key, const V& value) {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_map[key] = value;
    }
    // 0 and the value; -1 when the key is not bound.
    int find(const std::string& key, V& value) const {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        auto it = m_map.find(key);
        if (it == m_map.end()) return -1;
        value = it->second;
        return 0;
    }
    size_t current_size() const {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        return m_map.size();
    }
    // Calls visit(key, value) for each entry under the lock (visit must not
    // call back into the map from another thread).
    void for_each(const std::function<void(const std::string&, V&)>& visit) {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        for (auto& entry : m_map) visit(entry.first, entry.second);
    }
    void unbind_all() {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_map.clear();
    }

private:
    mutable std::recursive_mutex m_mutex;
    std::map<std::string, V> m_map;  // guarded by m_mutex
};

// Device alarm code -> mapping entry (heap records owned by the adapter that
// filled the map; freed with BP_MEM_ID_MAX counting).
typedef CVuzLockedMap<VUZ_DEVICE_ALARM_INFO_MAPPINGS*> DEVICE_ALARM_INFO_MAP;
// System alarm type -> description entry (owned by the configuration manager).
typedef CVuzLockedMap<VUZ_DEVICE_ALARM_INFO_DESCRIPTION*> DEVICE_ALARM_INFO_DESC_MAP;
// Device id -> ability counts, by value.
typedef CVuzLockedMap<DEVICE_ABILITY> DEVICE_ABILITY_MAP;
